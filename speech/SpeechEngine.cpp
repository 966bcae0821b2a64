/*
 * Joins a Reader and a Synthesiser behind the SpeechEngine interface: text goes through the reader
 * to become katakana, and that reading goes through the synthesiser to the sink.
 */
#include "SpeechEngine.h"

#include "Reader.h"
#include "Synthesiser.h"

namespace kanetoki::speech {

namespace {

class JapaneseEngine : public SpeechEngine
{
public:
    JapaneseEngine(std::unique_ptr<Reader> reader, std::unique_ptr<Synthesiser> synthesiser)
        : m_reader(std::move(reader))
        , m_synthesiser(std::move(synthesiser))
    { }

    QString reading(const QString& text) const override { return m_reader->reading(text); }
    int sampleRate() const override { return m_synthesiser->sampleRate(); }
    QString synthesise(const QString& reading, const PcmSink& sink) override
    {
        return m_synthesiser->synthesise(reading, sink);
    }

private:
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<Synthesiser> m_synthesiser;
};

} // namespace

std::variant<std::unique_ptr<SpeechEngine>, QString> SpeechEngine::openJapanese()
{
    // The reader is opened first, so when both parts would fail the caller gets the reader's
    // message. If just the synthesiser fails, the reader already loaded is freed on return.
    auto reader = Reader::open();
    if (auto* error = std::get_if<QString>(&reader))
        return *error;
    auto synthesiser = Synthesiser::open();
    if (auto* error = std::get_if<QString>(&synthesiser))
        return *error;
    return std::unique_ptr<SpeechEngine>(
        new JapaneseEngine(std::move(std::get<std::unique_ptr<Reader>>(reader)),
                           std::move(std::get<std::unique_ptr<Synthesiser>>(synthesiser))));
}

} // namespace kanetoki::speech
