#include "AudioOutDevice.h"
#include "AudioOutPulse.h"
#include "AudioOutSystem.h"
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
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace kanetoki::speech;
using namespace kanetoki::speech::soundtest;
using namespace Qt::StringLiterals;

namespace {

QString describe(const std::vector<Run>& runs)
{
    QString seen;
    for (const Run& r : runs)
        seen += u"%1 s at %2; "_s.arg(r.seconds).arg(r.peak);
    return seen;
}

} // namespace

// The libpulse-simple stage against a private PulseAudio server with a null sink, recorded through
// the sink's monitor: what it is given is what gets played, whole, in order, once per text, and on
// whichever server is running when the text comes.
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

    // Two texts: each heard in full, the first before the second, never mixed; and nothing is left
    // connected to the server between texts.
    void textsPlayWholeAndInOrder()
    {
        QProcess rec;
        startRecording(rec);
        {
            AudioOutPulse out;
            QVERIFY(out.begin(rate).isEmpty());
            QVERIFY(play(out, tone(0.6, 5000)));
            QVERIFY(out.finish().isEmpty());
            QVERIFY(!ourStreamOpen());
            QVERIFY(out.begin(rate).isEmpty());
            QVERIFY(play(out, tone(0.35, 15000)));
            QVERIFY(out.finish().isEmpty());
            QVERIFY(!ourStreamOpen());
        }
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 2, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[0].seconds - 0.6) < 0.06 && runs[0].peak < 10000, qPrintable(describe(runs)));
        QVERIFY2(std::abs(runs[1].seconds - 0.35) < 0.06 && runs[1].peak > 10000, qPrintable(describe(runs)));
    }

    // finish waits for the sound to be heard, not merely handed over: the next thing after it (the
    // next text, or the program's exit) cannot cut its end.
    void finishWaitsUntilHeard()
    {
        AudioOutPulse out;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(out.begin(rate).isEmpty());
        QVERIFY(play(out, tone(0.5, 5000)));
        QVERIFY(out.finish().isEmpty());
        QVERIFY2(timer.elapsed() >= 480, qPrintable(QString::number(timer.elapsed())));
    }

    // A stop from another thread while a long text is being played cuts the sound and returns the
    // worker at once; the stage stays stopped for later texts, as the queue's shutdown needs.
    void stopCutsAtOnce()
    {
        QProcess rec;
        startRecording(rec);
        AudioOutPulse out;
        const std::vector<qint16> samples = tone(4.0, 15000);
        bool played = true;
        QString finished = u"not yet"_s;
        std::atomic<qint64> returnedAt = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] {
            if (!out.begin(rate).isEmpty())
                return;
            played = play(out, samples);
            finished = out.finish();
            returnedAt = clock.elapsed();
        });
        QThread::msleep(600);
        const qint64 stoppedAt = clock.elapsed();
        out.stop();
        worker.join();
        QVERIFY(!played);
        QCOMPARE(finished, QString());
        QVERIFY2(returnedAt - stoppedAt < 150, qPrintable(QString::number(returnedAt - stoppedAt)));
        QVERIFY(!ourStreamOpen());

        QCOMPARE(out.begin(rate), QString());
        QVERIFY(!out.write(PcmChunk(samples).first(100)));
        QCOMPARE(out.finish(), QString());

        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(runs.size() == 1 && runs[0].seconds < 1.0, qPrintable(describe(runs)));
    }

    // Sixty short texts straight after one another, as sixty alarms in one minute give: each played
    // once, in order, none lost.
    void manyShortTextsBackToBack()
    {
        QProcess rec;
        startRecording(rec);
        constexpr int texts = 60;
        {
            AudioOutPulse out;
            for (int i = 0; i < texts; ++i) {
                QVERIFY(out.begin(rate).isEmpty());
                QVERIFY(play(out, tone(0.1, i % 2 ? 15000 : 5000)));
                QVERIFY(out.finish().isEmpty());
            }
        }
        const std::vector<Run> runs = stopRecording(rec);
        QVERIFY2(int(runs.size()) == texts, qPrintable(describe(runs)));
        for (int i = 0; i < texts; ++i)
            QVERIFY2((runs[std::size_t(i)].peak > 10000) == bool(i % 2), qPrintable(QString::number(i)));
    }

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
        QVERIFY2(error.startsWith(u"no sound output device: "_s), qPrintable(error));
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
        QVERIFY2(error.startsWith(u"sound output failed: "_s), qPrintable(error));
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
        if (value.isNull())
            qunsetenv("KANETOKI_AUDIO");
        else
            qputenv("KANETOKI_AUDIO", value);
        const std::unique_ptr<AudioOut> out = makeSystemAudioOut();
        qunsetenv("KANETOKI_AUDIO");
        QCOMPARE(dynamic_cast<AudioOutDevice*>(out.get()) != nullptr, qt);
        QCOMPARE(dynamic_cast<AudioOutPulse*>(out.get()) != nullptr, !qt);
    }
};

QTEST_GUILESS_MAIN(TestAudioPulse)
#include "tst_audiopulse.moc"
