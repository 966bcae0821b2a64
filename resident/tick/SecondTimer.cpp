/*
 * Chains single-shot waits, each computed from clock readings taken before and after the timeout
 * slots run; a tick that overruns its second is followed at once by one tick, however many seconds
 * passed.
 */
#include "SecondTimer.h"

#include <algorithm>

namespace kanetoki {

SecondTimer::SecondTimer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTimer::fire);
}

void SecondTimer::start()
{
    m_active = true;
    // Matches no second of the day, so the first tick after a start never counts as repeated.
    m_lastSecond = -1;
    const QTime now = QTime::currentTime();
    arm(1000 - now.msec() + lead);
}

void SecondTimer::stop()
{
    m_active = false;
    m_timer.stop();
}

int SecondTimer::delayToNextTick(QTime firedAt, QTime now, bool repeated)
{
    // The tick ran past the end of its second: that second's tick is due now.
    if (now.msecsSinceStartOfDay() / 1000 != firedAt.msecsSinceStartOfDay() / 1000)
        return 0;
    const int toNext = 1000 - now.msec() + lead;
    // A clock frozen at .990 would give 13 ms each time; the floor makes it 500.
    return repeated ? std::max(toNext, 500) : toNext;
}

void SecondTimer::fire()
{
    const QTime firedAt = QTime::currentTime();
    const int second = firedAt.msecsSinceStartOfDay() / 1000;
    const bool repeated = second == m_lastSecond;
    m_lastSecond = second;

    Q_EMIT timeout();

    // Checked after the emit, since a slot may have called stop() and re-arming would undo it.
    if (m_active)
        arm(delayToNextTick(firedAt, QTime::currentTime(), repeated));
}

void SecondTimer::arm(int ms)
{
    m_timer.start(std::clamp(ms, 0, 1000 + lead));
}

} // namespace kanetoki
