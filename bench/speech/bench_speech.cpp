// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the speaking side: how soon the first sound of a text reaches the audio stage, how
// much faster than real time the engine synthesises, how much memory the engine adds, and (when a
// sound server is reachable) the same latency to the sound output, through each of its two stages,
// and the CPU used while idle.

#include "AudioOutDevice.h"
#include "AudioOutPulse.h"
#include "HtsVoice.h"
#include "JapaneseEngine.h"
#include "ProcStatus.h"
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
using kanetoki::VoiceSettings;
using Clock = std::chrono::steady_clock;

namespace {

// Twenty characters, an alarm message of everyday length.
const QString alarmText = QStringLiteral("七時半です、会議の資料を持って出かけよう");

long rssKiB()
{
    return statusKiB("VmRSS:");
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

SpeechQueue::StagesFactory stagesWith(AudioOut& audio)
{
    return [&audio]() -> std::variant<SpeechQueue::Stages, QString> {
        auto engine = openJapaneseEngine();
        if (auto* error = std::get_if<QString>(&engine))
            return *error;
        return SpeechQueue::Stages {std::move(std::get<std::unique_ptr<SpeechEngine>>(engine)),
                                    std::make_unique<LentAudioOut>(audio)};
    };
}

void reportTo(const QString& m)
{
    std::fprintf(stderr, "bench_speech: %s\n", m.toLocal8Bit().constData());
}

// SpeakText -> first samples at the audio stage, n texts, each after the last is done; with
// ahead, the text is rendered ahead first (as the resident does before an alarm's minute).
std::vector<double> firstSampleLatencies(SpeechQueue& queue, const std::function<Clock::time_point()>& first, int n,
                                         bool ahead)
{
    std::vector<double> latencies;
    for (int i = 0; i < n; ++i) {
        if (ahead) {
            queue.prepare({alarmText});
            queue.waitUntilPrepared();
        }
        const Clock::time_point start = Clock::now();
        queue.enqueue(alarmText);
        // The rest of the text is not waited for: cut once its first samples are out.
        while (first() < start && Clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        latencies.push_back(ms(first() - start));
        queue.cancel(SpeechQueue::anyGroup);
        queue.waitUntilIdle();
    }
    return latencies;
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
    printLatency(qPrintable(QStringLiteral("SpeakText -> first samples taken (%1)").arg(QLatin1String(name))),
                 firstSampleLatencies(queue, firstTaken, 20, false));
    printLatency(qPrintable(QStringLiteral("  rendered ahead (%1)").arg(QLatin1String(name))),
                 firstSampleLatencies(queue, firstTaken, 20, true));
    queue.prepare({});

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

    // Memory first, while nothing else is loaded: the HMM voice alone, then the whole engine (the
    // dictionary, the voice and one spoken text; espeak-ng is not loaded while the voice works).
    {
        const long before = rssKiB();
        auto voice = HtsVoice::open();
        if (auto* error = std::get_if<QString>(&voice)) {
            reportTo(*error);
            return 1;
        }
        std::printf("%-48s %6.1f MB\n", "HMM voice loaded, resident memory added", double(rssKiB() - before) / 1024.0);
    }
    NullAudio null;
    const auto firstAtNull = [&null] {
        std::lock_guard lock(null.mutex);
        return null.first;
    };
    const long rssBefore = rssKiB();
    {
        SpeechQueue queue(stagesWith(null), reportTo);
        const Clock::time_point loadStart = Clock::now();
        queue.enqueue(alarmText);
        queue.waitUntilIdle();
        // As Kotodoke is between texts: the worker hands free heap back once it is idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long rssAfter = rssKiB();
        std::printf("%-48s %6.1f ms  (on the worker; the warm-up text pays it)\n",
                    "first text, engine loading included", ms(firstAtNull() - loadStart));
        std::printf("%-48s %6.1f MB  (%.1f -> %.1f MB; target <= 30 MB)\n", "engine resident memory added",
                    double(rssAfter - rssBefore) / 1024.0, double(rssBefore) / 1024.0, double(rssAfter) / 1024.0);
        if (queue.problemCount() > 0)
            return 1;

        // Engine already warm.
        printLatency("SpeakText -> first samples to audio stage", firstSampleLatencies(queue, firstAtNull, 60, false));
        printLatency("  the same, rendered ahead", firstSampleLatencies(queue, firstAtNull, 60, true));
        queue.prepare({});
        queue.setVoice({VoiceSettings::Engine::Espeak, 1.0, 100});
        printLatency("  the same with espeak-ng", firstSampleLatencies(queue, firstAtNull, 60, false));
    }

    // Synthesis speed: the whole engine (normaliser, reader, labels, voice) on ten sentences.
    for (const auto engineChoice : {VoiceSettings::Engine::Natural, VoiceSettings::Engine::Espeak}) {
        auto engineOpened = openJapaneseEngine();
        auto& engine = *std::get<std::unique_ptr<SpeechEngine>>(engineOpened);
        engine.setVoice({engineChoice, 1.0, 100});
        QString longText;
        for (int i = 0; i < 10; ++i)
            longText += alarmText + QStringLiteral("。");
        std::size_t samples = 0;
        engine.synthesise(alarmText, [](PcmChunk) { return true; }); // warm
        const Clock::time_point start = Clock::now();
        engine.synthesise(longText, [&samples](PcmChunk c) {
            samples += c.size();
            return true;
        });
        const Clock::time_point end = Clock::now();
        const double audioMs = double(samples) * 1000.0 / engine.sampleRate();
        const bool natural = engineChoice == VoiceSettings::Engine::Natural;
        std::printf("%-48s %6.1f x real time  (%.1f s of speech at %d Hz in %.0f ms%s)\n",
                    natural ? "synthesis speed, the natural voice" : "synthesis speed, espeak-ng",
                    audioMs / ms(end - start), audioMs / 1000.0, engine.sampleRate(), ms(end - start),
                    natural ? "; target >= 20x" : "");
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
