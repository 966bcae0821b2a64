// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pcm.h"
#include "VoiceSettings.h"

#include <QString>

namespace kanetoki::speech {

// Text in, sound out: the part of the speech pipeline that does not touch the sound device.
// Used from one thread at a time (the speech worker, or a command-line program).
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // The pronunciation that would be spoken, in katakana with the pause marks 、。？;
    // empty when the text has nothing to say.
    virtual QString reading(const QString& text) const = 0;

    // The voice and speed of the texts synthesised from now on (the volume is the sound output's).
    virtual void setVoice(const VoiceSettings& voice) = 0;

    // The sample rate of the voice in use.
    virtual int sampleRate() const = 0;

    // Synthesises a text, streaming it to the sink. Returns an error message, or an empty string
    // when all of it was delivered or the sink asked to stop. A text with nothing to say delivers
    // nothing.
    virtual QString synthesise(const QString& text, const PcmSink& sink) = 0;
};

} // namespace kanetoki::speech
