// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The speaking side's memory over faked days, in one process: every hour the hour signal and an
// alarm, both rendered ahead first and then spoken, the way Kotodoke does with the hour signal on
// and an alarm at 17 past every hour. Prints, at the end of every hour, the process's own resident
// memory (RssAnon: heap, stacks), its resident memory as a whole (VmRSS), its threads and glibc's
// malloc arenas, then what the engine added when it was loaded and how the figures moved from
// hour 1 to hour 24 of each day.
//
//   bench_speech_day [DAYS [PACE]]     DAYS 2 by default; the sound is taken PACE times faster
//                                      than real time (8 by default; 0 takes it at once)
//
// With BENCH_MALLOC_STATS set, glibc's figures for each malloc arena follow every sixth hour.

#include "JapaneseEngine.h"
#include "ProcStatus.h"
#include "SpeechQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace kanetoki::speech;

namespace {

// The malloc arenas glibc has made so far (each thread that ever allocated may have made one).
int arenas()
{
#if defined(__GLIBC__)
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (!out)
        return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const QByteArray info(text, qsizetype(size));
    std::free(text);
    return int(info.count("<heap nr="));
#else
    return -1;
#endif
}

// Takes the sound as a sound server would, PACE times faster than real time.
class PacedAudio : public AudioOut
{
public:
    explicit PacedAudio(double pace)
        : m_pace(pace)
    { }
    QString begin(int rate) override
    {
        m_rate = rate;
        return {};
    }
    bool write(PcmChunk samples) override
    {
        if (m_pace > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(double(samples.size()) / m_rate / m_pace));
        return true;
    }
    QString finish() override { return {}; }
    void stop() override { }

private:
    double m_pace;
    int m_rate = 22050;
};

struct Figures
{
    long own, rss;
    int threads, arenas;
};

Figures now()
{
    return {statusKiB("RssAnon:"), statusKiB("VmRSS:"), threadCount(), arenas()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const double pace = argc > 2 ? std::atof(argv[2]) : 8.0;

    const Figures start = now();
    SpeechQueue queue(
        [pace]() -> std::variant<SpeechQueue::Stages, QString> {
            auto engine = openJapaneseEngine();
            if (auto* error = std::get_if<QString>(&engine))
                return *error;
            return SpeechQueue::Stages {std::move(std::get<std::unique_ptr<SpeechEngine>>(engine)),
                                        std::make_unique<PacedAudio>(pace)};
        },
        [](const QString& m) { std::fprintf(stderr, "bench_speech_day: %s\n", m.toLocal8Bit().constData()); });
    // The warm-up Kotodoke says once its icon has docked.
    queue.enqueue(QStringLiteral("、"));
    queue.waitUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // as below: the heap trimmed
    const Figures loaded = now();
    if (queue.problemCount() > 0)
        return 1;
    std::printf("engine loaded, one text spoken: resident memory added %.1f MB (%.1f -> %.1f MB; target <= 30 MB), "
                "own memory added %.1f MB\n",
                double(loaded.rss - start.rss) / 1024.0, double(start.rss) / 1024.0, double(loaded.rss) / 1024.0,
                double(loaded.own - start.own) / 1024.0);

    std::printf("%4s %5s %8s %8s %8s %7s\n", "day", "time", "own_kB", "RSS_kB", "threads", "arenas");
    std::vector<Figures> hours;
    for (int day = 0; day < days; ++day) {
        for (int h = 0; h < 24; ++h) {
            const QString signal = QString::number(h) + QStringLiteral("時です");
            const QString alarm = QStringLiteral("目覚まし%1時").arg(h, 2, 10, QLatin1Char('0'));
            const QString nextSignal = QString::number((h + 1) % 24) + QStringLiteral("時です");
            queue.prepare({signal, alarm});
            queue.waitUntilPrepared();
            queue.enqueue(signal);
            queue.waitUntilIdle();
            queue.prepare({alarm, nextSignal});
            queue.waitUntilPrepared();
            queue.enqueue(alarm);
            queue.waitUntilIdle();
            queue.prepare({nextSignal});
            queue.waitUntilPrepared();
            // The worker hands freed memory back once idle, a moment after the wait returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const Figures f = now();
            hours.push_back(f);
            std::printf("%4d %02d:50 %8ld %8ld %8d %7d\n", day + 1, h, f.own, f.rss, f.threads, f.arenas);
            std::fflush(stdout);
#if defined(__GLIBC__)
            if (h % 6 == 5 && qEnvironmentVariableIsSet("BENCH_MALLOC_STATS"))
                ::malloc_stats();
#endif
        }
    }
    for (int day = 0; day < days; ++day) {
        // As the day soak takes them: at 01:50, 12:50 and 23:50.
        const Figures& h1 = hours[std::size_t(day * 24 + 1)];
        const Figures& h12 = hours[std::size_t(day * 24 + 12)];
        const Figures& h24 = hours[std::size_t(day * 24 + 23)];
        std::printf("day %d: own memory 01:50 -> 23:50 %+ld kB (target <= 1024), resident 12:50 -> 23:50 %+ld kB "
                    "(target <= 256), threads %d -> %d, arenas %d -> %d\n",
                    day + 1, h24.own - h1.own, h24.rss - h12.rss, h1.threads, h24.threads, h1.arenas, h24.arenas);
    }
    if (days > 1)
        std::printf("own memory, 23:50 of day 1 -> 23:50 of day %d: %+ld kB\n", days, hours.back().own - hours[23].own);
    return 0;
}
