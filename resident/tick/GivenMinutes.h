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
class GivenMinutes
{
public:
    bool contains(QDate date, QStringView timeKey);
    void insert(QDate date, QStringView timeKey);

private:
    static qint64 stamp(QDate date, QStringView timeKey);
    void forgetAround(qint64 now);

    QSet<qint64> m_given;
};

} // namespace kanetoki
