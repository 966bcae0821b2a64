// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmTick.h"

#include "WakePlan.h"

#include "AlarmTable.h"

#include <limits>

namespace kanetoki {

AlarmTick::AlarmTick(const AlarmTable& table, const QString& timeSignalSetting)
    : m_table(table)
    , m_hourSignal(timeSignalSetting)
    , m_schedule(table)
{ }

void AlarmTick::setScheduleSettings(const ScheduleSettings& settings)
{
    m_schedule.setSettings(settings);
    m_hourSignal.setQuietHours(settings);
}

TickEffects AlarmTick::tick(QStringView clockText, QDate date)
{
    TickEffects effects;
    const QStringView key = clockText.left(5);

    // Minutes no tick saw: only forward, and only from a tick of this run.
    const std::optional<qint64> now = AlarmSchedule::stampOf(date, key);
    m_given.clockAt(date, key);
    AlarmSchedule::Missed missed;
    if (now && m_lastStamp && *now > *m_lastStamp + 1)
        missed = m_schedule.missedBetween(*m_lastStamp, *now, m_given);
    if (now)
        m_lastStamp = now;

    bool ended = false;
    if (m_Showing) {
        // The date too: a machine that sleeps through a day inside an alarm's minute wakes to a
        // new alarm, not to the old one still in force.
        if (m_ShownTime != key || m_shownDate != date) {
            m_Showing = false;
            ended = true;
            // Hidden before anything of the new minute is given, so an alarm in the very next
            // minute comes in this same tick rather than one tick later.
            effects.append(TickEffect::hide());
        } else if (m_ShowTicks < std::numeric_limits<qint16>::max()) {
            // Saturates: a clock that stands still (a frozen test clock, a broken RTC) keeps one
            // alarm in force for ever, and the count must not wrap to negative.
            ++m_ShowTicks;
        }
    }

    if (!m_Showing) {
        // The late ones first, so the screen ends on this minute's own alarm.
        QList<AlarmSchedule::Item> items = missed.late;
        QList<AlarmSchedule::Item> current;
        if (!m_given.contains(date, key))
            current = m_schedule.alarmsWithKey(key, date);
        items += current;
        if (now)
            items += m_schedule.takeDueSnoozes(*now);
        for (const AlarmSchedule::Item& item : std::as_const(items)) {
            effects.append(TickEffect::show(item.shown()));
            effects.append(TickEffect::speak(item.spoken()));
        }
        if (!items.isEmpty()) {
            m_Showing = true;
            m_ShownTime = key.toString();
            m_shownDate = date;
            m_givenMessages.clear();
            for (const AlarmSchedule::Item& item : std::as_const(current))
                m_givenMessages.append(item.spoken());
            m_givenItems = items;
            m_given.insert(date, key);
        }
    }
    if (missed.olderCount > 0)
        effects.append(TickEffect::notify(AlarmSchedule::missedNotice(missed), m_jump));
    m_jump = ClockJump::Slept;

    if (!m_Showing) {
        if (!ended)
            effects.append(TickEffect::hide());
    }
    if (!m_Showing || ended)
        m_ShowTicks = 0;

    if (std::optional<QString> hour = m_hourSignal.Jihou(clockText, date))
        effects.append(TickEffect::announce(*hour));
    return effects;
}

void AlarmTick::feed(WakePlan& plan) const
{
    // An alarm's minute only on the days its rule rings.
    plan.addDated([this](QDate date, int minuteOfDay) { return m_schedule.anyRingsAt(minuteOfDay, date); },
                  [this] { return m_table.DataCount() > 0; });
    // Not in the quiet hours: their end is the next full hour to wake for.
    plan.addDaily([this](int minuteOfDay) {
        return minuteOfDay % 60 == 0 && m_hourSignal.enabled() && !m_schedule.settings().isQuiet(minuteOfDay);
    });
    // A minute of the list passed without a tick (the machine slept, the clock jumped forward):
    // at once, so it is given late or told of.
    plan.addSource([this](const QDateTime& from) {
        return missedPending(from.date(), from.time().toString(QStringLiteral("HH:mm"))) ? from : QDateTime();
    });
    // A snoozed alarm's minute.
    plan.addSource([this](const QDateTime& from) {
        const std::optional<qint64> due = m_schedule.nextSnooze();
        if (!due)
            return QDateTime();
        const int minute = int(*due % 1440);
        const QDateTime at(AlarmSchedule::dateOf(*due), QTime(minute / 60, minute % 60));
        return at < from ? from : at;
    });
}

QStringList AlarmTick::messagesOf(QStringView key, QDate date) const
{
    QStringList messages;
    // Only the records of this minute, by the table's index: a million alarms cost a tick no more
    // than the few of its minute.
    for (const AlarmSchedule::Item& item : m_schedule.alarmsWithKey(key, date))
        messages.append(item.spoken());
    return messages;
}

void AlarmTick::noteStart(QStringView clockText, QDate date)
{
    if (!m_lastStamp)
        m_lastStamp = AlarmSchedule::stampOf(date, clockText.left(5));
}

bool AlarmTick::missedPending(QDate date, QStringView key) const
{
    const std::optional<qint64> now = AlarmSchedule::stampOf(date, key);
    if (!now || !m_lastStamp || *now <= *m_lastStamp + 1)
        return false;
    return m_schedule.anyAlarmBetween(*m_lastStamp, *now);
}

bool AlarmTick::snooze()
{
    if (!m_Showing || !m_lastStamp || m_givenItems.isEmpty())
        return false;
    m_schedule.snooze(m_givenItems, *m_lastStamp);
    return true;
}

TickEffects AlarmTick::tableReloaded()
{
    if (!m_Showing)
        return {};
    const QList<AlarmSchedule::Item> items = m_schedule.alarmsWithKey(m_ShownTime, m_shownDate);
    QStringList messages;
    for (const AlarmSchedule::Item& item : items)
        messages.append(item.spoken());
    // Gone from the list: what was given stays given. The same messages: nothing new to say.
    if (messages.isEmpty() || messages == m_givenMessages)
        return {};
    m_givenMessages = messages;
    m_givenItems = items;
    TickEffects effects {TickEffect::hide()};
    for (const AlarmSchedule::Item& item : items) {
        effects.append(TickEffect::show(item.shown()));
        effects.append(TickEffect::speak(item.spoken()));
    }
    return effects;
}

bool AlarmTick::mouseMoveHides()
{
    if (m_ShowTicks > 1) {
        m_ShowTicks = 0;
        return true;
    }
    return false;
}

} // namespace kanetoki
