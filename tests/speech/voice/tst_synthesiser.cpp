// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synthesiser.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kanetoki::speech;

namespace {

// Length in seconds, for a rate above 0. An empty sound lasts 0 seconds, which the rows that
// expect no sound rely on.
double seconds(const std::vector<qint16>& samples, int rate)
{
    return double(samples.size()) / rate;
}

double rms(const std::vector<qint16>& samples)
{
    double sum = 0;
    // Each sample is widened before it is squared, and the sum is kept in double: a few full-scale
    // squares, about 1.07e9 each, would already overflow an int.
    for (qint16 s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The longest run of near-silence strictly inside the sound (leading and trailing silence excluded).
double longestInnerSilence(const std::vector<qint16>& samples, int rate)
{
    // A sample is quiet from -199 to 199. The value has to sit above the engine's faint noise in a
    // pause, yet well below speech, or pauses would be missed or soft sounds counted as silence.
    constexpr int quiet = 200;
    std::size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < quiet)
        ++first;
    std::size_t last = samples.size();
    while (last > first && std::abs(samples[last - 1]) < quiet)
        --last;
    std::size_t run = 0;
    std::size_t longest = 0;
    // A single loud sample sets the run back to 0, so only unbroken quiet counts. Three quiet
    // samples, a loud one and five quiet ones between loud ends give 5, not 8. At 22050 Hz a run
    // of 2205 samples is 0.1 s.
    for (std::size_t i = first; i < last; ++i) {
        run = std::abs(samples[i]) < quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) / rate;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and runs a slot once for each
// row of the function that has its name with _data added. Methods in the plain private section are
// helpers and are not run as tests.
class TestSynthesiser : public QObject
{
    Q_OBJECT

private:
    // One engine for the whole run, set by initTestCase. A test must leave it able to speak,
    // because the tests after it use the same one.
    std::unique_ptr<Synthesiser> m_synth;

    std::vector<qint16> synth(const QString& reading)
    {
        return kanetoki::test::soundOf(m_synth->synthesiseAll(reading));
    }

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Synthesiser::open();
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        // The engine has a single owner, so it is moved out of the variant; opened holds a null
        // pointer afterwards.
        m_synth = std::move(std::get<std::unique_ptr<Synthesiser>>(opened));
        QCOMPARE(m_synth->sampleRate(), 22050);
    }

    void prepare_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("plain katakana unchanged") << QStringLiteral("シチジデス") << QStringLiteral("シチジデス");
        QTest::newRow("pauses kept inside")
            << QStringLiteral("オハヨー、ゴザイマス。") << QStringLiteral("オハヨー、ゴザイマス。");
        // These small vowels follow a kana they combine with, so they must come through unchanged;
        // the rows further down put them where there is nothing to combine with.
        QTest::newRow("small vowel after its kana")
            << QStringLiteral("ティー、フォーク") << QStringLiteral("ティー、フォーク");
        QTest::newRow("small ke as in ヶ月") << QStringLiteral("イッヶゲツ") << QStringLiteral("イッケゲツ");
        QTest::newRow("small ka") << QStringLiteral("ヵ") << QStringLiteral("カ");
        QTest::newRow("small wa") << QStringLiteral("ヮ") << QStringLiteral("ワ");
        QTest::newRow("small vowel after a pause") << QStringLiteral("ア、ァア") << QStringLiteral("ア、アア");
        QTest::newRow("small vowel first") << QStringLiteral("ェ") << QStringLiteral("エ");
        QTest::newRow("long mark first") << QStringLiteral("ーア") << QStringLiteral("ア");
        QTest::newRow("long mark after a pause") << QStringLiteral("ア、ーイ") << QStringLiteral("ア、イ");
        // The dot becomes the same mark as a comma, so later steps meet one kind of pause here.
        QTest::newRow("middle dot is a pause") << QStringLiteral("ア・イ") << QStringLiteral("ア、イ");
        QTest::newRow("hiragana small vowel first") << QStringLiteral("ぁ") << QStringLiteral("あ");
        QTest::newRow("only a comma") << QStringLiteral("、") << QString();
        QTest::newRow("only pauses") << QStringLiteral("、。？") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("lone long mark") << QStringLiteral("ー") << QString();
        QTest::newRow("spaces") << QStringLiteral("  ") << QString();
    }

    void prepare()
    {
        QFETCH(QString, reading);
        QFETCH(QString, prepared);
        // The function is static, so these rows test the text rules alone, without the engine's
        // state or any sound.
        QCOMPARE(Synthesiser::prepare(reading), prepared);
    }

    // A reading becomes audible sound of a length that fits it; nothing to say gives no sound at all.
    void soundOfReading_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        // The bounds are wide on purpose: they catch missing, cut off or runaway sound, not small
        // changes of tempo. At 22050 Hz this row accepts from 1103 to 33075 samples.
        QTest::newRow("one mora") << QStringLiteral("ア") << 0.05 << 1.5;
        QTest::newRow("hour text") << QStringLiteral("シチジデス") << 0.4 << 3.0;
        QTest::newRow("alarm message") << QStringLiteral("シチジサンジュップン、オキル、ジカン、デス。") << 1.5 << 8.0;
        QTest::newRow("question") << QStringLiteral("イマ、ナンジ？") << 0.4 << 4.0;
        QTest::newRow("comma alone") << QStringLiteral("、") << 0.0 << 0.0;
        QTest::newRow("empty") << QString() << 0.0 << 0.0;
    }

