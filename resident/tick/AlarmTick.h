// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmSchedule.h"
#include "GivenMinutes.h"
#include "HourSignal.h"
#include "TickEffect.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kanetoki {

class AlarmTable;
class WakePlan;

// The once-a-second rule of the resident: compares the clock with the alarm table, says what the
// message screen and the speech control are to do, and keeps the state of the alarm in force.
//
// An alarm is given at the first tick of its minute (its message shown, then spoken) and stays in
// force for the rest of that minute, whether or not the screen is dismissed; the first tick of
// another minute hides the screen and, in the same tick, gives that minute's alarms. Several alarms
// of one minute are all given, in table order, and the screen keeps the last. The hour signal runs
// last in every tick, so an alarm at a full hour is spoken before the hour.
//
// Each alarm rings only on the days its rule names (every day unless told). An empty message
// shows and speaks the alarm's time.
//
// Clock jumps: the alarms of minutes in which no tick fell (the machine slept, the clock or the
// zone jumped forward) are given late when they are at most the grace time late, their time on the
// screen ("07:30 の予定"); older ones are listed once in a notice, worded for what happened. The
// minutes a spring-forward skips were never on the clock: their alarms are due at the gap's end
// (late by the time since it, on time at its first minute), never missed for it. A clock set back gives nothing missed,
// and a minute whose alarms were already given that day does not give them again; the next day
// it does.
//
// Snooze: the alarm in force comes again, shown and spoken, after the snooze time.
class AlarmTick
{
public:
    // The table is read at every tick, so a table reloaded in place is in force from the next scan.
    AlarmTick(const AlarmTable& table, const QString& timeSignalSetting);

    // One tick at the clock text ("HH:MM:SS", local time; its first five characters are the key)
    // of date. The date only tells one day's replayed minutes from the next day's.
    TickEffects tick(QStringView clockText, QDate date = {});

    // The pointer moved over the message screen's black area, or the tray icon sent a notification:
    // true when the screen is to be hidden, which is from the second tick after it was shown. The
    // count of ticks then starts again from 0.
    bool mouseMoveHides();

    // The user snoozed the alarm on the screen: what was given comes again at the first tick of
    // the minute the snooze time after this one. False when no alarm is in force.
    bool snooze();

    // The clock when the program started: minutes after it that pass without a tick count as
    // missed from the start, not only from the first tick.
    void noteStart(QStringView clockText, QDate date);
    // Whether a minute of the list has passed since the last tick without one (the clock jumped
    // over it, the machine slept), as of this clock: the next tick is to come at once.
    bool missedPending(QDate date, QStringView key) const;

    // The rules of the table's records, in their order (a table reloaded gets its rules again).
    void setRules(std::vector<AlarmRule> rules) { m_schedule.setRules(std::move(rules)); }
    // Snooze and grace times and the hour signal's quiet hours, in force from the next tick.
    void setScheduleSettings(const ScheduleSettings& settings);
    const AlarmSchedule& schedule() const { return m_schedule; }
    // The minute stamp of the last tick with a proper clock.
    std::optional<qint64> lastMinute() const { return m_lastStamp; }

    // The table was reloaded. When the alarm in force now has other messages (its line was being
    // written while it was given, or was edited within its minute), they replace it: the old screen
    // and speech go, the new messages are shown and spoken. Otherwise nothing happens.
    TickEffects tableReloaded();

    // The hour-signal switch as the Preference dialog leaves it, in force from the next tick.
    void setTimeSignalSetting(const QString& timeSignalSetting) { m_hourSignal.setSetting(timeSignalSetting); }

    const QString& ShownTime() const { return m_ShownTime; }
    bool Showing() const { return m_Showing; }
    bool HourSpoken() const { return m_hourSignal.HourSpoken(); }
    qint16 ShowTicks() const { return m_ShowTicks; }
    const HourSignal& hourSignal() const { return m_hourSignal; }

    // Tells the plan what the ticks have to look at: the minutes of the list on the days their
    // rules ring, every full hour outside the quiet hours while the hour signal is on, a minute of
    // the list passed without a tick, a snoozed alarm's minute. Read at every plan, so they follow
    // the list, the rules and the settings; the tick is to outlive the plan.
    void feed(WakePlan& plan) const;

    // How the clock came to jump since the last tick, as the timer heard it (the machine woke, the
    // clock or the zone was set): the words of a notice of alarms passed over. Told before the tick
    // that follows; unless told, the machine slept.
    void noteClockJump(ClockJump jump) { m_jump = jump; }

    // The zone whose wall clock the clock texts are read in (the system's local time unless told):
    // the minutes a spring-forward skips are not missed, they are due at the gap's end.
    void setTimeZone(const QTimeZone& zone) { m_schedule.setTimeZone(zone); }

    // What the alarms of a minute (its key "HH:MM") on a date speak, in table order.
    QStringList messagesOf(QStringView key, QDate date) const;

private:
    const AlarmTable& m_table;
    QString m_ShownTime; // key of the alarm in force; set when an alarm is given, never cleared
    bool m_Showing = false; // an alarm for m_ShownTime is in force
    HourSignal m_hourSignal;
    qint16 m_ShowTicks = 0; // ticks counted while an alarm is in force
    QDate m_shownDate; // the day of m_ShownTime
    GivenMinutes m_given;
    QStringList m_givenMessages; // the messages of the alarm in force, as given
    QList<AlarmSchedule::Item> m_givenItems; // everything the showing in force gave (for a snooze)
    AlarmSchedule m_schedule;
    std::optional<qint64> m_lastStamp; // the minute of the last tick with a proper clock
    ClockJump m_jump = ClockJump::Slept;
};

} // namespace kanetoki
