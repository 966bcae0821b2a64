// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VoiceSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <variant>
#include <vector>

namespace kanetoki::speech {

// 16-bit signed mono samples at the engine's sample rate.
using PcmChunk = std::span<const qint16>;
// Receives synthesised sound piece by piece, as soon as each piece is ready; returns false to stop.
using PcmSink = std::function<bool(PcmChunk)>;

// All the sound of one synthesis in one buffer, or its error: synthesise streams to the sink it is given
// and returns an error message or an empty string, as SpeechEngine::synthesise does.
std::variant<std::vector<qint16>, QString> collectPcm(const std::function<QString(const PcmSink&)>& synthesise);

// The full-context labels of a text, one list per utterance (each sil … sil, without times); none
// when the text has nothing to say.
using Labeller = std::function<std::vector<QStringList>(const QString& text)>;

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

    struct Options
    {
        // The HMM voice; empty for $KANETOKI_HTS_VOICE, or else where Debian installs it.
        QString voicePath;
        Labeller labeller; // the labels the HMM voice is driven by; none: our label maker's
        // Told, in one line, when the HMM voice cannot be used and espeak-ng speaks instead.
        std::function<void(const QString&)> notice;
    };

    // The Japanese engine: MeCab for the reading, the HMM voice for the sound, espeak-ng "ja" where
    // the voice is missing or broken, or chosen. The error names the Debian package that is missing.
    static std::variant<std::unique_ptr<SpeechEngine>, QString> openJapanese(const Options& options);
    static std::variant<std::unique_ptr<SpeechEngine>, QString> openJapanese();
};

} // namespace kanetoki::speech
