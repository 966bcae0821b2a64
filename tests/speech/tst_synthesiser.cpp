/*
 * Turns katakana readings into 16-bit samples and judges the sound by measures (length, loudness,
 * longest inner silence) instead of comparing it with stored samples. initTestCase opens one
 * engine, and the tests that make sound share it through m_synth, so it has to run before them, as
 * Qt Test arranges. Most sound goes through synth, which returns it whole for the helpers in the
 * anonymous namespace to measure; streamsAndStops also takes the pieces straight from synthesise.
 * The tests of text preparation and of the data path make no sound.
 */
#include "Synthesiser.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kanetoki::speech;
using namespace Qt::StringLiterals;

namespace {

double seconds(const std::vector<qint16>& samples, int rate)
{
    // The size becomes a double before the division, so fractions survive: 11025 samples at 22050
    // Hz give 0.5, not 0.
    return double(samples.size()) / rate;
}

double rms(const std::vector<qint16>& samples)
{
    double sum = 0;
    for (qint16 s : samples)
        sum += double(s) * s;
    // No samples count as zero loudness; dividing by their number would give NaN.
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The longest run of near-silence strictly inside the sound (leading and trailing silence excluded).
double longestInnerSilence(const std::vector<qint16>& samples, int rate)
{
    constexpr int quiet = 200;
    // Both ends move in to the outermost loud samples. For 0, 500, 0, 0, 0, 500, 0 that leaves
    // indexes 1 to 5, and the longest run is 3. If the whole sound is quiet, first reaches the
    // size, last stays there, and the result is 0.
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < quiet)
        ++first;
    std::size_t last = samples.size();
    while (last > first && std::abs(samples[last - 1]) < quiet)
        --last;
    std::size_t run = 0;
    std::size_t longest = 0;
    for (std::size_t i = first; i < last; ++i) {
        run = std::abs(samples[i]) < quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) / rate;
}

} // namespace

