#include "TickTimer.h"

namespace kanetoki {

TickTimer::TickTimer(const WakePlan& plan, std::function<bool()> alarmInForce, QObject* parent)
    : QObject(parent)
    , m_plan(plan)
    , m_alarmInForce(std::move(alarmInForce))
{
    connect(&m_clock, &WallClockTimer::timeout, this, &TickTimer::fire);
    // The last tick stays as it was: a clock set back before it counts as no tick (the plan looks
    // at the minute it lands in), one set forward leaves it in a minute of its own.
    connect(&m_clock, &WallClockTimer::clockChanged, this, [this] {
        if (m_active)
            arm();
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
    m_lastTick = QDateTime::currentDateTime();
    Q_EMIT timeout();
    if (m_active)
        arm();
}

void TickTimer::arm()
{
    m_next = m_plan.nextTick(QDateTime::currentDateTime(), m_lastTick, m_alarmInForce());
    m_clock.arm(m_next);
}

} // namespace kanetoki