    void soundOfReading()
    {
        QFETCH(QString, reading);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        const std::vector<qint16> samples = synth(reading);
        const double length = seconds(samples, m_synth->sampleRate());
        // The measured length is the failure message, so a row that fails shows how far off it
        // was.
        QVERIFY2(length >= minSeconds && length <= maxSeconds, qPrintable(QString::number(length)));
        if (maxSeconds > 0)
            QVERIFY2(rms(samples) > 300, qPrintable(QString::number(rms(samples))));
    }

    void longerReadingLastsLonger()
    {
        const double one = seconds(synth(QStringLiteral("シチジデス")), m_synth->sampleRate());
        const double two = seconds(synth(QStringLiteral("シチジデス、シチジデス")), m_synth->sampleRate());
        const double four
            = seconds(synth(QStringLiteral("シチジデス、シチジデス、シチジデス、シチジデス")), m_synth->sampleRate());
        QVERIFY2(two > one * 1.5, qPrintable(QStringLiteral("%1 %2").arg(one).arg(two)));
        // Together with the check above, four phrases must last more than 2.25 times as long as
        // one, so a synthesis that stopped at the first or second comma would fail.
        QVERIFY2(four > two * 1.5, qPrintable(QStringLiteral("%1 %2").arg(two).arg(four)));
    }

    // 、 and 。 inside a reading are heard as short silences.
    void pausesAreSilences_data()
    {
        QTest::addColumn<QString>("withPause");
        QTest::newRow("comma") << QStringLiteral("アサデス、オキテ");
        QTest::newRow("full stop") << QStringLiteral("アサデス。オキテ");
    }

    void pausesAreSilences()
    {
        QFETCH(QString, withPause);
        const int rate = m_synth->sampleRate();
        const double joined = longestInnerSilence(synth(QStringLiteral("アサデスオキテ")), rate);
        const double paused = longestInnerSilence(synth(withPause), rate);
        // Two conditions are needed. The floor of 0.08 s, 1764 samples at 22050 Hz, asks for a
        // pause that can be heard; the next check asks that the mark caused it. If the joined
        // reading already has a gap of 0.05 s, the marked one needs more than 0.09 s.
        QVERIFY2(paused >= 0.08, qPrintable(QString::number(paused)));
        QVERIFY2(paused > joined + 0.04, qPrintable(QStringLiteral("%1 vs %2").arg(paused).arg(joined)));
    }

    // The sound comes in pieces while it is made, and a sink that says stop ends the synthesis.
    void streamsAndStops()
    {
        const QString reading = QStringLiteral("シチジサンジュップン、オキル、ジカン、デス。");
        int chunks = 0;
        std::size_t total = 0;
        std::size_t largest = 0;
        // synthesise returns an error text, so an empty one means success. The lambda captures by
        // reference, and its totals can be read here because the sink has been called for every
        // piece by the time the call returns.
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
                                     return ++stoppedChunks < 3;
                                 })
                    .isEmpty());
        QCOMPARE(stoppedChunks, 3);
        // The first run gave at least 10 pieces, so the three taken here should hold well under
        // half of the sound. More than that would mean large pieces or work that went on after the
        // stop.
        QVERIFY(stoppedTotal < total / 2);

        // Stopping leaves the engine ready for the next text, which comes whole. espeak-ng varies
        // its output a little from run to run, so lengths are compared, not samples.
        const double again = double(synth(reading).size());
        // The margin is 5 percent either way: for a total of 60000 samples, the new length must be
        // less than 3000 away. Sound left over from the stopped run, or an engine still stopped,
        // would show up here.
        QVERIFY2(std::abs(again - double(total)) < 0.05 * double(total),
                 qPrintable(QStringLiteral("%1 vs %2").arg(again).arg(total)));
    }

    void dataPath()
    {
        QVERIFY(!m_synth->dataPath().isEmpty());
        QVERIFY(Synthesiser::dataPathCandidates().contains(m_synth->dataPath()));

        QTemporaryDir empty;
        QString error;
        // A failed search returns an empty path and explains itself through the pointer: the text
        // must name both the directory it wanted and the place where it looked.
        QVERIFY(Synthesiser::findDataPath({empty.path()}, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("espeak-ng-data")) && error.contains(empty.path()), qPrintable(error));
        QCOMPARE(Synthesiser::findDataPath({empty.path(), m_synth->dataPath()}, &error), m_synth->dataPath());
    }

    void environmentDataPathComesFirst()
    {
        QStringList candidates;
        {
            const kanetoki::test::EnvVar path("ESPEAK_DATA_PATH", QByteArray("/opt/voices"));
            candidates = Synthesiser::dataPathCandidates();
        }
        // Both forms are offered, the data directory inside the given path first and then the path
        // itself. The test does not create either, so they must be listed without regard to what
        // exists. value() gives an empty string past the end, so a short list fails the comparison
        // instead of stopping the program.
        QCOMPARE(candidates.value(0), QStringLiteral("/opt/voices/espeak-ng-data"));
        QCOMPARE(candidates.value(1), QStringLiteral("/opt/voices"));
    }
};

// Supplies main with a QCoreApplication, so the tests need no display. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSynthesiser)
#include "tst_synthesiser.moc"
