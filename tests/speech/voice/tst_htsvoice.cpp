// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HtsVoice.h"
#include "JapaneseEngine.h"

#include "OracleLabels.h"
#include "PitchTrack.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace kanetoki::speech;
using namespace Qt::StringLiterals;
using kanetoki::VoiceSettings;
using kanetoki::test::oracleLabels;

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The middle phoneme of a label, and the field that tells which accent phrase it is in.
QString phonemeOf(const QString& label)
{
    return label.section(u'-', 1).section(u'+', 0, 0);
}

QString phraseKey(const QString& label)
{
    return label.section(u"/F:"_s, 1).section(u'/', 0, 0) + u'|' + label.section(u"/I:"_s, 1).section(u'/', 0, 0);
}

// 10 ms frames' RMS.
std::vector<double> envelope(const std::vector<qint16>& s, int rate)
{
    const std::size_t frame = std::size_t(rate / 100);
    std::vector<double> e;
    for (std::size_t at = 0; at + frame <= s.size(); at += frame) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double(s[i]) * s[i];
        e.push_back(std::sqrt(sum / double(frame)));
    }
    return e;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

const QStringList longTexts = {
    u"七時半です、会議の資料を持って出かけよう"_s,
    u"八時に駅前のパン屋で友達と待ち合わせ"_s,
    u"明日の朝は燃えるゴミの日なので、忘れずに玄関の前に出しておいてください"_s,
    u"東京特許許可局の担当者に電話をかけて打ち合わせの日程を確認する"_s,
};

} // namespace

