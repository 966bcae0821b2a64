// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WallClockTimer.h"

#include "TimeZoneWatch.h"
#include "WallClockBackend.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace kanetoki {

namespace {

// A jump of the wall clock against the monotonic one that the bounded sleep tells as a setting.
constexpr qint64 jumpMs = 1500;

// The system bus of the machine, if it has one. Nothing is started for it: without a bus there is
// no logind to ask, and the bounded sleep or the realtime timer covers a suspend anyway.
bool systemBusPresent()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        return true;
    return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket"))
        || QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

} // namespace

struct WallClockTimer::Private
{
    std::unique_ptr<WallClockBackend> backend;
    TimeZoneWatch zone;
    QTimer step; // the bounded sleep, where there is no backend
    QElapsedTimer monotonic;
    qint64 offsetMs = 0; // wall clock minus monotonic clock when armed
    QDateTime at;
    bool armed = false;
};

WallClockTimer::WallClockTimer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->backend = makeWallClockBackend(
        [this] {
            if (!d->armed)
                return;
            // The check of the clock against the plan: a wake-up before the time (a setting the
            // backend could not tell apart) sleeps on.
            if (QDateTime::currentDateTime() < d->at) {
                d->backend->arm(d->at.toMSecsSinceEpoch());
                return;
            }
            d->armed = false;
            Q_EMIT timeout();
        },
        [this] {
            d->armed = false;
            Q_EMIT clockChanged(Change::Set);
        });
    d->step.setSingleShot(true);
    d->step.setTimerType(Qt::PreciseTimer);
    connect(&d->step, &QTimer::timeout, this, [this] {
        if (!d->armed)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (std::abs(now - d->monotonic.elapsed() - d->offsetMs) > jumpMs) {
            d->armed = false;
            Q_EMIT clockChanged(Change::Set);
            return;
        }
        if (now >= d->at.toMSecsSinceEpoch()) {
            d->armed = false;
            Q_EMIT timeout();
            return;
        }
        d->step.start(int(std::min<qint64>(d->at.toMSecsSinceEpoch() - now, boundedSleepMs)));
    });

    connect(&d->zone, &TimeZoneWatch::changed, this, [this] {
        stop();
        Q_EMIT clockChanged(Change::Zone);
    });

    if (systemBusPresent()) {
        // timedated says so after it has replaced /etc/localtime (which the watch may see too).
        QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(timedatePropertiesChanged(QString, QVariantMap, QStringList)));
        QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                             QStringLiteral("/org/freedesktop/login1"),
                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    }
}

WallClockTimer::~WallClockTimer() = default;

void WallClockTimer::arm(const QDateTime& at)
{
    stop();
    if (!at.isValid())
        return;
    d->at = at;
    d->armed = true;
    const qint64 target = at.toMSecsSinceEpoch();
    if (d->backend) {
        d->backend->arm(target);
        return;
    }
    d->monotonic.start();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    d->offsetMs = now;
    d->step.start(int(std::clamp<qint64>(target - now, 0, boundedSleepMs)));
}

void WallClockTimer::stop()
{
    d->armed = false;
    if (d->backend)
        d->backend->stop();
    d->step.stop();
}

bool WallClockTimer::isArmed() const
{
    return d->armed;
}

const QDateTime& WallClockTimer::armedFor() const
{
    return d->at;
}

bool WallClockTimer::noticesClockChanges() const
{
    return d->backend != nullptr;
}

void WallClockTimer::prepareForSleep(bool start)
{
    // Going to sleep needs nothing; waking does: the time slept through is the clock's news.
    if (start)
        return;
    stop();
    Q_EMIT clockChanged(Change::Woke);
}

void WallClockTimer::timedatePropertiesChanged(const QString&, const QVariantMap& changed,
                                               const QStringList& invalidated)
{
    if (!changed.contains(QStringLiteral("Timezone")) && !invalidated.contains(QStringLiteral("Timezone")))
        return;
    TimeZoneWatch::reread();
    stop();
    Q_EMIT clockChanged(Change::Zone);
}

} // namespace kanetoki
