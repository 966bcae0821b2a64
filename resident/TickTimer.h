// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TickEffect.h"
#include "WakePlan.h"
#include "WallClockTimer.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace kanetoki {

// Timer1: runs the tick when the wake plan says, and otherwise lets the program sleep. It sleeps
// on the wall clock itself, so a tick lands a few milliseconds into its minute; a setting of the
// clock, a change of the time zone or a wake from suspend brings a tick at once, and the plan is
// made again from it. It never sleeps past the start of the next day without looking at the zone
// again (a change nobody told of): there the plan is made again, with no tick unless one is due.
class TickTimer : public QObject
{
    Q_OBJECT

public:
    // alarmInForce tells whether the tick keeps an alarm in force (ticks every second then).
    TickTimer(const WakePlan& plan, std::function<bool()> alarmInForce, QObject* parent = nullptr);

    void start(); // the current minute is looked at at once, then as planned
    void stop(); // no tick after this, even when called from within a tick
    bool isActive() const { return m_active; }

    // What the plan depends on changed (the list, the hour-signal switch): the next tick is decided
    // again, the current minute included.
    void replan();

    // When the next tick is due; invalid when nothing is.
    const QDateTime& nextTick() const { return m_next; }
    const WallClockTimer& clock() const { return m_clock; }

Q_SIGNALS:
    void timeout();
    // The clock moved under the timer (told before the tick that follows it).
    void clockJumped(kanetoki::ClockJump jump);

private:
    void fire();
    void arm();

    const WakePlan& m_plan;
    std::function<bool()> m_alarmInForce;
    WallClockTimer m_clock;
    QDateTime m_lastTick;
    QDateTime m_next;
    bool m_checkOnly = false; // armed for the day's change, not for a tick
    bool m_active = false;
};

} // namespace kanetoki
