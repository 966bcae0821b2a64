// Figures for the speaking side: how soon the first sound of a text reaches the audio stage, how
// much faster than real time the engine synthesises, how much memory the engine adds, and (when a
// sound server is reachable) the same latency to the sound output, through each of its two stages,
// and the CPU used while idle.

#include "AudioOutDevice.h"
#include "AudioOutPulse.h"
#include "SpeechQueue.h"
#include "Synthesiser.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace kanetoki::speech;
using Clock = std::chrono::steady_clock;

namespace {

// Twenty characters, an alarm message of everyday length.
const QString alarmText = QStringLiteral("七時半です、会議の資料を持って出かけよう");

long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = std::size_t(std::min<double>(double(v.size() - 1), p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

void printLatency(const char* what, const std::vector<double>& v)
{
    std::printf("%-48s p50 %6.1f ms  p95 %6.1f ms  max %6.1f ms  (%zu texts, target p95 <= 150 ms)\n", what,
                percentile(v, 50), percentile(v, 95), percentile(v, 100), v.size());
}

// Records when the first samples of each text arrive; plays nothing.
class NullAudio : public AudioOut
{
public:
    QString begin(int) override
    {
        std::lock_guard lock(mutex);
        first = Clock::now();
        return {};
    }
    bool write(PcmChunk samples) override
    {
        samplesWritten += samples.size();
        return true;
    }
    QString finish() override { return {}; }
    void stop() override { }

    std::mutex mutex;
    Clock::time_point first;
    std::size_t samplesWritten = 0;
};

// Lends an audio stage to a queue while the bench keeps it.
class Lent : public AudioOut
{
public:
    explicit Lent(AudioOut& a)
        : m_a(a)
    { }
    QString begin(int rate) override { return m_a.begin(rate); }
    bool write(PcmChunk s) override { return m_a.write(s); }
    QString finish() override { return m_a.finish(); }
    void stop() override { m_a.stop(); }

private:
    AudioOut& m_a;
};

SpeechQueue::StagesFactory stagesWith(AudioOut& audio)
{
    return [&audio]() -> std::variant<SpeechQueue::Stages, QString> {
        auto engine = SpeechEngine::openJapanese();
        if (auto* error = std::get_if<QString>(&engine))
            return *error;
        return SpeechQueue::Stages {std::move(std::get<std::unique_ptr<SpeechEngine>>(engine)),
                                    std::make_unique<Lent>(audio)};
    };
}

void reportTo(const QString& m)
{
    std::fprintf(stderr, "bench_speech: %s\n", m.toLocal8Bit().constData());
}

// Latency to the first samples a sound output takes, the memory the stage adds and the CPU it uses
// once the text is spoken.
void benchDevice(const char* name, AudioOut& out, const std::function<Clock::time_point()>& firstTaken)
{
    const long rssBefore = rssKiB();
    const QString probe = out.begin(22050);
    if (!probe.isEmpty()) {
        std::printf("sound device (%s): skipped: %s\n", name, probe.toLocal8Bit().constData());
        return;
    }
    out.finish();
    std::printf("%-48s %6.1f MB\n",
                qPrintable(QStringLiteral("sound stage memory added (%1)").arg(QLatin1String(name))),
                double(rssKiB() - rssBefore) / 1024.0);

    SpeechQueue queue(stagesWith(out), reportTo);
    queue.enqueue(QStringLiteral("、"));
    queue.waitUntilIdle();
    std::vector<double> latencies;
    for (int i = 0; i < 8; ++i) {
        const Clock::time_point start = Clock::now();
        queue.enqueue(alarmText);
        queue.waitUntilIdle();
        latencies.push_back(ms(firstTaken() - start));
    }
    printLatency(qPrintable(QStringLiteral("SpeakText -> first samples taken (%1)").arg(QLatin1String(name))),
                 latencies);

    const double cpuBefore = cpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("%-48s %6.1f ms of CPU in 2 s\n",
                qPrintable(QStringLiteral("idle after speaking (%1)").arg(QLatin1String(name))), cpuMs() - cpuBefore);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("text: %s (%lld characters)\n", alarmText.toUtf8().constData(), qlonglong(alarmText.size()));

    // Memory first, while nothing else is loaded: the dictionary, the voice and one spoken text.
    NullAudio null;
    const long rssBefore = rssKiB();
    {
        SpeechQueue queue(stagesWith(null), reportTo);
        const Clock::time_point loadStart = Clock::now();
        queue.enqueue(alarmText);
        queue.waitUntilIdle();
        const long rssAfter = rssKiB();
        {
            std::lock_guard lock(null.mutex);
            std::printf("%-48s %6.1f ms  (on the worker; the warm-up text pays it)\n",
                        "first text, engine loading included", ms(null.first - loadStart));
        }
        std::printf("%-48s %6.1f MB  (%.1f -> %.1f MB; target <= 40 MB)\n", "engine resident memory added",
                    double(rssAfter - rssBefore) / 1024.0, double(rssBefore) / 1024.0, double(rssAfter) / 1024.0);
        if (queue.problemCount() > 0)
            return 1;

        // SpeakText -> first samples handed to the audio stage, engine already warm.
        std::vector<double> latencies;
        for (int i = 0; i < 60; ++i) {
            const Clock::time_point start = Clock::now();
            queue.enqueue(alarmText);
            queue.waitUntilIdle();
            std::lock_guard lock(null.mutex);
            latencies.push_back(ms(null.first - start));
        }
        printLatency("SpeakText -> first samples to audio stage", latencies);
    }

    // Synthesis speed: the Japanese engine on its own (reading + espeak-ng), and espeak-ng alone.
    {
        auto engineOpened = SpeechEngine::openJapanese();
        auto& engine = *std::get<std::unique_ptr<SpeechEngine>>(engineOpened);
        QString longText;
        for (int i = 0; i < 10; ++i)
            longText += alarmText + QStringLiteral("。");
        std::size_t samples = 0;
        const Clock::time_point start = Clock::now();
        const QString reading = engine.reading(longText);
        const Clock::time_point readDone = Clock::now();
        engine.synthesise(longText, [&samples](PcmChunk c) {
            samples += c.size();
            return true;
        });
        const Clock::time_point end = Clock::now();
        const double audioMs = double(samples) * 1000.0 / engine.sampleRate();
        std::printf("%-48s %6.1f x real time  (%.1f s of speech in %.0f ms; reading %.1f ms; target >= 20x)\n",
                    "synthesis speed, reading + espeak-ng", audioMs / ms(end - start), audioMs / 1000.0,
                    ms(end - start), ms(readDone - start));
        std::printf("%-48s %6.1f x real time\n", "synthesis speed, espeak-ng alone", audioMs / ms(end - readDone));
    }

    // The real sound output, when a sound server answers, through both stages: libpulse-simple
    // (what the programs use on Linux) and Qt Multimedia's sink (KANETOKI_AUDIO=qt). The samples
    // are scaled to silence.
    AudioOutPulse pulse(0.0f);
    benchDevice("libpulse", pulse, [&pulse] { return pulse.firstWrite(); });
    AudioOutDevice device(0.0f);
    benchDevice("Qt Multimedia", device, [&device] { return device.firstPull(); });
    return 0;
}
