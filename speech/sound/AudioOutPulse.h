// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioOut.h"

#include <chrono>
#include <memory>

namespace kanetoki::speech {

// Plays PCM on the default sound output through libpulse-simple (PulseAudio, or PipeWire's pulse
// server), without Qt Multimedia.
//
// Each text gets a connection of its own, opened in begin and closed in finish: a sound server that
// was restarted between two texts is simply used by the next one, and nothing (no connection,
// thread or timer) is left while there is nothing to say. Only the speech worker touches the
// connection; stop() merely raises a flag that write and finish look at between short steps.
class AudioOutPulse : public AudioOut
{
public:
    // volume 0..1 scales the samples (1 plays them as they are; benchmarks use 0).
    explicit AudioOutPulse(float volume = 1.0f);
    ~AudioOutPulse() override;

    AudioOutPulse(const AudioOutPulse&) = delete;
    AudioOutPulse& operator=(const AudioOutPulse&) = delete;

    QString begin(int sampleRate) override;
    bool write(PcmChunk samples) override;
    QString finish() override;
    void stop() override;
    void cut() override;

    // When the server first took samples of the current (or last) text; for benchmarks.
    std::chrono::steady_clock::time_point firstWrite() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kanetoki::speech
