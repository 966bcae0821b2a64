// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace kanetoki {

// A timer for a time of the wall clock, which also tells when the wall clock was set (by hand, by
// NTP, at a change of summer time on some systems) and when the machine woke from sleep, so a plan
// made from the clock can be made again at once. On Linux a timerfd on CLOCK_REALTIME with
// TFD_TIMER_CANCEL_ON_SET sleeps until the time itself and hears every setting of the clock, and
// logind's PrepareForSleep on the system bus (where there is one) tells the wake from a suspend.
// Elsewhere, or where that cannot be had, a bounded sleep of at most a minute stands in: at its end
// the clock is compared with a monotonic one, and a jump is told then.
//
// A change of the time zone (see TimeZoneWatch, and timedated's announcement on the system bus) is
// told the same way: the wall clock's reading moved.
//
// A clock faked by libfaketime from a file (FAKETIME_TIMESTAMP_FILE, the tests' jumping clock) is
// set by writing that file, which no timerfd hears of; that file is watched as well.
class WallClockTimer : public QObject
{
    Q_OBJECT

public:
    // The longest sleep of the portable stand-in.
    static constexpr int boundedSleepMs = 60000;

    // What moved the wall clock.
    enum class Change
    {
        Set, // the clock was set
        Woke, // the machine woke from sleep
        Zone, // the time zone changed
    };
    Q_ENUM(Change)

    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    // timeout() once the wall clock reads at or later (at once when it already does). An invalid
    // time disarms.
    void arm(const QDateTime& at);
    void stop();
    bool isArmed() const;
    const QDateTime& armedFor() const;

    // Whether a setting of the clock is told the moment it happens (rather than at the end of a
    // bounded sleep).
    bool noticesClockChanges() const;

Q_SIGNALS:
    void timeout();
    // The wall clock was set, or the machine woke from sleep: whatever was armed may be wrong now.
    // The timer is disarmed; arm it again.
    void clockChanged(kanetoki::WallClockTimer::Change change);

private Q_SLOTS:
    void prepareForSleep(bool start); // logind's signal
    void timedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated); // timedated's

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kanetoki
