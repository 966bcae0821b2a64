// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pcm.h"

#include <QString>

namespace kanetoki::speech {

// Where the sound of one text goes: the sound device, a WAV file, or a test's recorder.
// begin/write/finish come from the speech worker, one text at a time; stop may come from any thread.
class AudioOut
{
public:
    virtual ~AudioOut() = default;

    // Prepares for one text of 16-bit mono PCM. Returns an error message when nothing can be played.
    virtual QString begin(int sampleRate) = 0;

    // Hands samples over without waiting for them to be heard. False once stopped or failed.
    virtual bool write(PcmChunk samples) = 0;

    // Returns once everything written has been heard (or stored), so the next text cannot overlap
    // it; returns at once after stop(). Returns an error message, or an empty string.
    virtual QString finish() = 0;

    // Cuts the sound at once and wakes a waiting finish(); later calls return at once.
    virtual void stop() = 0;

    // Cuts the sound of the current text at once, its unplayed part dropped, and wakes a waiting
    // finish(); the next begin() plays again. An output that cannot cut leaves the sound already
    // handed over to play out.
    virtual void cut() { }
};

// Hands an output to a SpeechQueue, which owns its stages, while the caller keeps it: to complete a
// WAV file once all is spoken, or to read what a recorder took.
class LentAudioOut : public AudioOut
{
public:
    explicit LentAudioOut(AudioOut& out)
        : m_out(out)
    { }
    QString begin(int sampleRate) override { return m_out.begin(sampleRate); }
    bool write(PcmChunk samples) override { return m_out.write(samples); }
    QString finish() override { return m_out.finish(); }
    void stop() override { m_out.stop(); }
    void cut() override { m_out.cut(); }

private:
    AudioOut& m_out;
};

} // namespace kanetoki::speech
