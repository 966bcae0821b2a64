// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClockZone.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <vector>

namespace kanetoki {

// When the resident next has to look at the clock. Between two ticks it sleeps: a tick runs at the
// first minute that has something to do (an alarm of the list, the hour signal, or anything added
// as a source of its own), every second while an alarm is in force (the screen counts seconds and
// is hidden when its minute ends), and at once when the current minute has something to do that no
// tick of this minute has looked at yet (the list was just edited, the clock was set, the machine
// woke). With nothing to do at all it does not wake.
//
// Something due on some days only (an alarm of weekdays, of one date, not on holidays) is looked
// for on the day of each minute, so its minute on another day wakes nothing; up to lookAheadDays
// ahead, and when there is none by then, the plan is made again at the start of that day.
//
// Times are the wall clock of a zone: the system's local time unless told, so a zone changed under
// the program is followed at the next plan. A time that a spring-forward gap skips is due at the
// gap's end; the times a fall-back repeats come twice (the tick gives each alarm once).
//
// The clock and the zone are inputs, so the decision can be tested without waiting.
class WakePlan
{
public:
    // How far past the start of its second a tick is aimed: early enough to be on time (it goes
    // straight into the alarm's first sound), late enough that a timer of millisecond steps never
    // lands it just before the second. (The wall-clock timer fires at the time or after, never
    // before: slack only delays it.)
    static constexpr int leadMs = 1;

    // How many days ahead minutes due on some days only are looked for.
    static constexpr int lookAheadDays = 8;

    // Minutes of the day (0..1439) on which something is due every day.
    using DailyMinutes = std::function<bool(int minuteOfDay)>;
    // Whether something is due at this minute of the day on date.
    using DatedMinutes = std::function<bool(QDate date, int minuteOfDay)>;
    // Whether anything at all may still be due on some day (a list with alarms).
    using AnyDue = std::function<bool()>;
    // Something due at times of its own: the start of the first minute at or after from that has
    // something to do, or an invalid QDateTime when there is none.
    using NextDue = std::function<QDateTime(const QDateTime& from)>;

    void addDaily(DailyMinutes due) { m_daily.push_back(std::move(due)); }
    void addSource(NextDue next) { m_sources.push_back(std::move(next)); }
    void addDated(DatedMinutes due, AnyDue any) { m_dated.push_back({std::move(due), std::move(any)}); }

    // The zone whose wall clock the minutes are of; an invalid one: the system's local time.
    void setTimeZone(const QTimeZone& zone);
    const ClockZone& clockZone() const { return m_zone; }

    // The wall-clock time of the next tick (now itself when it is due at once), or an invalid
    // QDateTime when nothing is ever due. now is the local wall clock; lastTick the clock at the
    // last tick, invalid when there was none or the plan changed since (a later lastTick than now
    // means the clock was set back, and counts as none); alarmInForce says an alarm is in force.
    QDateTime nextTick(const QDateTime& now, const QDateTime& lastTick, bool alarmInForce) const;

    // Whether something is due in the minute that starts at minuteStart.
    bool isDue(const QDateTime& minuteStart) const;

    // The start of the day after now's in the zone: a sleep is never planned past it without a
    // look at the zone again (it may have changed with nobody telling).
    QDateTime nextDayChange(const QDateTime& now) const;

private:
    bool dueAt(QDate date, int minuteOfDay) const;
    bool datedDueAt(QDate date, int minuteOfDay) const;
    QDateTime inZone(qint64 epochMs) const;

    struct Dated
    {
        DatedMinutes due;
        AnyDue any;
    };
    std::vector<DailyMinutes> m_daily;
    std::vector<Dated> m_dated;
    std::vector<NextDue> m_sources;
    ClockZone m_zone;
};

} // namespace kanetoki
