// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutSystem.h"

#include "AudioOutDevice.h"
#include "AudioOutPulse.h"

#include <QtGlobal>

namespace kanetoki::speech {

// Chooses the output class from the environment on each call: QT counts as qt, while an unset,
// empty or unknown value falls through to AudioOutPulse.
std::unique_ptr<AudioOut> makeSystemAudioOut()
{
    if (qEnvironmentVariable("KANETOKI_AUDIO").compare(QLatin1String("qt"), Qt::CaseInsensitive) == 0)
        return std::make_unique<AudioOutDevice>();
    return std::make_unique<AudioOutPulse>();
}

} // namespace kanetoki::speech
