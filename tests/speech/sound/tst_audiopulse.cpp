// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutDevice.h"
#include "AudioOutPulse.h"
#include "AudioOutSystem.h"
#include "PulseServerFixture.h"
#include "RecordedSound.h"
#include "TestSupport.h"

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
#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

using namespace kanetoki::speech;
using namespace kanetoki::speech::soundtest;

// The libpulse-simple stage against a private PulseAudio server with a null sink, recorded through
// the sink's monitor: each text is played on whichever server is running when it comes, and a
// server that dies is reported. What both outputs promise is in tst_audiooutputs.
class TestAudioPulse : public QObject, protected PulseServerFixture
{
    Q_OBJECT

private:
    std::vector<Run> stopRecording(QProcess& rec) { return loudRuns(stopRecordingBytes(rec)); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString missing = missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        setUpServer();
    }

    void cleanupTestCase() { stopServer(); }

    // The sound server dies between two texts and a new one comes up on the same socket, as after a
    // crash or a user's restart: the next text is played on the new server; while there is none,
    // begin says so.
    void newServerUsedByNextText()
    {
        AudioOutPulse out;
        QVERIFY(out.begin(rate).isEmpty());
        QVERIFY(play(out, tone(0.2, 5000)));
        QVERIFY(out.finish().isEmpty());

        stopServer(true);
        const QString error = out.begin(rate);
        QVERIFY2(error.startsWith(QStringLiteral("no sound output device: ")), qPrintable(error));
        QVERIFY(!out.write(PcmChunk(tone(0.1, 5000))));
        QCOMPARE(out.finish(), error);

        startServer();
        QProcess rec;
        startRecording(rec);
        QVERIFY(out.begin(rate).isEmpty());
        QVERIFY(play(out, tone(0.4, 15000)));
        QVERIFY(out.finish().isEmpty());
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 1, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[0].seconds - 0.4) < 0.06 && runs[0].peak > 10000, qPrintable(describe(runs)));
    }

    // The server dies in the middle of a text: the text ends with a message instead of hanging.
    void serverDiesWhilePlaying()
    {
        AudioOutPulse out;
        QVERIFY(out.begin(rate).isEmpty());
        QVERIFY(play(out, tone(0.3, 5000)));
        stopServer(true);
        const std::vector<qint16> rest = tone(0.5, 5000);
        play(out, rest);
        const QString error = out.finish();
        startServer();
        QVERIFY2(error.startsWith(QStringLiteral("sound output failed: ")), qPrintable(error));
    }

    // The server stops answering (SIGSTOP), while a text plays or before one begins: the call
    // gives up within seconds with the same message, later texts give up at once while it is still
    // stopped, and once it answers again (SIGCONT) a text is played in full.
    void frozenServer_data()
    {
        QTest::addColumn<bool>("whilePlaying");
        QTest::newRow("while a text plays") << true;
        QTest::newRow("before a text begins") << false;
    }

    void frozenServer()
    {
        QFETCH(bool, whilePlaying);
        const qint64 pid = m_server.processId();
        QVERIFY(pid > 0);
        AudioOutPulse out;
        QString error;
        QElapsedTimer timer;
        if (whilePlaying) {
            QVERIFY(out.begin(rate).isEmpty());
            QVERIFY(play(out, tone(0.2, 5000)));
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            timer.start();
            play(out, tone(1.0, 5000));
            error = out.finish();
        } else {
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            timer.start();
            error = out.begin(rate);
            QVERIFY(!out.write(PcmChunk(tone(0.1, 5000))));
            QCOMPARE(out.finish(), error);
        }
        const qint64 gaveUpAfter = timer.elapsed();
        QVERIFY2(error.startsWith(QStringLiteral("the sound server does not answer")), qPrintable(error));
        QVERIFY2(gaveUpAfter < 8000, "a hang guard, not a speed figure");

        timer.restart();
        QCOMPARE(out.begin(rate), error);
        QVERIFY2(timer.elapsed() < 1000, "while it is stopped, no text waits for it again");

        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QProcess rec;
        startRecording(rec);
        // The given-up call comes back soon after the server does.
        QTRY_VERIFY_WITH_TIMEOUT(out.begin(rate).isEmpty(), 10000);
        QVERIFY(play(out, tone(0.4, 15000)));
        QVERIFY(out.finish().isEmpty());
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(!runs.empty() && std::abs(runs.back().seconds - 0.4) < 0.06, qPrintable(describe(runs)));
    }

    // KANETOKI_AUDIO=qt picks the Qt Multimedia stage; anything else the libpulse one.
    void systemOutputChosenByEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("qt");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("qt") << QByteArray("qt") << true;
        QTest::newRow("pulse") << QByteArray("pulse") << false;
    }

    void systemOutputChosenByEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, qt);
        std::unique_ptr<AudioOut> out;
        {
            const kanetoki::test::EnvVar audio("KANETOKI_AUDIO",
                                               value.isNull() ? std::nullopt : std::optional<QByteArray>(value));
            out = makeSystemAudioOut();
        }
        QCOMPARE(dynamic_cast<AudioOutDevice*>(out.get()) != nullptr, qt);
        QCOMPARE(dynamic_cast<AudioOutPulse*>(out.get()) != nullptr, !qt);
    }
};

QTEST_GUILESS_MAIN(TestAudioPulse)
#include "tst_audiopulse.moc"
