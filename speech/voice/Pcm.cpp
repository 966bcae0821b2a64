// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pcm.h"

namespace kanetoki::speech {

// Gathers a streamed synthesis into one vector, through a sink that appends each chunk and never
// asks to stop. An error discards whatever samples came before it.
std::variant<std::vector<qint16>, QString> collectPcm(const std::function<QString(const PcmSink&)>& synthesise)
{
    std::vector<qint16> samples;
    const QString error = synthesise([&samples](PcmChunk chunk) {
        samples.insert(samples.end(), chunk.begin(), chunk.end());
        return true;
    });
    if (!error.isEmpty())
        return error;
    return samples;
}

} // namespace kanetoki::speech
