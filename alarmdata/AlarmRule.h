// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace kanetoki {

// When an alarm rings, beyond its time: on chosen days of the week (every day unless told), or on
// one date only, and optionally not on Japan's national holidays.
struct AlarmRule
{
    // Bit (day of the week - 1): Monday is bit 0, Sunday bit 6.
    static constexpr quint8 everyDay = 0x7f;
    static constexpr quint8 weekdays = 0x1f; // 月〜金
    static constexpr quint8 weekend = 0x60; // 土日

    quint8 days = everyDay;
    QDate date; // when valid, the alarm rings on this day only and days are not used
    bool skipHolidays = false; // "祝日は鳴らさない", for the days of the week

    static quint8 dayBit(int dayOfWeek) { return quint8(1u << (dayOfWeek - 1)); }

    // The rule every alarm has unless told otherwise: it rings every day.
    bool isEveryDay() const { return !date.isValid() && days == everyDay && !skipHolidays; }

    // The repeat decision: does an alarm with this rule ring on day (the day of the minute it is due)?
    bool ringsOn(QDate day) const;
    // The same, with whether day is a holiday already known (for many alarms of one day).
    bool ringsOn(QDate day, bool holiday) const;

    // A one-date alarm whose day is over: it will not ring again.
    bool isPast(QDate today) const { return date.isValid() && date < today; }

    // The short mark the alarm list shows: "" for every day, "平日", "土日", "月水金", "12/31",
    // "祝休", or two of them ("平日 祝休").
    QString mark() const;

    // The words that stand for the rule in the rules file: "毎日", "平日 祝休", "月水金",
    // "2026-12-31"... (words() of the every-day rule is "毎日").
    QString words() const;

    // The inverse of words(), and also takes any order of the words, the day kanji in any order
    // ("金月水"), U+3000 between words and "毎日 祝休". Nothing, with why set, for anything else.
    static std::optional<AlarmRule> fromWords(QStringView words, QString* why = nullptr);

    bool operator==(const AlarmRule&) const = default;
};

} // namespace kanetoki
