// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JapaneseEngine.h"

#include "HtsVoice.h"
#include "Labels.h"
#include "Reader.h"
#include "Synthesiser.h"

namespace kanetoki::speech {

namespace {

// Speaks Japanese text through one of two back ends, chosen again on each call from the current
// settings and from whether an HMM voice was loaded. The natural path turns the text into label
// lists and feeds them to the voice one utterance at a time; the other path has the reader produce
// a reading and hands that to espeak-ng. Both push their sound into the caller's sink. The opening
// function builds the parts, and a missing HMM voice is not fatal as long as espeak-ng opens.
class JapaneseEngine : public SpeechEngine
{
public:
    JapaneseEngine(std::unique_ptr<Reader> reader, std::unique_ptr<HtsVoice> voice, Labeller labeller)
        : m_reader(std::move(reader))
        , m_voice(std::move(voice))
        , m_labeller(std::move(labeller))
    { }

    // espeak-ng is opened only when it is needed: a user of the HMM voice never pays for it.
    QString openEspeak()
    {
        // A failed open leaves the pointer null, so the next call tries again; after a success
        // this returns at once.
        if (m_espeak)
            return {};
        auto opened = Synthesiser::open();
        if (auto* error = std::get_if<QString>(&opened))
            return *error;
        m_espeak = std::move(std::get<std::unique_ptr<Synthesiser>>(opened));
        // setVoice reaches only a synthesiser that is already open, so the speed stored earlier is
        // applied here.
        m_espeak->setSpeed(m_settings.speed);
        return {};
    }

    bool natural() const { return m_voice && m_settings.engine == VoiceSettings::Engine::Natural; }

    QString reading(const QString& text) const override { return m_reader->reading(text); }

    void setVoice(const VoiceSettings& voice) override
    {
        m_settings = voice;
        if (m_voice)
            m_voice->setSpeed(voice.speed);
        if (m_espeak)
            m_espeak->setSpeed(voice.speed);
    }

    int sampleRate() const override
    {
        if (natural())
            return m_voice->sampleRate();
        // Asking for the rate does not open espeak-ng; until it is open, its default rate is
        // given.
        return m_espeak ? m_espeak->sampleRate() : Synthesiser::defaultSampleRate;
    }

    QString synthesise(const QString& text, const PcmSink& sink) override
    {
        if (natural()) {
            for (const QStringList& utterance : m_labeller(text)) {
                bool stopped = false;
                const QString error = m_voice->synthesise(utterance, [&](PcmChunk chunk) {
                    // A sink that returns false ends the whole text, not just this utterance. The
                    // flag carries that out of the lambda, since an empty error alone would let
                    // the loop go on to the next utterance.
                    stopped = !sink(chunk);
                    return !stopped;
                });
                if (!error.isEmpty() || stopped)
                    return error;
            }
            return {};
        }
        if (const QString error = openEspeak(); !error.isEmpty())
            return error;
        return m_espeak->synthesise(m_reader->reading(text), sink);
    }

    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<HtsVoice> m_voice;
    Labeller m_labeller;
    std::unique_ptr<Synthesiser> m_espeak;
    VoiceSettings m_settings;
};

} // namespace

std::variant<std::unique_ptr<SpeechEngine>, QString> openJapaneseEngine(const JapaneseEngineOptions& options)
{
    auto reader = Reader::open();
    if (auto* error = std::get_if<QString>(&reader))
        return *error;

    Labeller labeller = options.labeller;
    if (!labeller) {
        // The raw pointer stays valid when the unique_ptr moves into the engine below, as the
        // Reader itself does not move. The engine holds both, and m_labeller, declared after
        // m_reader, is destroyed before it.
        const Reader* read = std::get<std::unique_ptr<Reader>>(reader).get();
        labeller = [read](const QString& text) -> std::vector<QStringList> {
            QStringList labels = makeLabels(read->analyse(normalise(text)));
            // No utterances at all, rather than one empty one, so synthesise returns without
            // calling the voice.
            if (labels.isEmpty())
                return {};
            return {std::move(labels)};
        };
    }

    std::unique_ptr<HtsVoice> voice;
    {
        QString path = options.voicePath;
        if (path.isEmpty())
            path = qEnvironmentVariable("KANETOKI_HTS_VOICE", HtsVoice::defaultPath());
        auto opened = HtsVoice::open(path);
        if (auto* error = std::get_if<QString>(&opened)) {
            if (options.notice) {
                options.notice(QStringLiteral("%1; speaking with espeak-ng instead (install the Debian package %2 "
                                              "for the natural voice)")
                                   .arg(*error, QLatin1String(HtsVoice::package)));
            }
        } else {
            voice = std::move(std::get<std::unique_ptr<HtsVoice>>(opened));
        }
    }
    auto engine = std::make_unique<JapaneseEngine>(std::move(std::get<std::unique_ptr<Reader>>(reader)),
                                                   std::move(voice), std::move(labeller));
    if (!engine->m_voice) {
        // Nothing else to speak with: espeak-ng's failure is the engine's.
        if (const QString error = engine->openEspeak(); !error.isEmpty())
            return error;
    }
    return std::unique_ptr<SpeechEngine>(std::move(engine));
}

} // namespace kanetoki::speech
