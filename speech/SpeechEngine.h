#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <variant>

namespace kanetoki::speech {

// 16-bit signed mono samples at the engine's sample rate.
using PcmChunk = std::span<const qint16>;
// Receives synthesised sound piece by piece, as soon as each piece is ready; returns false to stop.
using PcmSink = std::function<bool(PcmChunk)>;

// Text in, sound out: the part of the speech pipeline that does not touch the sound device.
// Used from one thread at a time (the speech worker, or a command-line program).
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // The pronunciation that would be spoken, in katakana with the pause marks 、。？;
    // empty when the text has nothing to say.
    virtual QString reading(const QString& text) const = 0;

    virtual int sampleRate() const = 0;

    // Synthesises a reading, streaming it to the sink. Returns an error message, or an empty string
    // when all of it was delivered or the sink asked to stop. An empty reading delivers nothing.
    virtual QString synthesise(const QString& reading, const PcmSink& sink) = 0;

    // The Japanese engine: MeCab for the reading, espeak-ng "ja" for the sound. The error names the
    // Debian package that is missing.
    static std::variant<std::unique_ptr<SpeechEngine>, QString> openJapanese();
};

} // namespace kanetoki::speech
