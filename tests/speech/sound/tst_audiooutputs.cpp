// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServerFixture.h"
#include "RecordedSound.h"
#include "SoundOutputs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace kanetoki::speech;
using namespace kanetoki::speech::soundtest;

namespace {

// kanetoki-say speaking through OUTPUT on the private server.
void startSay(QProcess& say, const QProcessEnvironment& pulse, const QByteArray& output, const QStringList& arguments)
{
    QProcessEnvironment env = pulse;
    env.insert(QStringLiteral("KANETOKI_AUDIO"), QString::fromLatin1(output));
    say.setProcessEnvironment(env);
    say.start(QStringLiteral(KANETOKI_SAY), arguments);
}

} // namespace

// What every sound output promises the speech queue (AudioOut.h), held against the libpulse and
// the Qt Multimedia output alike on a private PulseAudio server with a null sink, recorded through
// the sink's monitor: what an output is given is what gets played, whole, in order, once per text;
// finish returns once it has been heard; stop ends it for good and cut ends one text; and nothing
// is left connected between texts.
class TestAudioOutputs : public QObject, protected PulseServerFixture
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
        // The first stream of a process on the null sink is slow to be taken (its writes wait a
        // second or more), which a sound card does not show: one short silent text through each
        // output first, so the cases below see streams as the programs' later texts do.
        for (const QByteArray& output : {QByteArray("pulse"), QByteArray("qt")}) {
            const std::unique_ptr<AudioOut> out = makeOutput(output);
            QVERIFY(out->begin(rate).isEmpty());
            QVERIFY(play(*out, tone(0.1, 0)));
            QVERIFY(out->finish().isEmpty());
        }
    }

    void cleanupTestCase() { stopServer(); }

    // Two texts: each heard in full, the first before the second, never mixed; and nothing holds
    // the server between texts.
    void textsPlayWholeAndInOrder_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void textsPlayWholeAndInOrder()
    {
        QFETCH(QByteArray, output);
        QProcess rec;
        startRecording(rec);
        {
            const std::unique_ptr<AudioOut> out = makeOutput(output);
            QVERIFY(out->begin(rate).isEmpty());
            QVERIFY(play(*out, tone(0.6, 5000)));
            QVERIFY(out->finish().isEmpty());
            QVERIFY(!ourStreamOpen());
            QVERIFY(out->begin(rate).isEmpty());
            QVERIFY(play(*out, tone(0.35, 15000)));
            QVERIFY(out->finish().isEmpty());
            QVERIFY(!ourStreamOpen());
        }
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 2, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[0].seconds - 0.6) < 0.06 && runs[0].peak < 10000, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[1].seconds - 0.35) < 0.06 && runs[1].peak > 10000, qPrintable(describe(runs)));
    }

    // finish waits for the sound to be heard, not merely handed over: the next thing after it (the
    // next text, or the program's exit) cannot cut its end.
    void finishWaitsUntilHeard_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void finishWaitsUntilHeard()
    {
        QFETCH(QByteArray, output);
        const std::unique_ptr<AudioOut> out = makeOutput(output);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(out->begin(rate).isEmpty());
        QVERIFY(play(*out, tone(0.5, 5000)));
        QVERIFY(out->finish().isEmpty());
        QVERIFY2(timer.elapsed() >= 480, qPrintable(QString::number(timer.elapsed())));
    }

    // Sixty short texts straight after one another, as sixty alarms in one minute give: each played
    // once, in order, none lost, while each new stream is opened as the server may still be
    // answering for the one just closed. With an output for each text, each output goes while the
    // server may still call back about its last stream.
    void shortTextsBackToBack_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("outputPerText");
        for (const bool perText : {false, true}) {
            const char* how = perText ? ", an output for each text" : ", one output";
            QTest::addRow("libpulse%s", how) << QByteArray("pulse") << perText;
            QTest::addRow("Qt Multimedia%s", how) << QByteArray("qt") << perText;
        }
    }

    void shortTextsBackToBack()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, outputPerText);
        QProcess rec;
        startRecording(rec);
        constexpr int texts = 60;
        {
            std::unique_ptr<AudioOut> out = makeOutput(output);
            for (int i = 0; i < texts; ++i) {
                if (outputPerText && i > 0)
                    out = makeOutput(output);
                QVERIFY(out->begin(rate).isEmpty());
                QVERIFY(play(*out, tone(0.1, i % 2 ? 15000 : 5000)));
                QVERIFY(out->finish().isEmpty());
            }
        }
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(int(runs.size()) == texts, qPrintable(describe(runs)));
        for (int i = 0; i < texts; ++i)
            QVERIFY2((runs[std::size_t(i)].peak > 10000) == bool(i % 2), qPrintable(QString::number(i)));
    }

    // A stop from another thread while a long text is being played cuts the sound and returns the
    // worker (in write or in finish) soon; the output stays stopped for later texts, as the queue's
    // shutdown needs. libpulse returns between two short steps; the Qt sink's thread is waited for.
    void stopCutsAtOnce_data()
    {
        addOutputColumn();
        QTest::addColumn<int>("returnMs");
        QTest::newRow("libpulse") << QByteArray("pulse") << 150;
        QTest::newRow("Qt Multimedia") << QByteArray("qt") << 2000;
    }

    void stopCutsAtOnce()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, returnMs);
        QProcess rec;
        startRecording(rec);
        const std::unique_ptr<AudioOut> out = makeOutput(output);
        const std::vector<qint16> samples = tone(4.0, 15000);
        QString finished = QStringLiteral("not yet");
        std::atomic<qint64> returnedAt = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] {
            if (!out->begin(rate).isEmpty())
                return;
            play(*out, samples);
            finished = out->finish();
            returnedAt = clock.elapsed();
        });
        QThread::msleep(600);
        const qint64 stoppedAt = clock.elapsed();
        out->stop();
        worker.join();
        QCOMPARE(finished, QString());
        QVERIFY2(returnedAt - stoppedAt < returnMs, qPrintable(QString::number(returnedAt - stoppedAt)));
        QVERIFY(!ourStreamOpen());

        QCOMPARE(out->begin(rate), QString());
        QVERIFY(!out->write(PcmChunk(samples).first(100)));
        QCOMPARE(out->finish(), QString());

        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 1 && runs[0].seconds > 0.2 && runs[0].seconds < 1.0, qPrintable(describe(runs)));
    }

    // A cut from another thread while a long text is being played (the next minute came, the screen
    // was dismissed) ends that text, and the next text plays in full on the same output. The libpulse
    // output drops what is left at once; the Qt output cannot cut, so what it was handed plays out.
    void cutEndsOneTextOnly_data()
    {
        addOutputColumn();
        QTest::addColumn<bool>("cuts");
        QTest::newRow("libpulse") << QByteArray("pulse") << true;
        QTest::newRow("Qt Multimedia") << QByteArray("qt") << false;
    }

    void cutEndsOneTextOnly()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, cuts);
        QProcess rec;
        startRecording(rec);
        const std::unique_ptr<AudioOut> out = makeOutput(output);
        QString finished = QStringLiteral("not yet");
        std::thread worker([&] {
            if (!out->begin(rate).isEmpty())
                return;
            play(*out, tone(3.0, 5000));
            finished = out->finish();
        });
        QThread::msleep(600);
        out->cut();
        worker.join();
        QCOMPARE(finished, QString());

        QVERIFY(out->begin(rate).isEmpty());
        QVERIFY(play(*out, tone(0.35, 15000)));
        QVERIFY(out->finish().isEmpty());

        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 2, qPrintable(describe(runs)));
        if (cuts)
            QVERIFY2(runs[0].seconds > 0.2 && runs[0].seconds < 1.0, qPrintable(describe(runs)));
        else
            QVERIFY2(std::abs(runs[0].seconds - 3.0) < 0.06, qPrintable(describe(runs)));
        QVERIFY2(runs[0].peak < 10000, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[1].seconds - 0.35) < 0.06 && runs[1].peak > 10000, qPrintable(describe(runs)));
    }

    // Programs that speak and quit, many at once, as kanetoki-say in a script or several users'
    // alarms at the same minute: every one ends normally, none is killed by a late callback from
    // the sound server.
    void speakingProgramsEndNormally_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void speakingProgramsEndNormally()
    {
        QFETCH(QByteArray, output);
        constexpr int parallel = 8;
        constexpr int rounds = 4;
        QStringList failures;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> programs;
            for (int i = 0; i < parallel; ++i) {
                auto p = std::make_unique<QProcess>();
                startSay(*p, pulseEnvironment(), output, {QStringLiteral("７時です")});
                programs.push_back(std::move(p));
            }
            for (auto& p : programs) {
                if (!p->waitForFinished(60000)) {
                    p->kill();
                    p->waitForFinished(5000);
                    failures << QStringLiteral("hung");
                } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                    failures << QStringLiteral("%1 %2: %3")
                                    .arg(p->exitStatus() == QProcess::CrashExit ? QStringLiteral("killed, signal")
                                                                                : QStringLiteral("exit code"))
                                    .arg(p->exitCode())
                                    .arg(QString::fromLocal8Bit(p->readAllStandardError()).trimmed());
                }
            }
        }
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 runs: ").arg(failures.size()).arg(parallel * rounds)
                            + failures.join(QStringLiteral("; "))));
    }

    // A sound server that goes away and comes back under a program that keeps running (the alarm
    // program, here kanetoki-say reading texts from its input): the text meanwhile fails, and once
    // the server is back, texts are heard again. Last of all, since the server is restarted: the Qt
    // sink of this process keeps its first connection and would not be heard on the new server.
    void recoversWhenTheServerComesBack_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void recoversWhenTheServerComesBack()
    {
        QFETCH(QByteArray, output);
        QProcess say;
        startSay(say, pulseEnvironment(), output, {});
        QVERIFY(say.waitForStarted(10000));
        say.write("７時です\n");
        QTest::qWait(3000);
        stopServer();
        say.write("８時です\n");
        QTest::qWait(1500);
        startServer();

        QProcess rec;
        startRecording(rec);
        // The Qt sound library reconnects to a server on its own, after a few seconds.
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
        QVERIFY2(heard, qPrintable(QStringLiteral("nothing heard after the server came back; ") + errors));
        QCOMPARE(say.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestAudioOutputs)
#include "tst_audiooutputs.moc"
