// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Label agreement with open_jtalk on the whole label corpus (tests/data/speech/labels-*.txt): of the
// sentences both read alike, how many get the very same labels, and the misses by cause; and the
// time the label maker takes for a 20-character alarm text.
#include "LabelOracle.h"
#include "Labels.h"
#include "Reader.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace kanetoki::speech;
using namespace kanetoki::speech::testdata;

int main()
{
    auto opened = Reader::open(Reader::Dictionary::NaistJdic);
    if (auto* error = std::get_if<QString>(&opened)) {
        std::printf("bench_labels: %s\n", qPrintable(*error));
        return 1;
    }
    const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);

    const QString twenty = QStringLiteral("07:30     起きろ、会議は10時から").left(20);
    const Analysis analysis = reader.analyse(normalise(twenty));
    constexpr int rounds = 5000;
    QElapsedTimer timer;
    timer.start();
    qsizetype sink = 0;
    for (int i = 0; i < rounds; ++i)
        sink += makeLabels(analysis).size();
    std::printf("label maker: %.1f us per 20-character text (analysis given; %lld labels made)\n",
                timer.nsecsElapsed() / 1e3 / rounds, static_cast<long long>(sink / rounds));

    const QString missing = oracleMissing();
    if (!missing.isEmpty()) {
        std::printf("label agreement: not measured: %s\n", qPrintable(missing));
        return 0;
    }
    // The whole corpus is the everyday and the manual-page sentences; the sentences full of numbers
    // (in kanji, and typed in digits as alarms have them) are measured apart, as the part the label
    // maker does least well, with their misses.
    for (const char* file : std::initializer_list<const char*> {"labels-daily.txt", "labels-manpages-ja.txt",
                                                                "labels-numbers.txt", "labels-digits.txt", nullptr}) {
        QStringList sentences;
        if (file) {
            sentences = corpusSentences(QStringLiteral(KANETOKI_TEST_DATA_DIR "/speech/") + QLatin1String(file));
        } else {
            for (const char* f : {"labels-daily.txt", "labels-manpages-ja.txt"})
                sentences += corpusSentences(QStringLiteral(KANETOKI_TEST_DATA_DIR "/speech/") + QLatin1String(f));
        }
        QList<QStringList> ours;
        // The rules alone: the learnt model phrases as a speaker does, not as open_jtalk.
        for (const QString& s : sentences)
            ours << makeLabels(reader.analyse(normalise(s)), nullptr);
        const OracleComparison result = compareWithOracle(sentences, ours, oracleLabels(sentences));
        std::printf("\n%s: %d sentences, %d read as open_jtalk reads them, %d of those with identical labels: "
                    "%.1f %% (the rules alone; target >= 98 %%)\n",
                    file ? file : "whole corpus", result.sentences, result.sameReading, result.identical,
                    result.agreement());
        if (file && QLatin1String(file) != QLatin1String("labels-numbers.txt")
            && QLatin1String(file) != QLatin1String("labels-digits.txt"))
            continue;
        std::printf("misses by cause:\n");
        for (auto it = result.causes.cbegin(); it != result.causes.cend(); ++it) {
            std::printf("  %3d  %s\n", it.value(), qPrintable(it.key()));
            for (const OracleMiss& miss : result.misses) {
                if (miss.cause == it.key())
                    std::printf("         %s\n", qPrintable(miss.sentence));
            }
        }
    }
    return 0;
}
