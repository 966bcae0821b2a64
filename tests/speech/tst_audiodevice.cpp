#include "AudioOutDevice.h"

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

#include <cmath>
#include <future>

using namespace kanetoki::speech;
using namespace Qt::StringLiterals;

namespace {

constexpr int rate = 22050;

std::vector<qint16> tone(double seconds, int amplitude)
{
    std::vector<qint16> v(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = qint16(amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    return v;
}

// Hands the sound over in pieces, as the synthesiser does.
bool play(AudioOut& out, const std::vector<qint16>& samples)
{
    const std::size_t piece = rate * 40 / 1000;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        if (!out.write(PcmChunk(samples).subspan(at, std::min(piece, samples.size() - at))))
            return false;
    }
    return true;
}

struct Run
{
    double seconds;
    int peak;
};

// Sounding stretches of a recording, split wherever silence comes or the level changes between
// soft (under 10000) and loud.
std::vector<Run> loudRuns(const QByteArray& raw)
{
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const std::size_t n = std::size_t(raw.size()) / 2;
    const std::size_t window = rate / 100;
    std::vector<Run> runs;
    int level = 0; // 0 quiet, 1 soft, 2 loud
    for (std::size_t at = 0; at + window <= n; at += window) {
        int peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        const int bucket = peak < 1500 ? 0 : peak < 10000 ? 1 : 2;
        if (bucket == 0) {
            level = 0;
            continue;
        }
        if (bucket != level || runs.empty())
            runs.push_back({0, 0});
        level = bucket;
        runs.back().seconds += double(window) / rate;
        runs.back().peak = std::max(runs.back().peak, peak);
    }
    // Resampling smears a few milliseconds at the edges into runs of their own; drop those.
    std::erase_if(runs, [](const Run& r) { return r.seconds < 0.03; });
    return runs;
}

} // namespace

// The sound device stage against a private PulseAudio server with a null sink, recorded through the
// sink's monitor: what the device is given is what gets played, whole and in order.
class TestAudioDevice : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_keepAlive;
    QString m_socket;

    QProcessEnvironment pulseEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_dir.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + m_socket);
        return env;
    }

    // Starts recording the null sink; the caller stops it with stopRecording.
    void startRecording(QProcess& rec)
    {
        rec.setProcessEnvironment(pulseEnvironment());
        QFile::remove(recordingPath());
        rec.setStandardOutputFile(recordingPath());
        rec.start(u"parec"_s,
                  {u"-d"_s, u"kanetoki_test.monitor"_s, u"--format=s16le"_s, u"--rate=22050"_s, u"--channels=1"_s,
                   u"--latency-msec=10"_s});
        QVERIFY(rec.waitForStarted(5000));
        QThread::msleep(300);
    }

    QByteArray stopRecording(QProcess& rec)
    {
        QThread::msleep(300);
        rec.terminate();
        rec.waitForFinished(5000);
        QFile file(recordingPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QString recordingPath() const { return m_dir.filePath(u"recording.raw"_s); }

    // Whether a stream of this process is connected to the server.
    bool ourStreamOpen()
    {
        QProcess pactl;
        pactl.setProcessEnvironment(pulseEnvironment());
        pactl.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
        pactl.waitForFinished(5000);
        const QString inputs = QString::fromUtf8(pactl.readAllStandardOutput());
        return inputs.contains(u"application.process.id = \"%1\""_s.arg(QCoreApplication::applicationPid()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"pulseaudio", "parec", "pacat", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(u"%1 is not installed (Debian packages pulseaudio, pulseaudio-utils)"_s.arg(
                    QString::fromLatin1(tool))));
        }
        QVERIFY(m_dir.isValid());
        m_socket = m_dir.filePath(u"native"_s);
        m_server.setProcessEnvironment(pulseEnvironment());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(u"pulseaudio"_s,
                       {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--disable-shm=yes"_s,
                        u"--use-pid-file=no"_s, u"--system=no"_s, u"--log-level=error"_s,
                        u"--load=module-native-protocol-unix socket=%1 auth-anonymous=1"_s.arg(m_socket),
                        u"--load=module-null-sink sink_name=kanetoki_test"_s});
        QVERIFY(m_server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_socket), 10000);
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());

        // A null sink left idle wakes up lazily, so a new stream may wait a second or more before it
        // is consumed; a silent low-latency stream keeps it running, as a sound card would be.
        m_keepAlive.setProcessEnvironment(pulseEnvironment());
        m_keepAlive.start(u"pacat"_s,
                          {u"--playback"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=22050"_s, u"--channels=1"_s,
                           u"--latency-msec=10"_s, u"/dev/zero"_s});
        QVERIFY(m_keepAlive.waitForStarted(5000));
        QThread::msleep(300);
    }

    void cleanupTestCase()
    {
        m_keepAlive.kill();
        m_keepAlive.waitForFinished(5000);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }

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
        const std::vector<Run> runs = loudRuns(stopRecording(rec));
        QString seen;
        for (const Run& r : runs)
            seen += u"%1 s at %2; "_s.arg(r.seconds).arg(r.peak);
        QVERIFY2(runs.size() == 2, qPrintable(seen));
        QVERIFY2(std::abs(runs[0].seconds - 0.6) < 0.06 && runs[0].peak < 10000, qPrintable(seen));
        QVERIFY2(std::abs(runs[1].seconds - 0.35) < 0.06 && runs[1].peak > 10000, qPrintable(seen));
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
        const QByteArray recording = stopRecording(rec);
        const std::vector<Run> runs = loudRuns(recording);
        double heard = 0;
        for (const Run& r : runs)
            heard += r.seconds;
        QVERIFY2(heard > 0.2 && heard < 2.0, qPrintable(QString::number(heard)));
        QVERIFY(!ourStreamOpen());
    }
};

QTEST_GUILESS_MAIN(TestAudioDevice)
#include "tst_audiodevice.moc"
