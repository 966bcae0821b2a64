#include "AudioOutWav.h"
#include "Labels.h"
#include "Reader.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace kanetoki::speech;
using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// Runs kanetoki-say with no sound server reachable, so no test ever plays aloud.
Run say(const QStringList& arguments, const QByteArray& input = {}, const QString& voiceFile = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/kanetoki-test/native"_s);
    if (!voiceFile.isEmpty())
        env.insert(u"KANETOKI_HTS_VOICE"_s, voiceFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KANETOKI_SAY), arguments);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    r.finished = p.waitForFinished(60000);
    if (!r.finished)
        p.kill();
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

int wavRate(const QByteArray& wav)
{
    return wav.size() < 44 ? -1 : int(qFromLittleEndian<quint32>(wav.constData() + 24));
}

double wavSeconds(const QByteArray& wav)
{
    return wav.size() < 44 ? -1 : double(qFromLittleEndian<quint32>(wav.constData() + 40)) / (wavRate(wav) * 2);
}

} // namespace

class TestKanetokiSay : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Reader> m_reader;

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Reader::open();
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
    }

    // One line per text, the reading the library gives, from the arguments or from standard input.
    void readingOnePerText_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("texts");
        const QStringList texts {u"7時です"_s, u"、"_s, u"07:30     起きろ"_s};
        QTest::newRow("arguments") << (QStringList {u"--reading"_s} + texts) << QByteArray() << texts;
        QTest::newRow("standard input") << QStringList {u"--reading"_s} << texts.join(u'\n').toUtf8() << texts;
        QTest::newRow("standard input, CR LF, no final newline")
            << QStringList {u"--reading"_s} << texts.join(u"\r\n"_s).toUtf8() << texts;
    }

    void readingOnePerText()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, texts);
        const Run r = say(arguments, input);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QStringList expected;
        for (const QString& t : texts)
            expected << m_reader->reading(t);
        QCOMPARE(r.out, expected.join(u'\n') + u'\n');
        QVERIFY(!expected.first().isEmpty());
        QVERIFY(expected.at(1).isEmpty()); // a lone comma reads as nothing, still one line
    }

    // The labels the library makes, each text's ended by an empty line (none for a lone comma).
    void labelsPerText()
    {
        const QStringList texts {u"7時です"_s, u"、"_s, u"雨ですか？"_s};
        const Run r = say(QStringList {u"--labels"_s} + texts, QByteArray());
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QString expected;
        for (const QString& t : texts) {
            for (const QString& label : makeLabels(m_reader->analyse(normalise(t))))
                expected += label + u'\n';
            expected += u'\n';
        }
        QCOMPARE(r.out, expected);
        QVERIFY(r.out.startsWith(u"xx^xx-sil+sh=I/A:xx"_s)); // シチジ: its シ devoiced
        QVERIFY(r.out.contains(u"\n\n\nxx^xx-sil+a=m/"_s));
    }

    // The voice and the speed chosen, the natural voice by default; espeak-ng, with one line naming
    // the package to install, when the natural voice's file is missing.
    void wavHoldsTheSpeech_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("voiceFile");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("notice");
        QTest::newRow("default") << QStringList() << QString() << 48000 << QString();
        QTest::newRow("hts") << QStringList {u"--voice"_s, u"hts"_s} << QString() << 48000 << QString();
        QTest::newRow("espeak") << QStringList {u"--voice"_s, u"espeak"_s} << QString() << 22050 << QString();
        QTest::newRow("voice file missing")
            << QStringList() << u"/nonexistent/voice.htsvoice"_s << 22050 << u"hts-voice-nitech-jp-atr503-m001"_s;
    }

    void wavHoldsTheSpeech()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, voiceFile);
        QFETCH(int, rate);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString shortPath = dir.filePath(u"short.wav"_s);
        const QString longPath = dir.filePath(u"long.wav"_s);
        const QString fastPath = dir.filePath(u"fast.wav"_s);
        const Run a = say(options + QStringList {u"--wav"_s, shortPath, u"7時です"_s}, {}, voiceFile);
        QCOMPARE(a.exitCode, 0);
        const Run b
            = say(options + QStringList {u"--wav"_s, longPath, u"7時です"_s, u"起きる時間です、おはようございます"_s},
                  {}, voiceFile);
        QCOMPARE(b.exitCode, 0);
        const Run c
            = say(options + QStringList {u"--speed"_s, u"2"_s, u"--wav"_s, fastPath, u"7時です"_s}, {}, voiceFile);
        QCOMPARE(c.exitCode, 0);
        const QStringList lines = a.err.split(u'\n').filter(u"kanetoki-say:"_s);
        if (notice.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(a.err));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].contains(notice) && lines[0].contains(voiceFile), qPrintable(a.err));
        }

        const QByteArray shortWav = kanetoki::test::readBytes(shortPath);
        const QByteArray longWav = kanetoki::test::readBytes(longPath);
        const QByteArray fastWav = kanetoki::test::readBytes(fastPath);
        QCOMPARE(shortWav.left(44), AudioOutWav::header(rate, quint32(shortWav.size() - 44)));
        QCOMPARE(longWav.left(44), AudioOutWav::header(rate, quint32(longWav.size() - 44)));
        QVERIFY2(wavSeconds(shortWav) > 0.4 && wavSeconds(shortWav) < 4,
                 qPrintable(QString::number(wavSeconds(shortWav))));
        QVERIFY(wavSeconds(longWav) > wavSeconds(shortWav) * 2);
        QVERIFY2(wavSeconds(fastWav) < wavSeconds(longWav) * 0.75,
                 qPrintable(u"%1 %2"_s.arg(wavSeconds(fastWav)).arg(wavSeconds(longWav))));
    }

    void wavOfNothingToSay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"comma.wav"_s);
        const Run r = say({u"--wav"_s, path, u"、"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(kanetoki::test::readBytes(path), AudioOutWav::header(22050, 0));
    }

    void failuresExitNonZero_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unwritable wav") << QStringList {u"--wav"_s, u"/nonexistent/dir/x.wav"_s, u"テスト"_s} << 1
                                        << u"/nonexistent/dir/x.wav"_s;
        QTest::newRow("no sound device") << QStringList {u"テスト"_s, u"二つ目"_s, u"三つ目"_s} << 1 << u"sound"_s;
        QTest::newRow("reading with wav") << QStringList {u"--reading"_s, u"--wav"_s, u"x.wav"_s} << 2 << u"--wav"_s;
        QTest::newRow("labels with reading") << QStringList {u"--labels"_s, u"--reading"_s} << 2 << u"--labels"_s;
        QTest::newRow("wav without file") << QStringList {u"--wav"_s} << 2 << u"wav"_s;
        QTest::newRow("unknown option") << QStringList {u"--loud"_s} << 2 << u"loud"_s;
        QTest::newRow("unknown voice") << QStringList {u"--voice"_s, u"robot"_s, u"テスト"_s} << 2 << u"robot"_s;
        QTest::newRow("speed too high") << QStringList {u"--speed"_s, u"2.5"_s, u"テスト"_s} << 2 << u"2.5"_s;
        QTest::newRow("speed not a number") << QStringList {u"--speed"_s, u"fast"_s, u"テスト"_s} << 2 << u"fast"_s;
    }

    void failuresExitNonZero()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = say(arguments);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, exitCode);
        // One message of ours, however many texts failed (Qt may add its own lines).
        const QStringList ours = r.err.split(u'\n').filter(u"kanetoki-say:"_s);
        QCOMPARE(ours.size(), 1);
        QVERIFY2(ours.first().contains(message), qPrintable(r.err));
    }

    void help()
    {
        const Run r = say({u"--help"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(u"--reading"_s));
        QVERIFY(r.out.contains(u"--wav"_s));
        QVERIFY(r.out.contains(u"--voice"_s));
        QVERIFY(r.out.contains(u"--speed"_s));
    }
};

QTEST_GUILESS_MAIN(TestKanetokiSay)
#include "tst_kanetokisay.moc"
