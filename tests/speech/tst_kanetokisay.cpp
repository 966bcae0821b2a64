// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutWav.h"
#include "Labels.h"
#include "Reader.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace kanetoki::speech;

namespace {

// What one run of the program left behind. The defaults describe a program that never started,
// because say() then returns before it fills in any field.
struct Run
{
    // Stays -1 when the program could not be started, which matches none of the codes 0, 1 and 2
    // that the tests expect.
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
    // The path lies under a directory that does not exist, so a client that obeys PULSE_SERVER
    // finds no socket there. The "no sound device" row depends on this.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/kanetoki-test/native"));
    // An empty name leaves the variable as inherited, so a value set in the tester's own
    // environment still reaches the program.
    if (!voiceFile.isEmpty())
        env.insert(QStringLiteral("KANETOKI_HTS_VOICE"), voiceFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KANETOKI_SAY), arguments);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    // The input is only buffered here. Closing the channel makes the program see the end of its
    // input once the data is written; without that, a run reading standard input would wait until
    // the time limit.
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

// Reads the sample rate from bytes 24 to 27 of the 44-byte WAV header, stored low byte first.
// Anything shorter than a header gives -1, so no byte past the end is read.
int wavRate(const QByteArray& wav)
{
    return wav.size() < 44 ? -1 : int(qFromLittleEndian<quint32>(wav.constData() + 24));
}

// Divides the data size at byte 40 by the bytes per second, taking two bytes for each sample of a
// single channel: 96000 bytes at 48000 Hz give 96000 / (48000 * 2) = 1 second. Too short a file
// gives -1, which fails the lower bound in wavHoldsTheSpeech().
double wavSeconds(const QByteArray& wav)
{
    return wav.size() < 44 ? -1 : double(qFromLittleEndian<quint32>(wav.constData() + 40)) / (wavRate(wav) * 2);
}

} // namespace

