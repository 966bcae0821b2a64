#pragma once

#include <QObject>
#include <QTime>
#include <QTimer>

namespace kanetoki {

// Timer1: ticks once a second, just after each second of the wall clock, so an alarm is given a
// few milliseconds into its minute rather than up to a second late. It is a single-shot precise
// timer (monotonic, so clock steps do not stretch one wait) re-armed after every tick from the
// wall clock as it then reads, which also lines the ticks up again after a suspend, a clock step
// or a faked clock.
class SecondTimer : public QObject
{
    Q_OBJECT

public:
    // How far past the second a tick is aimed: early enough to be on time, late enough that timer
    // slack never lands it just before the second.
    static constexpr int lead = 3;

    explicit SecondTimer(QObject* parent = nullptr);

    void start(); // the first tick comes just after the next second
    void stop(); // no tick after this, even when called from within a tick
    bool isActive() const { return m_active; }

    // The wait before the next tick. firedAt is the clock when this tick fired, now the clock after
    // it ran. repeated: firedAt fell in the same second as the tick before (the clock stands still
    // or was set back a little), so the next wait is kept from shrinking to nothing.
    static int delayToNextTick(QTime firedAt, QTime now, bool repeated);

Q_SIGNALS:
    void timeout();

private:
    void fire();
    void arm(int ms);

    QTimer m_timer;
    bool m_active = false;
    int m_lastSecond = -1; // second of the day of the last tick
};

} // namespace kanetoki
