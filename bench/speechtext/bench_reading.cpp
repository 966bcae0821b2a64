// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading accuracy of both dictionaries on the shared table, dictionary load time and reading time.
#include "ProsodyModel.h"
#include "Reader.h"
#include "ReadingTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

using kanetoki::speech::Reader;
using kanetoki::speech::testdata::kReadingTable;

namespace {

// Measures the text-reading code on kReadingTable and prints the figures to stdout. main times the
// normaliser first, then the prosody model, then opens, scores and times the two dictionaries one
// after the other, and last asks which one Reader::open() picks by itself. The normaliser has to
// come first: its first-call figure counts only while nothing else in the process has normalised
// text. A dictionary that cannot be opened costs one line of output, and the exit code is 0 either
// way.
const char* name(Reader::Dictionary d)
{
    return d == Reader::Dictionary::NaistJdic ? "naist-jdic" : "ipadic-utf8";
}

void measure(Reader::Dictionary which)
{
    QElapsedTimer timer;
    timer.start();
    auto opened = Reader::open(which);
    // Taken before the result is looked at, so the figure covers opening alone.
    const double loadMs = timer.nsecsElapsed() / 1e6;
    if (auto* error = std::get_if<QString>(&opened)) {
        std::printf("%s: not available: %s\n", name(which), qPrintable(*error));
        return;
    }
    // Only borrowed: opened owns the reader and must live until the end of the function.
    const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);

    int right = 0, total = 0;
    QStringList misses;
    for (const auto& row : kReadingTable) {
        const QString text = QString::fromUtf16(row.text);
        const QString expected = QString::fromUtf16(row.reading);
        const QString got = reader.reading(text);
        ++total;
        // A sentence counts only if the whole reading matches; one wrong character makes it a
        // miss.
        if (got == expected)
            ++right;
        else
            misses << QStringLiteral("    %1\n      want %2\n      got  %3").arg(text, expected, got);
    }

    // Reading time for a 20-character alarm text, normalising included.
    const QString text = QString::fromUtf16(u"07:30     起きろ、会議は10時から");
    // The full text has 22 characters, so this cuts the last two and ends at 時.
    const QString twenty = text.left(20);
    constexpr int rounds = 2000;
    timer.restart();
    // Summed and printed so that the reading calls have a used result; divided by rounds it is the
    // length of one reading.
    qsizetype sink = 0;
    for (int i = 0; i < rounds; ++i)
        sink += reader.reading(twenty).size();
    // Nanoseconds to microseconds, then per round: 10 ms in all would give 10000 / 2000 = 5 us.
    const double readUs = timer.nsecsElapsed() / 1e3 / rounds;

    std::printf("%s (%s)\n", name(which), qPrintable(reader.dictionaryPath()));
    std::printf("  dictionary load: %.1f ms\n", loadMs);
    std::printf("  reading accuracy: %d/%d = %.1f %% of sentences exactly right (target >= 95 %%)\n", right, total,
                100.0 * right / total);
    std::printf("  reading time per 20-character text: %.1f us (%lld chars out)\n", readUs,
                static_cast<long long>(sink / rounds));
    if (!misses.isEmpty())
        std::printf("  misses:\n%s\n", qPrintable(misses.join(u'\n')));
}

// Normalising alone, over every text of the table: the first call (which loads the normaliser's
// tables) and then the time per text.
void measureNormaliser()
{
    QElapsedTimer timer;
    timer.start();
    qsizetype sink = kanetoki::speech::normalise(QString::fromUtf16(kReadingTable[0].text)).size();
    const double firstUs = timer.nsecsElapsed() / 1e3;
    // Converted before the timer restarts, so that building the strings stays out of the time per
    // text.
    QStringList texts;
    for (const auto& row : kReadingTable)
        texts << QString::fromUtf16(row.text);
    constexpr int rounds = 200;
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        for (const QString& text : texts)
            sink += kanetoki::speech::normalise(text).size();
    }
    const double perTextUs = timer.nsecsElapsed() / 1e3 / rounds / texts.size();
    // Here sink is the total over all rounds plus the first call, not a length per text.
    std::printf("normaliser: first call %.1f us, then %.2f us per text (%lld texts x %d rounds, %lld chars out)\n",
                firstUs, perTextUs, static_cast<long long>(texts.size()), rounds, static_cast<long long>(sink));
}

// The learnt prosody model: its size, and a fresh load of it (Reader::open loads it once).
void measureProsodyModel()
{
    QFile file(QStringLiteral(":/speech/prosody.model"));
    const qint64 size = file.size();
    constexpr int rounds = 20;
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    // After one failed load the && skips the rest, so a time printed with (REFUSED) is not the
    // time of a load.
    for (int i = 0; i < rounds; ++i)
        ok = ok
            && std::holds_alternative<std::unique_ptr<kanetoki::speech::ProsodyModel>>(
                 kanetoki::speech::ProsodyModel::fromFile(file.fileName()));
    std::printf("prosody model: %lld bytes, loaded in %.1f ms%s (target <= 20 ms with the dictionary)\n",
                static_cast<long long>(size), timer.nsecsElapsed() / 1e6 / rounds, ok ? "" : " (REFUSED)");
}

} // namespace

int main()
{
    measureNormaliser();
    measureProsodyModel();
    measure(Reader::Dictionary::NaistJdic);
    measure(Reader::Dictionary::Ipadic);
    auto chosen = Reader::open();
    if (auto* reader = std::get_if<std::unique_ptr<Reader>>(&chosen))
        std::printf("Reader::open() uses %s\n", qPrintable((*reader)->dictionaryPath()));
    return 0;
}
