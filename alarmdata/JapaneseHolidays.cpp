// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JapaneseHolidays.h"

#include <QMutex>

#include <array>
#include <bitset>
#include <cmath>

namespace kanetoki::JapaneseHolidays {

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The n-th Monday of a month (the Happy Monday days).
QDate nthMonday(int year, int month, int n)
{
    const QDate first(year, month, 1);
    const int toMonday = (Qt::Monday - first.dayOfWeek() + 7) % 7;
    return first.addDays(toMonday + 7 * (n - 1));
}

// The usual approximation of the equinox days, good from 1980 to 2099 (and the one calendars
// publish from): the day of March or September.
int equinoxDay(int year, double base)
{
    const int y = year - 1980;
    return int(std::floor(base + 0.242194 * y - std::floor(y / 4.0)));
}

// The days special laws made holidays for one year, or moved there from their usual date.
struct SpecialDay
{
    int year, month, day;
    const char16_t* name;
};
constexpr SpecialDay specialDays[] = {
    {2019, 5, 1, u"即位の日"},      {2019, 10, 22, u"即位礼正殿の儀の行われる日"},
    {2020, 7, 23, u"海の日"},       {2020, 7, 24, u"スポーツの日"},
    {2020, 8, 10, u"山の日"},       {2021, 7, 22, u"海の日"},
    {2021, 7, 23, u"スポーツの日"}, {2021, 8, 8, u"山の日"},
};

bool movedByLaw(int year)
{
    return year == 2020 || year == 2021;
}

// The holidays the act names (no substitute or citizens' holidays yet), unordered.
QList<Holiday> namedDays(int year)
{
    QList<Holiday> days;
    auto add = [&](QDate d, const char16_t* name) { days.append({d, s(name)}); };
    add(QDate(year, 1, 1), u"元日");
    add(nthMonday(year, 1, 2), u"成人の日");
    add(QDate(year, 2, 11), u"建国記念の日");
    if (year >= 2020)
        add(QDate(year, 2, 23), u"天皇誕生日");
    add(QDate(year, 3, equinoxDay(year, 20.8431)), u"春分の日");
    add(QDate(year, 4, 29), year >= 2007 ? u"昭和の日" : u"みどりの日");
    add(QDate(year, 5, 3), u"憲法記念日");
    if (year >= 2007)
        add(QDate(year, 5, 4), u"みどりの日");
    add(QDate(year, 5, 5), u"こどもの日");
    if (!movedByLaw(year)) {
        add(year >= 2003 ? nthMonday(year, 7, 3) : QDate(year, 7, 20), u"海の日");
        if (year >= 2016)
            add(QDate(year, 8, 11), u"山の日");
    }
    add(year >= 2003 ? nthMonday(year, 9, 3) : QDate(year, 9, 15), u"敬老の日");
    add(QDate(year, 9, equinoxDay(year, 23.2488)), u"秋分の日");
    if (!movedByLaw(year))
        add(nthMonday(year, 10, 2), year >= 2020 ? u"スポーツの日" : u"体育の日");
    add(QDate(year, 11, 3), u"文化の日");
    add(QDate(year, 11, 23), u"勤労感謝の日");
    if (year <= 2018)
        add(QDate(year, 12, 23), u"天皇誕生日");
    for (const SpecialDay& d : specialDays) {
        if (d.year == year)
            add(QDate(d.year, d.month, d.day), d.name);
    }
    return days;
}

QList<Holiday> computeYear(int year)
{
    const QList<Holiday> named = namedDays(year);
    // Indexed by day of the year (1..366), with a day before and after for the neighbours.
    std::bitset<368> isNamed;
    for (const Holiday& h : named)
        isNamed.set(size_t(h.date.dayOfYear()));
    const QDate jan1(year, 1, 1);
    std::array<const char16_t*, 368> extra {};

    // A holiday on a Sunday gives a holiday on the next day that is no holiday: up to 2006 only the
    // Monday after (a Monday that is a holiday itself gave none, which never happened), from 2007
    // the first day after that is no holiday (so a Sunday 3 May gives Wednesday 6 May).
    for (const Holiday& h : named) {
        if (h.date.dayOfWeek() != Qt::Sunday)
            continue;
        int d = h.date.dayOfYear() + 1;
        if (year >= 2007) {
            while (isNamed.test(size_t(d)))
                ++d;
        } else if (isNamed.test(size_t(d))) {
            continue;
        }
        if (d <= jan1.daysInYear())
            extra[size_t(d)] = u"振替休日";
    }
    // A day between two holidays the act names is a holiday itself; up to 2006 not when it was a
    // Sunday or a substitute holiday already.
    for (int d = 2; d < jan1.daysInYear(); ++d) {
        if (isNamed.test(size_t(d)) || !isNamed.test(size_t(d - 1)) || !isNamed.test(size_t(d + 1)))
            continue;
        if (year < 2007 && (jan1.addDays(d - 1).dayOfWeek() == Qt::Sunday || extra[size_t(d)]))
            continue;
        if (!extra[size_t(d)])
            extra[size_t(d)] = u"国民の休日";
    }

    QList<Holiday> all = named;
    for (int d = 1; d <= jan1.daysInYear(); ++d) {
        if (extra[size_t(d)])
            all.append({jan1.addDays(d - 1), s(extra[size_t(d)])});
    }
    std::sort(all.begin(), all.end(), [](const Holiday& a, const Holiday& b) { return a.date < b.date; });
    return all;
}

struct YearBits
{
    bool done = false;
    std::bitset<367> holiday;
};

} // namespace

QList<Holiday> ofYear(int year)
{
    if (year < firstYear || year > lastYear)
        return {};
    return computeYear(year);
}

QString nameOf(QDate date)
{
    if (!date.isValid())
        return {};
    for (const Holiday& h : ofYear(date.year())) {
        if (h.date == date)
            return h.name;
    }
    return {};
}

bool isHoliday(QDate date)
{
    if (!date.isValid() || date.year() < firstYear || date.year() > lastYear)
        return false;
    static QMutex mutex;
    static std::array<YearBits, lastYear - firstYear + 1> years;
    QMutexLocker lock(&mutex);
    YearBits& y = years[size_t(date.year() - firstYear)];
    if (!y.done) {
        for (const Holiday& h : computeYear(date.year()))
            y.holiday.set(size_t(h.date.dayOfYear()));
        y.done = true;
    }
    return y.holiday.test(size_t(date.dayOfYear()));
}

} // namespace kanetoki::JapaneseHolidays
