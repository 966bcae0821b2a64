// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GivenMinutes.h"

namespace kanetoki {

namespace {

constexpr qint64 aheadKept = 61; // minutes: the end of summer time sets the clock back 60
constexpr qint64 behindKept = 2 * 1440; // minutes

int digit(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}

} // namespace

// Minutes since the start of the Julian calendar. The keys come from the clock text, so they are
// always HH:MM; anything else counts as the day's first minute and never meets a real one.
qint64 GivenMinutes::stamp(QDate date, QStringView timeKey)
{
    qint64 minuteOfDay = 0;
    if (timeKey.size() == 5 && timeKey[2] == u':') {
        const int h1 = digit(timeKey[0]), h2 = digit(timeKey[1]), m1 = digit(timeKey[3]), m2 = digit(timeKey[4]);
        if (h1 >= 0 && h2 >= 0 && m1 >= 0 && m2 >= 0)
            minuteOfDay = (h1 * 10 + h2) * 60 + m1 * 10 + m2;
    }
    // A clock given without a date (the rules' tests) counts as one day.
    const qint64 day = date.isValid() ? date.toJulianDay() : 0;
    return day * 1440 + minuteOfDay;
}

void GivenMinutes::clockAt(QDate date, QStringView timeKey)
{
    const qint64 now = stamp(date, timeKey);
    m_given.removeIf([now](qint64 s) { return s > now + aheadKept || s < now - behindKept; });
}

bool GivenMinutes::contains(QDate date, QStringView timeKey) const
{
    return m_given.contains(stamp(date, timeKey));
}

void GivenMinutes::insert(QDate date, QStringView timeKey)
{
    m_given.insert(stamp(date, timeKey));
}

} // namespace kanetoki
