// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioOut.h"

#include <chrono>
#include <memory>

namespace kanetoki::speech {

// Plays PCM on the default sound output (PulseAudio or PipeWire) through QAudioSink.
//
// The sink lives on a thread of its own running an event loop, since QAudioSink is driven by
// timers and queued calls. One sink serves every text; a stream is opened on it for each text and
// closed once the text has been heard, so nothing holds the device, and nothing ticks, while there
// is nothing to say.
class AudioOutDevice : public AudioOut
{
public:
    // volume 0..1 scales the samples (1 plays them as they are; benchmarks use 0).
    explicit AudioOutDevice(float volume = 1.0f);
    ~AudioOutDevice() override;

    AudioOutDevice(const AudioOutDevice&) = delete;
    AudioOutDevice& operator=(const AudioOutDevice&) = delete;

    QString begin(int sampleRate) override;
    bool write(PcmChunk samples) override;
    QString finish() override;
    void stop() override;

    // When the device first took samples of the current (or last) text; for benchmarks.
    std::chrono::steady_clock::time_point firstPull() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kanetoki::speech
