#include "AudioOutDevice.h"
#include "PulseServerFixture.h"
#include "RecordedSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>

using namespace kanetoki::speech;
using namespace kanetoki::speech::soundtest;
using namespace Qt::StringLiterals;

// The sound device stage against a private PulseAudio server with a null sink, recorded through the
// sink's monitor: what the device is given is what gets played, whole and in order.
class TestAudioDevice : public QObject, protected PulseServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        setUpServer();
    }

    void cleanupTestCase() { stopServer(); }

    // Two texts: each heard in full, the first before the second, never mixed.
    void textsPlayWholeAndInOrder()
    {
        QProcess rec;
        startRecording(rec);
        {
            AudioOutDevice device;
            QVERIFY(device.begin(rate).isEmpty());
            QVERIFY(play(device, tone(0.6, 5000)));
            QVERIFY(device.finish().isEmpty());
            QVERIFY(device.begin(rate).isEmpty());
            QVERIFY(play(device, tone(0.35, 15000)));
            QVERIFY(device.finish().isEmpty());
            // Nothing holds the device between texts.
            QVERIFY(!ourStreamOpen());
        }
        const std::vector<Run> runs = loudRuns(stopRecordingBytes(rec));
        QString seen;
        for (const Run& r : runs)
            seen += u"%1 s at %2; "_s.arg(r.seconds).arg(r.peak);
        QVERIFY2(runs.size() == 2, qPrintable(seen));
        QVERIFY2(std::abs(runs[0].seconds - 0.6) < 0.06 && runs[0].peak < 10000, qPrintable(seen));
        QVERIFY2(std::abs(runs[1].seconds - 0.35) < 0.06 && runs[1].peak > 10000, qPrintable(seen));
    }

    // Many short texts straight after one another, as sixty alarms of one minute give: each new
    // stream is opened while the server may still be answering for the one just closed. With a
    // device for each text, each device goes while the server may still call back about its last
    // stream.
    void shortTextsBackToBack_data()
    {
        QTest::addColumn<bool>("devicePerText");
        QTest::newRow("one device") << false;
        QTest::newRow("a device for each text") << true;
    }

    void shortTextsBackToBack()
    {
        QFETCH(bool, devicePerText);
        QProcess rec;
        startRecording(rec);
        constexpr int texts = 30;
        {
            auto device = std::make_unique<AudioOutDevice>();
            for (int i = 0; i < texts; ++i) {
                if (devicePerText && i > 0)
                    device = std::make_unique<AudioOutDevice>();
                QVERIFY(device->begin(rate).isEmpty());
                QVERIFY(play(*device, tone(0.12, i % 2 ? 15000 : 5000)));
                QVERIFY(device->finish().isEmpty());
            }
        }
        const std::vector<Run> runs = loudRuns(stopRecordingBytes(rec));
        QCOMPARE(int(runs.size()), texts);
        for (int i = 0; i < texts; ++i)
            QVERIFY2((runs[std::size_t(i)].peak > 10000) == bool(i % 2), qPrintable(QString::number(i)));
    }

    // Programs that speak and quit, many at once, as kanetoki-say in a script or several users'
    // alarms at the same minute: every one ends normally, none is killed by a late callback from
    // the sound server.
    void speakingProgramsEndNormally()
    {
        constexpr int parallel = 8;
        constexpr int rounds = 4;
        const QProcessEnvironment env = pulseEnvironment();
        QStringList failures;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> programs;
            for (int i = 0; i < parallel; ++i) {
                auto p = std::make_unique<QProcess>();
                p->setProcessEnvironment(env);
                p->start(QStringLiteral(KANETOKI_SAY), {u"７時です"_s});
                programs.push_back(std::move(p));
            }
            for (auto& p : programs) {
                if (!p->waitForFinished(60000)) {
                    p->kill();
                    p->waitForFinished(5000);
                    failures << u"hung"_s;
                } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                    failures << u"%1 %2: %3"_s
                                    .arg(p->exitStatus() == QProcess::CrashExit ? u"killed, signal"_s : u"exit code"_s)
                                    .arg(p->exitCode())
                                    .arg(QString::fromLocal8Bit(p->readAllStandardError()).trimmed());
                }
            }
        }
        QVERIFY2(failures.isEmpty(),
                 qPrintable(u"%1 of %2 runs: "_s.arg(failures.size()).arg(parallel * rounds) + failures.join(u"; "_s)));
    }

    // stop() cuts a long text and wakes the waiting finish().
    void stopCutsAtOnce()
    {
        QProcess rec;
        startRecording(rec);
        QElapsedTimer timer;
        {
            AudioOutDevice device;
            QVERIFY(device.begin(rate).isEmpty());
            QVERIFY(play(device, tone(6.0, 8000)));
            auto finished = std::async(std::launch::async, [&device] { return device.finish(); });
            QThread::msleep(500);
            timer.start();
            device.stop();
            QVERIFY2(finished.wait_for(std::chrono::seconds(2)) == std::future_status::ready, "finish hung");
            QVERIFY(finished.get().isEmpty());
            QVERIFY(!device.write(PcmChunk(tone(0.1, 1000))));
        }
        QVERIFY2(timer.elapsed() < 2000, "stop hung"); // a hang guard only
        const QByteArray recording = stopRecordingBytes(rec);
        const std::vector<Run> runs = loudRuns(recording);
        double heard = 0;
        for (const Run& r : runs)
            heard += r.seconds;
        QVERIFY2(heard > 0.2 && heard < 2.0, qPrintable(QString::number(heard)));
        QVERIFY(!ourStreamOpen());
    }

    // A sound server that goes away and comes back under a program that keeps running (the alarm
    // program, here kanetoki-say reading texts from its input): the text meanwhile fails, and once the
    // server is back, texts are heard again. Last of all: this process's own connection to the
    // server belongs to the thread of the first device, gone by now, and is not made again.
    void recoversWhenTheServerComesBack()
    {
        QProcess say;
        say.setProcessEnvironment(pulseEnvironment());
        say.start(QStringLiteral(KANETOKI_SAY), {});
        QVERIFY(say.waitForStarted(10000));
        say.write("７時です\n");
        QTest::qWait(3000);
        stopServer();
        say.write("８時です\n");
        QTest::qWait(1500);
        startServer();

        QProcess rec;
        startRecording(rec);
        // The sound library reconnects to a server on its own, after a few seconds.
        QElapsedTimer since;
        since.start();
        bool heard = false;
        while (!heard && since.elapsed() < 20000) {
            say.write("９時です\n");
            QTest::qWait(2500);
            QFile file(recordingPath());
            file.open(QIODevice::ReadOnly);
            const std::vector<Run> runs = loudRuns(file.readAll());
            heard = std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.seconds > 0.1; });
        }
        stopRecordingBytes(rec);
        say.closeWriteChannel();
        QVERIFY(say.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(say.readAllStandardError());
        QVERIFY2(heard, qPrintable(u"nothing heard after the server came back; "_s + errors));
        QCOMPARE(say.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestAudioDevice)
#include "tst_audiodevice.moc"
