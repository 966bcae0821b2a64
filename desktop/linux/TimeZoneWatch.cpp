// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeZoneWatch.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kanetoki {

namespace {

// A replacement is a few events (a new link written, renamed over the old): one look after them.
constexpr int settleMs = 100;

// The file TZ names, when it names one ("/path", ":/path", "Area/City"), else empty.
QByteArray tzFile()
{
    QByteArray tz = qgetenv("TZ");
    if (tz.startsWith(':'))
        tz = tz.mid(1);
    if (tz.isEmpty())
        return {};
    if (!tz.startsWith('/'))
        tz = "/usr/share/zoneinfo/" + tz;
    return QFileInfo(QFile::decodeName(tz)).isFile() ? tz : QByteArray();
}

// What the zone makes of the clock: the offsets and names in force over the coming year. The
// mount table changes for many reasons, and a new zone file may hold the old zone.
QByteArray zoneState()
{
    QByteArray state;
    const time_t now = ::time(nullptr);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const time_t t = now + time_t(quarter) * 91 * 86400;
        tm local {};
        ::localtime_r(&t, &local);
        state += QByteArray::number(qlonglong(local.tm_gmtoff)) + ' ' + (local.tm_zone ? local.tm_zone : "") + ';';
    }
    return state;
}

} // namespace

struct TimeZoneWatch::Private
{
    int inotify = -1;
    int mounts = -1;
    std::unique_ptr<QSocketNotifier> inotifyNotifier;
    std::unique_ptr<QSocketNotifier> mountsNotifier;
    std::vector<QByteArray> names; // the file names in the watched folders that matter
    QTimer settle;
    QByteArray state; // zoneState() when last looked at
};

TimeZoneWatch::TimeZoneWatch(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->settle.setSingleShot(true);
    d->settle.setInterval(settleMs);
    connect(&d->settle, &QTimer::timeout, this, [this] {
        reread();
        QByteArray state = zoneState();
        if (state == d->state)
            return;
        d->state = std::move(state);
        Q_EMIT changed();
    });
    d->state = zoneState();

    d->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->inotify >= 0) {
        constexpr uint32_t mask = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB;
        const auto watch = [&](const QByteArray& path) {
            const QFileInfo info(QFile::decodeName(path));
            d->names.push_back(QFile::encodeName(info.fileName()));
            ::inotify_add_watch(d->inotify, QFile::encodeName(info.absolutePath()).constData(), mask);
        };
        watch("/etc/localtime");
        watch("/etc/timezone");
        const QByteArray named = tzFile();
        if (!named.isEmpty())
            watch(named);
        d->inotifyNotifier = std::make_unique<QSocketNotifier>(d->inotify, QSocketNotifier::Read);
        connect(d->inotifyNotifier.get(), &QSocketNotifier::activated, this, [this] {
            alignas(inotify_event) char buffer[4096];
            bool ours = false;
            for (;;) {
                const ssize_t n = ::read(d->inotify, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    for (const QByteArray& name : d->names) {
                        if (event->len > 0 && std::strcmp(event->name, name.constData()) == 0)
                            ours = true;
                    }
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            if (ours)
                d->settle.start();
        });
    }

    // A file bound over /etc/localtime is a mount, which inotify does not tell: the mount table
    // of the process is pollable and reports each change as an exceptional condition.
    d->mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (d->mounts >= 0) {
        d->mountsNotifier = std::make_unique<QSocketNotifier>(d->mounts, QSocketNotifier::Exception);
        connect(d->mountsNotifier.get(), &QSocketNotifier::activated, this, [this] { d->settle.start(); });
    }
}

TimeZoneWatch::~TimeZoneWatch()
{
    d->inotifyNotifier.reset();
    d->mountsNotifier.reset();
    if (d->inotify >= 0)
        ::close(d->inotify);
    if (d->mounts >= 0)
        ::close(d->mounts);
}

void TimeZoneWatch::reread()
{
    // glibc reads the zone file again when it changed only while TZ is unset; with TZ set it keeps
    // what it read as long as TZ reads the same. Another spelling of the same file (a "./" before
    // its name) makes it read the file, and TZ goes back to what it was.
    const QByteArray tz = qgetenv("TZ");
    if (!tzFile().isEmpty()) {
        QByteArray other = tz.startsWith(':') ? tz.mid(1) : tz;
        other.insert(other.lastIndexOf('/') + 1, "./");
        qputenv("TZ", other);
        ::tzset();
        qputenv("TZ", tz);
    }
    ::tzset();
}

} // namespace kanetoki
