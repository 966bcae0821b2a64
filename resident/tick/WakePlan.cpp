// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WakePlan.h"

#include <algorithm>

namespace kanetoki {

namespace {

constexpr int minutesPerDay = 1440;
constexpr qint64 minuteMs = 60000;
// Days from the start of the Julian calendar to 1970-01-01.
constexpr qint64 epochJulianDay = 2440588;

// The start of t's minute, t's zone kept.
QDateTime startOfMinute(const QDateTime& t)
{
    return t.addMSecs(-(t.time().second() * 1000 + t.time().msec()));
}

int minuteOfDay(const QDateTime& t)
{
    return t.time().hour() * 60 + t.time().minute();
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

void WakePlan::setTimeZone(const QTimeZone& zone)
{
    m_zone = ClockZone(zone);
}

QDateTime WakePlan::inZone(qint64 epochMs) const
{
    return m_zone.toZone(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC));
}

bool WakePlan::dueAt(QDate date, int minuteOfDay) const
{
    for (const DailyMinutes& due : m_daily) {
        if (due(minuteOfDay))
            return true;
    }
    for (const Dated& dated : m_dated) {
        if (dated.due(date, minuteOfDay))
            return true;
    }
    return false;
}

bool WakePlan::datedDueAt(QDate date, int minuteOfDay) const
{
    return std::any_of(m_dated.begin(), m_dated.end(), [&](const Dated& d) { return d.due(date, minuteOfDay); });
}

bool WakePlan::isDue(const QDateTime& minuteStartAnyZone) const
{
    const QDateTime minuteStart = m_zone.toZone(minuteStartAnyZone);
    if (dueAt(minuteStart.date(), minuteOfDay(minuteStart)))
        return true;
    for (const NextDue& next : m_sources) {
        const QDateTime at = next(minuteStart);
        if (at.isValid() && startOfMinute(at) == minuteStart)
            return true;
    }
    return false;
}

QDateTime WakePlan::nextDayChange(const QDateTime& now) const
{
    return inZone(m_zone.when(m_zone.toZone(now).date().addDays(1), QTime(0, 0)).first);
}

QDateTime WakePlan::nextTick(const QDateTime& nowAnyZone, const QDateTime& lastTick, bool alarmInForce) const
{
    const QDateTime now = m_zone.toZone(nowAnyZone);
    if (alarmInForce) {
        // The next second of the wall clock, just after it turns.
        const qint64 ms = now.toMSecsSinceEpoch();
        return inZone(floorDiv(ms, 1000) * 1000 + 1000 + leadMs);
    }

    const QDateTime minute = startOfMinute(now);
    const bool tickedThisMinute
        = lastTick.isValid() && lastTick <= now && startOfMinute(m_zone.toZone(lastTick)) == minute;
    if (!tickedThisMinute && isDue(minute))
        return now;

    // The day's minutes come round again after a day, so looking one day ahead finds the next one
    // of every daily input; those of some days only are looked for further, each minute on its own
    // day. Walked in real minutes, each read as the zone's wall clock reads it then: where the
    // offset changes, a fall-back repeats the names of its hour (each is due again: the tick knows
    // what it gave), and the names a spring-forward skips are due at the gap's end.
    const qint64 start = minute.toMSecsSinceEpoch();
    const int horizon = (m_dated.empty() ? 1 : lookAheadDays) * minutesPerDay;
    const qint64 end = start + qint64(horizon) * minuteMs;
    const auto dueByName = [&](qint64 nameMs, qint64 at) {
        const qint64 index = floorDiv(nameMs, minuteMs);
        const QDate day = QDate::fromJulianDay(floorDiv(index, minutesPerDay) + epochJulianDay);
        const int m = int(index - floorDiv(index, minutesPerDay) * minutesPerDay);
        return (at - start) / minuteMs <= minutesPerDay ? dueAt(day, m) : datedDueAt(day, m);
    };
    std::optional<qint64> found;
    int offsetMs = m_zone.offsetAt(start) * 1000;
    std::optional<qint64> change = m_zone.nextChange(start, end);
    for (qint64 t = start + minuteMs; t <= end && !found;) {
        if (change && t >= *change) {
            const int newOffsetMs = m_zone.offsetAt(*change) * 1000;
            // The first whole minute of the new reading.
            qint64 first = *change;
            const qint64 past = (first + newOffsetMs) - floorDiv(first + newOffsetMs, minuteMs) * minuteMs;
            if (past != 0)
                first += minuteMs - past;
            if (newOffsetMs > offsetMs) {
                const qint64 skippedFrom = floorDiv(*change + offsetMs + minuteMs - 1, minuteMs) * minuteMs;
                for (qint64 n = skippedFrom; n < first + newOffsetMs && !found; n += minuteMs) {
                    if (dueByName(n, first))
                        found = first;
                }
            }
            offsetMs = newOffsetMs;
            t = first;
            change = m_zone.nextChange(*change, end);
            continue;
        }
        if (dueByName(t + offsetMs, t))
            found = t;
        else
            t += minuteMs;
    }
    QDateTime next = found ? inZone(*found) : QDateTime();
    // None within the days looked at, but some may come later (a date further off, a run of
    // holidays): the plan is made again at the start of the last day looked at.
    if (!next.isValid() && std::any_of(m_dated.begin(), m_dated.end(), [](const Dated& d) { return d.any(); }))
        next = inZone(m_zone.when(now.date().addDays(lookAheadDays), QTime(0, 0)).first);
    const QDateTime from = minute.addSecs(60);
    for (const NextDue& source : m_sources) {
        QDateTime at = source(from);
        if (!at.isValid())
            continue;
        at = startOfMinute(m_zone.toZone(at));
        if (at < from)
            at = from;
        if (!next.isValid() || at < next)
            next = at;
    }
    return next.isValid() ? next.addMSecs(leadMs) : QDateTime();
}

} // namespace kanetoki
