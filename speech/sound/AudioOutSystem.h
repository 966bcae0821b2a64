// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioOut.h"

#include <memory>

namespace kanetoki::speech {

// The sound output the programs speak through: libpulse-simple, or Qt Multimedia's QAudioSink when
// KANETOKI_AUDIO=qt (the portable path, kept for systems without a pulse server).
std::unique_ptr<AudioOut> makeSystemAudioOut();

} // namespace kanetoki::speech