class TestHtsVoice : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HtsVoice> m_voice;

    QStringList labelsOf(const QString& text)
    {
        const auto u = oracleLabels(text);
        return u.empty() ? QStringList() : u.front();
    }

    std::vector<qint16> synth(const QString& text)
    {
        return kanetoki::test::soundOf(m_voice->synthesiseAll(labelsOf(text)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (labelsOf(u"あ"_s).isEmpty())
            QFAIL("open_jtalk, the labels' oracle, does not run: install the Debian package open-jtalk");
        auto opened = HtsVoice::open();
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error + u" (install the Debian package hts-voice-nitech-jp-atr503-m001)"_s));
        m_voice = std::move(std::get<std::unique_ptr<HtsVoice>>(opened));
        QCOMPARE(m_voice->sampleRate(), 48000);
    }

    // Cuts come after pauses and between accent phrases, never inside a phrase, and a long stretch
    // without a pause is cut too, so the first piece is short.
    void cutsFallBetweenPhrases()
    {
        for (const QString& text : longTexts) {
            const QStringList labels = labelsOf(text);
            const std::vector<int> cuts = HtsVoice::cutPoints(labels);
            QVERIFY2(!cuts.empty(), qPrintable(text));
            for (int c : cuts) {
                QVERIFY(c > 0 && c + 1 < labels.size());
                const QString here = labels[c];
                if (phonemeOf(here) == u"pau"_s)
                    continue;
                QVERIFY2(phraseKey(here) != phraseKey(labels[c - 1]),
                         qPrintable(u"cut inside a phrase of "_s + text + u" at "_s + QString::number(c)));
                QVERIFY2(phonemeOf(labels[c - 1]) != u"pau"_s, "a phrase cut right after a pause");
            }
            // No piece before the first cut holds more than two long phrases' worth of morae.
            const int firstCut = cuts.front();
            QVERIFY2(firstCut < labels.size() / 2 + 8, qPrintable(text));
        }
        QVERIFY(HtsVoice::cutPoints(labelsOf(u"はい"_s)).empty());
        QVERIFY(HtsVoice::cutPoints({}).empty());
    }

    // The first piece ends where the first accent phrase to bring it to firstPieceMorae ends (or at
    // an earlier pause), so the first sound waits for a few morae alone.
    void firstPieceIsShort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstPiece"); // its phonemes after the opening silence
        QTest::newRow("a phrase of four morae") << u"八時に駅前のパン屋で友達と待ち合わせ"_s << u"h a ch i j i n i"_s;
        QTest::newRow("a number's first phrase") << u"九時十五分から歯医者の予約があります"_s << u"k u j i j u u"_s;
        QTest::newRow("a pause first") << u"はい、そうです"_s << u"h a i"_s;
        QTest::newRow("one long phrase") << u"七時半です、会議の資料を持って出かけよう"_s
                                         << u"sh I ch i j i h a N d e s U"_s;
    }

    void firstPieceIsShort()
    {
        QFETCH(QString, text);
        QFETCH(QString, firstPiece);
        const QStringList labels = labelsOf(text);
        const std::vector<int> cuts = HtsVoice::cutPoints(labels);
        QVERIFY(!cuts.empty());
        QStringList phonemes;
        for (int i = 1; i < cuts.front(); ++i)
            phonemes << phonemeOf(labels[i]);
        QCOMPARE(phonemes.join(u' '), firstPiece);
    }

    // The sound opens where its first phoneme rises out of the silence, not tens of ms before: the
    // first sample above onsetLevel comes onsetMarginMs in, and the opening sample is near silent.
    void soundOpensAtItsOnset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a fricative") << u"七時半です"_s;
        QTest::newRow("a breath") << u"八時に駅前で"_s;
        QTest::newRow("a plosive") << u"九時十五分から"_s;
        QTest::newRow("a vowel") << u"起きろ"_s;
    }

    void soundOpensAtItsOnset()
    {
        QFETCH(QString, text);
        const std::vector<qint16> sound = synth(text);
        QVERIFY(!sound.empty());
        std::size_t onset = 0;
        while (onset < sound.size() && std::abs(int(sound[onset])) <= HtsVoice::onsetLevel)
            ++onset;
        const double ms = double(onset) * 1000.0 / 48000.0;
        QVERIFY2(std::abs(ms - HtsVoice::onsetMarginMs) <= 1.0, qPrintable(QString::number(ms)));
        QVERIFY(std::abs(int(sound.front())) <= 1);
    }

    // The pieces, joined, keep the utterance's timing (open_jtalk renders it whole from the same
    // labels with the same voice): the same length, the same loudness over time, no clicks. Each
    // piece's parameters are smoothed over the piece alone, so the sound is close, not identical; a
    // lost or doubled stretch at a join shifts everything after it and falls far below this.
    void piecesJoinUnheard()
    {
        for (const QString& text : longTexts) {
            const std::vector<qint16> ours = synth(text);
            QTemporaryDir dir;
            QFile in(dir.filePath(u"in.txt"_s));
            QVERIFY(in.open(QIODevice::WriteOnly));
            in.write(text.toUtf8() + '\n');
            in.close();
            const QString wav = dir.filePath(u"whole.wav"_s);
            QCOMPARE(QProcess::execute(u"open_jtalk"_s,
                                       {u"-x"_s, u"/var/lib/mecab/dic/open-jtalk/naist-jdic"_s, u"-m"_s,
                                        HtsVoice::defaultPath(), u"-ow"_s, wav, in.fileName()}),
                     0);
            const QByteArray bytes = kanetoki::test::readBytes(wav);
            QVERIFY(bytes.size() > 44);
            std::vector<qint16> whole(std::size_t(bytes.size() - 44) / 2);
            std::memcpy(whole.data(), bytes.constData() + 44, whole.size() * 2);
            // Ours keeps only the start of the opening and the closing silence, and of the first
            // phoneme only what comes just before it rises above onsetLevel.
            const auto timed = kanetoki::test::oracleTimedLabels(text);
            double lead = timed[1].start - HtsVoice::leadingSilenceMs / 1000.0;
            {
                auto onset = std::size_t(timed[1].start * 48000);
                while (onset < whole.size() && onset < std::size_t(timed[1].end * 48000)
                       && std::abs(int(whole[onset])) <= HtsVoice::onsetLevel)
                    ++onset;
                lead = std::max(lead, double(onset) / 48000 - HtsVoice::onsetMarginMs / 1000.0);
            }
            const auto trimmedEnd = std::size_t((timed.back().start + HtsVoice::trailingSilenceMs / 1000.0) * 48000);
            whole = std::vector<qint16>(whole.begin() + std::ptrdiff_t(lead * 48000),
                                        whole.begin() + std::ptrdiff_t(std::min(trimmedEnd, whole.size())));

            const double lengthRatio = double(ours.size()) / double(whole.size());
            QVERIFY2(std::abs(lengthRatio - 1.0) < 0.01, qPrintable(QString::number(lengthRatio)));
            const double c = correlation(envelope(ours, 48000), envelope(whole, 48000));
            QVERIFY2(c > 0.9, qPrintable(text + u": "_s + QString::number(c)));
            // A click is a jump between neighbouring samples at a join far beyond those just around it.
            // The joins are where the cuts are: a pause's middle, a phrase's first phoneme.
            QStringList labels;
            for (const auto& t : timed)
                labels << t.label;
            const auto jump = [&ours](double from, double to) {
                int most = 0;
                for (auto i = std::size_t(std::max(1.0, from * 48000));
                     i < std::min(ours.size(), std::size_t(to * 48000)); ++i)
                    most = std::max(most, std::abs(int(ours[i]) - ours[i - 1]));
                return most;
            };
            for (int cut : HtsVoice::cutPoints(labels)) {
                const auto& l = timed[std::size_t(cut)];
                const double at = (phonemeOf(l.label) == u"pau"_s ? (l.start + l.end) / 2 : l.start) - lead;
                const int atJoin = jump(at - 0.003, at + 0.003);
                const int around = std::max(jump(at - 0.04, at - 0.003), jump(at + 0.003, at + 0.04));
                QVERIFY2(atJoin <= std::max(around * 3 / 2, 300),
                         qPrintable(u"%1 at %2 s: %3 against %4 around"_s.arg(text).arg(at).arg(atJoin).arg(around)));
            }
        }
    }

    void pieceStreamingStops()
    {
        const QStringList labels = labelsOf(longTexts[1]);
        int pieces = 0;
        QVERIFY(m_voice->synthesise(labels, [&](PcmChunk) { return ++pieces < 2; }).isEmpty());
        QCOMPARE(pieces, 2);
        // And the voice is whole for the next text.
        QVERIFY(!synth(u"はい"_s).empty());
    }

    // Words told apart by their pitch accent alone: the first is high then falls (頭高), the second
    // starts low and rises.
    void pitchAccentHeard_data()
    {
        QTest::addColumn<QString>("falling");
        QTest::addColumn<QString>("rising");
        QTest::newRow("雨 / 飴") << u"雨が"_s << u"飴が"_s;
        QTest::newRow("箸 / 橋") << u"箸が"_s << u"橋が"_s;
        QTest::newRow("牡蠣 / 柿") << u"牡蠣が"_s << u"柿が"_s;
    }

    void pitchAccentHeard()
    {
        QFETCH(QString, falling);
        QFETCH(QString, rising);
        // From the first mora's vowel to the second's, in semitones. The vowels are found by the
        // labels' times, which are the voice's durations and so ours.
        const auto step = [this](const QString& text) {
            const auto timed = kanetoki::test::oracleTimedLabels(text);
            QStringList labels;
            for (const auto& t : timed)
                labels << t.label;
            auto made = m_voice->synthesiseAll(labels);
            const std::vector<double> f0
                = kanetoki::test::pitchTrack(std::get<std::vector<qint16>>(made), 48000, 60, 250);
            std::vector<double> vowels;
            for (const auto& t : timed) {
                if (!QStringList {u"a"_s, u"i"_s, u"u"_s, u"e"_s, u"o"_s}.contains(phonemeOf(t.label)))
                    continue;
                std::vector<double> inside;
                for (std::size_t k = 0; k < f0.size(); ++k) {
                    // Our sound opens with only the end of the voice's leading silence.
                    const double at = 0.02 + 0.01 * double(k) + timed[1].start - HtsVoice::leadingSilenceMs / 1000.0;
                    if (at >= t.start && at < t.end && f0[k] > 0)
                        inside.push_back(f0[k]);
                }
                vowels.push_back(median(inside));
            }
            if (vowels.size() < 2 || vowels[0] <= 0 || vowels[1] <= 0)
                return 0.0;
            return std::log2(vowels[1] / vowels[0]) * 12;
        };
        const double fall = step(falling);
        const double rise = step(rising);
        // A semitone is well beyond what a flat contour wanders; the voice moves two to seven.
        QVERIFY2(fall < -1.0, qPrintable(u"%1: %2 semitones"_s.arg(falling).arg(fall)));
        QVERIFY2(rise > 1.0, qPrintable(u"%1: %2 semitones"_s.arg(rising).arg(rise)));
    }

    // A voice file that cannot be used leaves espeak-ng speaking, with one notice naming the package.
    void brokenVoiceFallsBack_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QFile real(HtsVoice::defaultPath());
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray voice = real.readAll();
        QByteArray scrambled = voice;
        QRandomGenerator random(12);
        for (qsizetype i = voice.indexOf("[DATA]") + 8; i < scrambled.size(); ++i)
            scrambled[i] = char(random.bounded(256));
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("truncated") << voice.first(voice.size() / 2) << true;
        QTest::newRow("header only") << voice.first(voice.indexOf("[DATA]")) << true;
        QTest::newRow("data scrambled") << scrambled << true;
        QTest::newRow("not a voice") << QByteArray("hello\n") << true;
    }

    void brokenVoiceFallsBack()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"voice.htsvoice"_s);
        if (exists)
            QVERIFY(kanetoki::test::writeBytes(path, content));

        QStringList notices;
        JapaneseEngineOptions options;
        options.voicePath = path;
        options.labeller = [](const QString& text) { return oracleLabels(text); };
        options.notice = [&notices](const QString& n) { notices << n; };
        auto opened = openJapaneseEngine(options);
        QVERIFY(std::holds_alternative<std::unique_ptr<SpeechEngine>>(opened));
        auto& engine = *std::get<std::unique_ptr<SpeechEngine>>(opened);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(u"hts-voice-nitech-jp-atr503-m001"_s), qPrintable(notices[0]));
        QVERIFY(notices[0].contains(path));
        QVERIFY(!notices[0].contains(u'\n'));

        engine.setVoice(VoiceSettings {});
        QCOMPARE(engine.sampleRate(), 22050);
        std::size_t samples = 0;
        QVERIFY(engine
                    .synthesise(u"七時です"_s,
                                [&](PcmChunk c) {
                                    samples += c.size();
                                    return true;
                                })
                    .isEmpty());
        QVERIFY(samples > 22050 / 4);
    }

    // The engine follows the chosen voice and speed.
    void engineFollowsSettings()
    {
        JapaneseEngineOptions options;
        options.labeller = [](const QString& text) { return oracleLabels(text); };
        auto opened = openJapaneseEngine(options);
        auto& engine = *std::get<std::unique_ptr<SpeechEngine>>(opened);
        const auto length = [&engine](const VoiceSettings& v) {
            engine.setVoice(v);
            std::size_t n = 0;
            engine.synthesise(longTexts[0], [&n](PcmChunk c) {
                n += c.size();
                return true;
            });
            return double(n) / engine.sampleRate();
        };
        const double natural = length({VoiceSettings::Engine::Natural, 1.0, 100});
        QCOMPARE(engine.sampleRate(), 48000);
        const double fast = length({VoiceSettings::Engine::Natural, 2.0, 100});
        const double espeak = length({VoiceSettings::Engine::Espeak, 1.0, 100});
        QCOMPARE(engine.sampleRate(), 22050);
        const double espeakSlow = length({VoiceSettings::Engine::Espeak, 0.5, 100});
        QVERIFY2(fast < natural * 0.7 && fast > natural * 0.35, qPrintable(u"%1 %2"_s.arg(fast).arg(natural)));
        QVERIFY2(espeakSlow > espeak * 1.6, qPrintable(u"%1 %2"_s.arg(espeakSlow).arg(espeak)));
    }
};

QTEST_GUILESS_MAIN(TestHtsVoice)
#include "tst_htsvoice.moc"