// Runs the built program as a child process and compares what it prints and writes with what the
// library gives in this process.
class TestKanetokiSay : public QObject
{
    Q_OBJECT

private:
    // Supplies the expected readings and labels. It is set in initTestCase(), and QtTest runs no
    // test when that function fails, so the tests use it without a null check.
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
        // The lone comma in the middle has an empty reading, so an output that drops empty lines
        // cannot match.
        const QStringList texts {QStringLiteral("7時です"), QStringLiteral("、"), QStringLiteral("07:30     起きろ")};
        QTest::newRow("arguments") << (QStringList {QStringLiteral("--reading")} + texts) << QByteArray() << texts;
        // join() puts separators only between the texts, so the last line reaches the program
        // without a newline and must still be read.
        QTest::newRow("standard input") << QStringList {QStringLiteral("--reading")} << texts.join(u'\n').toUtf8()
                                        << texts;
        QTest::newRow("standard input, CR LF, no final newline")
            << QStringList {QStringLiteral("--reading")} << texts.join(QStringLiteral("\r\n")).toUtf8() << texts;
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
        // Without this, a library and a program that both return nothing would pass the comparison
        // above.
        QVERIFY(!expected.first().isEmpty());
        QVERIFY(expected.at(1).isEmpty()); // a lone comma reads as nothing, still one line
    }

    // The labels the library makes, each text's ended by an empty line (none for a lone comma).
    void labelsPerText()
    {
        const QStringList texts {QStringLiteral("7時です"), QStringLiteral("、"), QStringLiteral("雨ですか？")};
        const Run r = say(QStringList {QStringLiteral("--labels")} + texts, QByteArray());
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QString expected;
        for (const QString& t : texts) {
            for (const QString& label : makeLabels(m_reader->analyse(normalise(t))))
                expected += label + u'\n';
            // Added outside the inner loop, so a text without labels still gives its empty line.
            expected += u'\n';
        }
        QCOMPARE(r.out, expected);
        QVERIFY(r.out.startsWith(QStringLiteral("xx^xx-sil+sh=I/A:xx"))); // シチジ: its シ devoiced
        // The first newline ends the last label of 7時です, the second ends that text, and the third
        // is the comma's empty line. The next label starts with xx again, so no context crosses
        // from one text to the next.
        QVERIFY(r.out.contains(QStringLiteral("\n\n\nxx^xx-sil+a=m/")));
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
        QTest::newRow("hts") << QStringList {QStringLiteral("--voice"), QStringLiteral("hts")} << QString() << 48000
                             << QString();
        QTest::newRow("espeak") << QStringList {QStringLiteral("--voice"), QStringLiteral("espeak")} << QString()
                                << 22050 << QString();
        // No voice is asked for, so the natural one is the choice that fails; the rate of 22050,
        // the same as in the espeak row, shows which voice spoke instead.
        QTest::newRow("voice file missing") << QStringList() << QStringLiteral("/nonexistent/voice.htsvoice") << 22050
                                            << QStringLiteral("hts-voice-nitech-jp-atr503-m001");
    }

    void wavHoldsTheSpeech()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, voiceFile);
        QFETCH(int, rate);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString shortPath = dir.filePath(QStringLiteral("short.wav"));
        const QString longPath = dir.filePath(QStringLiteral("long.wav"));
        const QString fastPath = dir.filePath(QStringLiteral("fast.wav"));
        const Run a
            = say(options + QStringList {QStringLiteral("--wav"), shortPath, QStringLiteral("7時です")}, {}, voiceFile);
        QCOMPARE(a.exitCode, 0);
        const Run b = say(options
                              + QStringList {QStringLiteral("--wav"), longPath, QStringLiteral("7時です"),
                                             QStringLiteral("起きる時間です、おはようございます")},
                          {}, voiceFile);
        QCOMPARE(b.exitCode, 0);
        const Run c = say(options
                              + QStringList {QStringLiteral("--speed"), QStringLiteral("2"), QStringLiteral("--wav"),
                                             fastPath, QStringLiteral("7時です")},
                          {}, voiceFile);
        QCOMPARE(c.exitCode, 0);
        const QStringList lines = a.err.split(u'\n').filter(QStringLiteral("kanetoki-say:"));
        if (notice.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(a.err));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].contains(notice) && lines[0].contains(voiceFile), qPrintable(a.err));
        }

        const QByteArray shortWav = kanetoki::test::readBytes(shortPath);
        const QByteArray longWav = kanetoki::test::readBytes(longPath);
        const QByteArray fastWav = kanetoki::test::readBytes(fastPath);
        // The header must state the real size of the data. wavSeconds() relies on this below, as
        // it takes the size from the header and not from the file.
        QCOMPARE(shortWav.left(44), AudioOutWav::header(rate, quint32(shortWav.size() - 44)));
        QCOMPARE(longWav.left(44), AudioOutWav::header(rate, quint32(longWav.size() - 44)));
        QVERIFY2(wavSeconds(shortWav) > 0.4 && wavSeconds(shortWav) < 4,
                 qPrintable(QString::number(wavSeconds(shortWav))));
        // The long file starts with the same text as the short one, so it should pass twice that
        // length only when the second text is in it too.
        QVERIFY(wavSeconds(longWav) > wavSeconds(shortWav) * 2);
        QVERIFY2(wavSeconds(fastWav) < wavSeconds(longWav) * 0.75,
                 qPrintable(QStringLiteral("%1 %2").arg(wavSeconds(fastWav)).arg(wavSeconds(longWav))));
    }

    // A text with nothing to say still gives a file and success: a bare 44-byte header with a data
    // size of 0. Its rate is 22050, not the 48000 of the default voice.
    void wavOfNothingToSay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comma.wav"));
        const Run r = say({QStringLiteral("--wav"), path, QStringLiteral("、")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(kanetoki::test::readBytes(path), AudioOutWav::header(22050, 0));
    }

    void failuresExitNonZero_data()
    {
        // Exit code 1 means that the work failed, 2 that the command line was refused.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unwritable wav") << QStringList {QStringLiteral("--wav"),
                                                        QStringLiteral("/nonexistent/dir/x.wav"),
                                                        QStringLiteral("テスト")}
                                        << 1 << QStringLiteral("/nonexistent/dir/x.wav");
        // Never renamed over: a regular file in place of /dev/null broke every program on the machine.
        QTest::newRow("wav onto a device")
            << QStringList {QStringLiteral("--wav"), QStringLiteral("/dev/null"), QStringLiteral("テスト")} << 1
            << QStringLiteral("not a regular file");
        // Three texts, so a message printed once for each would break the count of one in the
        // test.
        QTest::newRow("no sound device") << QStringList {QStringLiteral("テスト"), QStringLiteral("二つ目"),
                                                         QStringLiteral("三つ目")}
                                         << 1 << QStringLiteral("sound");
        QTest::newRow("reading with wav")
            << QStringList {QStringLiteral("--reading"), QStringLiteral("--wav"), QStringLiteral("x.wav")} << 2
            << QStringLiteral("--wav");
        QTest::newRow("labels with reading")
            << QStringList {QStringLiteral("--labels"), QStringLiteral("--reading")} << 2 << QStringLiteral("--labels");
        QTest::newRow("wav without file") << QStringList {QStringLiteral("--wav")} << 2 << QStringLiteral("wav");
        QTest::newRow("unknown option") << QStringList {QStringLiteral("--loud")} << 2 << QStringLiteral("loud");
        QTest::newRow("unknown voice") << QStringList {QStringLiteral("--voice"), QStringLiteral("robot"),
                                                       QStringLiteral("テスト")}
                                       << 2 << QStringLiteral("robot");
        // wavHoldsTheSpeech() needs a speed of 2 to be accepted, so the limit lies from 2 up to
        // below 2.5.
        QTest::newRow("speed too high") << QStringList {QStringLiteral("--speed"), QStringLiteral("2.5"),
                                                        QStringLiteral("テスト")}
                                        << 2 << QStringLiteral("2.5");
        QTest::newRow("speed not a number")
            << QStringList {QStringLiteral("--speed"), QStringLiteral("fast"), QStringLiteral("テスト")} << 2
            << QStringLiteral("fast");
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
        const QStringList ours = r.err.split(u'\n').filter(QStringLiteral("kanetoki-say:"));
        QCOMPARE(ours.size(), 1);
        QVERIFY2(ours.first().contains(message), qPrintable(r.err));
    }

    void help()
    {
        const Run r = say({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("--reading")));
        QVERIFY(r.out.contains(QStringLiteral("--wav")));
        QVERIFY(r.out.contains(QStringLiteral("--voice")));
        QVERIFY(r.out.contains(QStringLiteral("--speed")));
    }
};

// Starts a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestKanetokiSay)
#include "tst_kanetokisay.moc"
