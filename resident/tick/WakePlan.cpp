// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WakePlan.h"

#include <algorithm>

namespace kanetoki {

namespace {

constexpr int minutesPerDay = 1440;

QDateTime startOfMinute(const QDateTime& t)
{
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute()), t.timeSpec());
}

int minuteOfDay(const QDateTime& t)
{
    return t.time().hour() * 60 + t.time().minute();
}

} // namespace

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

bool WakePlan::isDue(const QDateTime& minuteStart) const
{
    if (dueAt(minuteStart.date(), minuteOfDay(minuteStart)))
        return true;
    for (const NextDue& next : m_sources) {
        const QDateTime at = next(minuteStart);
        if (at.isValid() && startOfMinute(at) == minuteStart)
            return true;
    }
    return false;
}

QDateTime WakePlan::nextTick(const QDateTime& now, const QDateTime& lastTick, bool alarmInForce) const
{
    if (alarmInForce) {
        // The next second of the wall clock, just after it turns.
        const QTime t = now.time();
        return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), now.timeSpec()).addMSecs(1000 + leadMs);
    }

    const QDateTime minute = startOfMinute(now);
    const bool tickedThisMinute = lastTick.isValid() && lastTick <= now && startOfMinute(lastTick) == minute;
    if (!tickedThisMinute && isDue(minute))
        return now;

    // The day's minutes come round again after a day, so looking one day ahead finds the next one
    // of every daily input; those of some days only are looked for further, each minute on its own
    // day. Counted on the clock face rather than by adding seconds, so a day with a change of
    // summer time still meets each minute by its name.
    QDateTime next;
    const int m0 = minuteOfDay(now);
    const int horizon = (m_dated.empty() ? 1 : lookAheadDays) * minutesPerDay;
    for (int k = 1; k <= horizon; ++k) {
        const int m = (m0 + k) % minutesPerDay;
        const QDate day = now.date().addDays((m0 + k) / minutesPerDay);
        if (k <= minutesPerDay ? dueAt(day, m) : std::any_of(m_dated.begin(), m_dated.end(), [&](const Dated& d) {
                return d.due(day, m);
            })) {
            next = QDateTime(day, QTime(m / 60, m % 60), now.timeSpec());
            break;
        }
    }
    // None within the days looked at, but some may come later (a date further off, a run of
    // holidays): the plan is made again at the start of the last day looked at.
    if (!next.isValid() && std::any_of(m_dated.begin(), m_dated.end(), [](const Dated& d) { return d.any(); }))
        next = QDateTime(now.date().addDays(lookAheadDays), QTime(0, 0), now.timeSpec());
    const QDateTime from = minute.addSecs(60);
    for (const NextDue& source : m_sources) {
        QDateTime at = source(from);
        if (!at.isValid())
            continue;
        at = startOfMinute(at);
        if (at < from)
            at = from;
        if (!next.isValid() || at < next)
            next = at;
    }
    return next.isValid() ? next.addMSecs(leadMs) : QDateTime();
}

} // namespace kanetoki
