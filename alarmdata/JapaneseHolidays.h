// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace kanetoki {

// Japan's national holidays, computed from the rules of the Act on National Holidays as they stood
// in each year: the fixed days and their changes over the years, the Happy Monday days, the
// equinox days by the usual formula, the substitute holiday after a holiday on a Sunday, and the
// citizens' holiday on a day between two holidays. The days that special laws set or moved
// (the enthronement in 2019, the Olympic Games of 2020 and 2021) come from a small table.
// Years from 2000 to 2099 are known; other years have no holidays here.
namespace JapaneseHolidays {

constexpr int firstYear = 2000;
constexpr int lastYear = 2099;

struct Holiday
{
    QDate date;
    QString name; // "元日", "振替休日", "国民の休日"...

    bool operator==(const Holiday&) const = default;
};

// The holidays of a year, in date order; empty outside firstYear..lastYear.
QList<Holiday> ofYear(int year);

// The holiday's name, or an empty string when date is no holiday.
QString nameOf(QDate date);

// True when date is a national holiday, a substitute holiday or a citizens' holiday. Fast: a
// year's days are worked out once and kept.
bool isHoliday(QDate date);

} // namespace JapaneseHolidays

} // namespace kanetoki
