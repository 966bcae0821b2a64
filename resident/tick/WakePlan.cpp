#include "WakePlan.h"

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

bool WakePlan::isDue(const QDateTime& minuteStart) const
{
    const int m = minuteOfDay(minuteStart);
    for (const DailyMinutes& due : m_daily) {
        if (due(m))
            return true;
    }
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
    // of every daily input. Counted on the clock face rather than by adding seconds, so a day with
    // a change of summer time still meets each minute by its name.
    QDateTime next;
    const int m0 = minuteOfDay(now);
    for (int k = 1; k <= minutesPerDay && !next.isValid(); ++k) {
        const int m = (m0 + k) % minutesPerDay;
        for (const DailyMinutes& due : m_daily) {
            if (due(m)) {
                next = QDateTime(now.date().addDays((m0 + k) / minutesPerDay), QTime(m / 60, m % 60), now.timeSpec());
                break;
            }
        }
    }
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
