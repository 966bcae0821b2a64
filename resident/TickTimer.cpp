// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TickTimer.h"

#include "TimeZoneWatch.h"

namespace kanetoki {

TickTimer::TickTimer(const WakePlan& plan, std::function<bool()> alarmInForce, QObject* parent)
    : QObject(parent)
    , m_plan(plan)
    , m_alarmInForce(std::move(alarmInForce))
{
    connect(&m_clock, &WallClockTimer::timeout, this, &TickTimer::fire);
    // The clock was set or the machine woke: one tick at once, which gives what the jump passed
    // over within the grace time, hides a screen whose minute is gone, and plans from there.
    connect(&m_clock, &WallClockTimer::clockChanged, this, [this](WallClockTimer::Change change) {
        if (!m_active)
            return;
        Q_EMIT clockJumped(change == WallClockTimer::Change::Woke       ? ClockJump::Slept
                               : change == WallClockTimer::Change::Zone ? ClockJump::ZoneChanged
                                                                        : ClockJump::ClockSet);
        m_next = QDateTime::currentDateTime();
        m_checkOnly = false;
        m_clock.arm(m_next);
    });
}

void TickTimer::start()
{
    m_active = true;
    m_lastTick = QDateTime();
    arm();
}

void TickTimer::stop()
{
    m_active = false;
    m_next = QDateTime();
    m_clock.stop();
}

void TickTimer::replan()
{
    if (!m_active)
        return;
    m_lastTick = QDateTime();
    arm();
}

void TickTimer::fire()
{
    if (!m_active)
        return;
    if (m_checkOnly) {
        TimeZoneWatch::reread();
        arm();
        return;
    }
    m_lastTick = QDateTime::currentDateTime();
    Q_EMIT timeout();
    if (m_active)
        arm();
}

void TickTimer::arm()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_next = m_plan.nextTick(now, m_lastTick, m_alarmInForce());
    const QDateTime check = m_plan.nextDayChange(now);
    m_checkOnly = check.isValid() && (!m_next.isValid() || check < m_next);
    m_clock.arm(m_checkOnly ? check : m_next);
}

} // namespace kanetoki
