// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QSet>
#include <QStringView>

namespace kanetoki {

// The minutes that have already been given (alarms shown, an hour announced). A clock that is set
// back (by hand, NTP or the end of summer time) replays minutes; remembering them keeps an alarm
// from being given twice, across midnight too. Only minutes up to an hour and a minute ahead of the
// clock count as given: a clock corrected back by more than that was wrong when they were given, so
// the day it is corrected to gets its alarms. Minutes more than two days old are forgotten.
//
// The forgetting goes by the clock of the tick (clockAt), never by a minute looked up: a scan of
// the minutes a jump passed over asks about minutes behind the clock, and must not forget those
// given ahead of them.
class GivenMinutes
{
public:
    // The clock of this tick: minutes too far ahead of it or behind it are forgotten.
    void clockAt(QDate date, QStringView timeKey);
    bool contains(QDate date, QStringView timeKey) const;
    void insert(QDate date, QStringView timeKey);

private:
    static qint64 stamp(QDate date, QStringView timeKey);

    QSet<qint64> m_given;
};

} // namespace kanetoki
