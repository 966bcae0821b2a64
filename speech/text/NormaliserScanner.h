// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Counters.h"
#include "SpeechTables.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace kanetoki::speech {

// The normaliser's scanner: walks the text once and hands each place to the readers of numbers and
// counters (NormaliserNumbers.cpp), times and dates (NormaliserTimes.cpp), words (NormaliserWords.cpp)
// and marks (NormaliserMarks.cpp); what none of them takes is copied as it stands.
class NormaliserScanner
{
public:
    explicit NormaliserScanner(const QString& text);
    QString run();

    // What a mark of punctuation or a symbol becomes.
    enum class Mark
    {
        None,
        Short,
        Stop,
        Question,
        Length,
        Drop
    };
    static Mark markOf(QChar c);

private:
    QChar at(qsizetype i) const { return i >= 0 && i < m_s.size() ? m_s[i] : QChar(); }
    // Reads what stands at m_i by the first rule that takes it; false where none does.
    bool readNext();
    // Whether this pass writes what stands at i in katakana (何杯 ナンバイ, 日本 ニホン); changes nothing.
    bool becomesKatakana(qsizetype i);
    qsizetype digitsFrom(qsizetype i) const;
    int valueOf(qsizetype from, qsizetype count) const;

    // times and dates
    bool readDate();
    bool readTime();
    bool readMeridianBefore();
    bool isTimeAt(qsizetype i) const;

    // numbers and counters
    bool readCurrency();
    QString plainBefore(std::uint64_t n, qsizetype next) const;
    bool readNumber();
    bool readKanjiNumber();
    bool readHowMany();
    bool readBasement();
    const Counter* counterAt(qsizetype i, qsizetype* length) const;
    QString counted(std::uint64_t n, const Counter& c, bool afterMonth, qsizetype after) const;
    std::optional<std::uint64_t> kanjiUnits(std::uint64_t first, qsizetype* j) const;
    qsizetype afterCounter(const Counter& counter, qsizetype j, QString* reading) const;
    bool keptForDictionary(const Counter& c, QStringView run, qsizetype counterAt, qsizetype counterLength) const;
    bool afterMonth(qsizetype numberStart) const;
    bool tenths(const Counter& c, qsizetype numberStart) const;

    // words
    bool readOverride();
    bool readWeekdays();
    bool readWeekdayRun();
    bool readLatin();
    bool readEmoji();

    // marks
    void addPause(Mark mark);
    bool readMark();

    const tables::CharSet& m_overrideFirsts; // looked up once, asked at every character
    const QString m_s;
    qsizetype m_i = 0;
    QString m_out;
    const Counter* m_currency = nullptr; // the number being read follows a currency sign
    qsizetype m_numberEnd = -1; // where the last number, time or date read ended
};

} // namespace kanetoki::speech