class TestSynthesiser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Synthesiser> m_synth;

    // The whole sound of a reading. An error is logged and becomes an empty vector, which the
    // helpers measure as 0 seconds and 0 loudness.
    std::vector<qint16> synth(const QString& reading)
    {
        auto result = m_synth->synthesiseAll(reading);
        if (auto* error = std::get_if<QString>(&result)) {
            qWarning("%s", qPrintable(*error));
            return {};
        }
        return std::get<std::vector<qint16>>(result);
    }

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Synthesiser::open();
        // QFAIL returns from the function, so the std::get below is reached only when the variant
        // holds an engine. A failure here also keeps Qt Test from running the tests.
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        m_synth = std::move(std::get<std::unique_ptr<Synthesiser>>(opened));
        QCOMPARE(m_synth->sampleRate(), 22050);
    }

    void prepare_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("plain katakana unchanged") << u"シチジデス"_s << u"シチジデス"_s;
        QTest::newRow("pauses kept inside") << u"オハヨー、ゴザイマス。"_s << u"オハヨー、ゴザイマス。"_s;
        QTest::newRow("small vowel after its kana") << u"ティー、フォーク"_s << u"ティー、フォーク"_s;
        // Small ke, ka and wa become full size wherever these rows put them, even after another
        // kana. A small vowel is different: it stays small after a kana it can join, as in ティ, and
        // grows only at the start or after a pause.
        QTest::newRow("small ke as in ヶ月") << u"イッヶゲツ"_s << u"イッケゲツ"_s;
        QTest::newRow("small ka") << u"ヵ"_s << u"カ"_s;
        QTest::newRow("small wa") << u"ヮ"_s << u"ワ"_s;
        QTest::newRow("small vowel after a pause") << u"ア、ァア"_s << u"ア、アア"_s;
        QTest::newRow("small vowel first") << u"ェ"_s << u"エ"_s;
        // A long mark with no kana before it to lengthen is dropped, both at the start and after a
        // pause.
        QTest::newRow("long mark first") << u"ーア"_s << u"ア"_s;
        QTest::newRow("long mark after a pause") << u"ア、ーイ"_s << u"ア、イ"_s;
        QTest::newRow("middle dot is a pause") << u"ア・イ"_s << u"ア、イ"_s;
        QTest::newRow("hiragana small vowel first") << u"ぁ"_s << u"あ"_s;
        // With no kana left to speak, the pauses go too, and the result is empty. A null QString
        // equals an empty one, so QString() serves for both.
        QTest::newRow("only a comma") << u"、"_s << QString();
        QTest::newRow("only pauses") << u"、。？"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("lone long mark") << u"ー"_s << QString();
        QTest::newRow("spaces") << u"  "_s << QString();
    }

    void prepare()
    {
        QFETCH(QString, reading);
        QFETCH(QString, prepared);
        QCOMPARE(Synthesiser::prepare(reading), prepared);
    }

    // A reading becomes audible sound of a length that fits it; nothing to say gives no sound at all.
    void soundOfReading_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        QTest::newRow("one mora") << u"ア"_s << 0.05 << 1.5;
        QTest::newRow("hour text") << u"シチジデス"_s << 0.4 << 3.0;
        QTest::newRow("alarm message") << u"シチジサンジュップン、オキル、ジカン、デス。"_s << 1.5 << 8.0;
        QTest::newRow("question") << u"イマ、ナンジ？"_s << 0.4 << 4.0;
        // A maximum of 0 asks for exactly no samples, and also tells soundOfReading to leave out
        // the loudness check.
        QTest::newRow("comma alone") << u"、"_s << 0.0 << 0.0;
        QTest::newRow("empty") << QString() << 0.0 << 0.0;
    }

    void soundOfReading()
    {
        QFETCH(QString, reading);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        const std::vector<qint16> samples = synth(reading);
        const double length = seconds(samples, m_synth->sampleRate());
        QVERIFY2(length >= minSeconds && length <= maxSeconds, qPrintable(QString::number(length)));
        // Length alone would accept silence of the right duration, so the loudness is checked as
        // well. Rows that expect no sound skip this, since their loudness is 0.
        if (maxSeconds > 0)
            QVERIFY2(rms(samples) > 300, qPrintable(QString::number(rms(samples))));
    }

    void longerReadingLastsLonger()
    {
        const double one = seconds(synth(u"シチジデス"_s), m_synth->sampleRate());
        const double two = seconds(synth(u"シチジデス、シチジデス"_s), m_synth->sampleRate());
        const double four = seconds(synth(u"シチジデス、シチジデス、シチジデス、シチジデス"_s), m_synth->sampleRate());
        // The factor is 1.5 and not 2, as length need not grow in strict proportion: if one takes
        // 0.8 s, two must take more than 1.2 s. The comparison is strict, so empty results fail
        // too.
        QVERIFY2(two > one * 1.5, qPrintable(QStringLiteral("%1 %2").arg(one).arg(two)));
        QVERIFY2(four > two * 1.5, qPrintable(QStringLiteral("%1 %2").arg(two).arg(four)));
    }

    // 、 and 。 inside a reading are heard as short silences.
    void pausesAreSilences_data()
    {
        QTest::addColumn<QString>("withPause");
        QTest::newRow("comma") << u"アサデス、オキテ"_s;
        QTest::newRow("full stop") << u"アサデス。オキテ"_s;
    }

    void pausesAreSilences()
    {
        QFETCH(QString, withPause);
        const int rate = m_synth->sampleRate();
        // The same kana without the mark give the baseline, since speech has short gaps of its
        // own, such as the closure before a plosive.
        const double joined = longestInnerSilence(synth(u"アサデスオキテ"_s), rate);
        const double paused = longestInnerSilence(synth(withPause), rate);
        QVERIFY2(paused >= 0.08, qPrintable(QString::number(paused)));
        QVERIFY2(paused > joined + 0.04, qPrintable(QStringLiteral("%1 vs %2").arg(paused).arg(joined)));
    }

    // The sound comes in pieces while it is made, and a sink that says stop ends the synthesis.
    void streamsAndStops()
    {
        const QString reading = u"シチジサンジュップン、オキル、ジカン、デス。"_s;
        int chunks = 0;
        std::size_t total = 0;
        std::size_t largest = 0;
        QVERIFY(m_synth
                    ->synthesise(reading,
                                 [&](PcmChunk c) {
                                     ++chunks;
                                     total += c.size();
                                     largest = std::max(largest, c.size());
                                     return true;
                                 })
                    .isEmpty());
        QVERIFY2(chunks >= 10, qPrintable(QString::number(chunks)));
        // Pieces of about chunkMs, so the first one is ready long before the whole text is.
        QVERIFY2(largest <= std::size_t(m_synth->sampleRate() * Synthesiser::chunkMs / 1000 * 2),
                 qPrintable(QString::number(largest)));

        int stoppedChunks = 0;
        std::size_t stoppedTotal = 0;
        QVERIFY(m_synth
                    ->synthesise(reading,
                                 [&](PcmChunk c) {
                                     stoppedTotal += c.size();
                                     // The sink accepts two pieces and refuses the third. A count
                                     // of exactly 3 afterwards shows that it is not called again
                                     // once it has said stop, and the empty result shows that
                                     // stopping is not an error.
                                     return ++stoppedChunks < 3;
                                 })
                    .isEmpty());
        QCOMPARE(stoppedChunks, 3);
        QVERIFY(stoppedTotal < total / 2);

        // Stopping leaves the engine ready for the next text, which comes whole. espeak-ng varies
        // its output a little from run to run, so lengths are compared, not samples.
        const double again = double(synth(reading).size());
        QVERIFY2(std::abs(again - double(total)) < 0.05 * double(total),
                 qPrintable(QStringLiteral("%1 vs %2").arg(again).arg(total)));
    }

    void dataPath()
    {
        QVERIFY(!m_synth->dataPath().isEmpty());
        QVERIFY(Synthesiser::dataPathCandidates().contains(m_synth->dataPath()));

        QTemporaryDir empty;
        QString error;
        QVERIFY(Synthesiser::findDataPath({empty.path()}, &error).isEmpty());
        QVERIFY2(error.contains(u"espeak-ng-data"_s) && error.contains(empty.path()), qPrintable(error));
        // A directory without the data is passed over, and the search goes on to the next one.
        QCOMPARE(Synthesiser::findDataPath({empty.path(), m_synth->dataPath()}, &error), m_synth->dataPath());
    }

    void environmentDataPathComesFirst()
    {
        QStringList candidates;
        {
            // The inner block keeps the EnvVar object alive for this one call; candidates is
            // declared outside so that the list outlives it.
            const kanetoki::test::EnvVar path("ESPEAK_DATA_PATH", QByteArray("/opt/voices"));
            candidates = Synthesiser::dataPathCandidates();
        }
        QCOMPARE(candidates.value(0), u"/opt/voices/espeak-ng-data"_s);
        QCOMPARE(candidates.value(1), u"/opt/voices"_s);
    }
};

QTEST_GUILESS_MAIN(TestSynthesiser)
#include "tst_synthesiser.moc"
