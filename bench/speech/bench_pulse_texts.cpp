// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio output's own memory over many texts, in one process: each text a short tone at
// 48 kHz (the natural voice's rate), played on a stream of its own as Kotodoke plays a text. Prints
// the process's own resident memory (RssAnon) and its threads every STEP texts, then the growth
// from the first step to the last. It plays only to the server PULSE_SERVER names, so that it is
// never heard on the user's own: run it in a desktop of its own, whose sink is a null one:
//
//   scripts/e2e-session -- build/bin/bench_pulse_texts [TEXTS [STEP [MS]]]
//                                          80 texts of 200 ms by default, figures every 20

#include "AudioOutPulse.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kanetoki::speech;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::printf("bench_pulse_texts: PULSE_SERVER is not set; run it in scripts/e2e-session\n");
        return 0;
    }
    const int texts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 80;
    const int step = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int ms = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    constexpr int rate = 48000;

    std::vector<qint16> tone(std::size_t(rate * ms / 1000));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = qint16(3000.0 * std::sin(double(i) * 2.0 * M_PI * 440.0 / rate));

    AudioOutPulse out(1.0f);
    long first = -1;
    long last = -1;
    std::printf("%6s %8s %8s %8s\n", "texts", "own_kB", "RSS_kB", "threads");
    for (int n = 1; n <= texts; ++n) {
        QString error = out.begin(rate);
        if (error.isEmpty() && !out.write(PcmChunk(tone)))
            error = QStringLiteral("write failed");
        const QString finished = out.finish();
        if (error.isEmpty())
            error = finished;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "bench_pulse_texts: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        if (n % step == 0) {
            last = statusKiB("RssAnon:");
            if (first < 0)
                first = last;
            std::printf("%6d %8ld %8ld %8d\n", n, last, statusKiB("VmRSS:"), threadCount());
            std::fflush(stdout);
        }
    }
    std::printf("own memory from text %d to text %d: %+ld kB (%.1f kB a text)\n", step, texts, last - first,
                texts > step ? double(last - first) / double(texts - step) : 0.0);
    return 0;
}
