// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MissedNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdio>

namespace kanetoki::MissedNotice {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
bool toDesktop(const QString& title, const QString& lines)
{
    // Without an address libdbus would try to launch a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    call << QStringLiteral("Kotodoke") << uint(0) << QStringLiteral("kanetoki") << title << body(lines) << QStringList()
         << QVariantMap() << int(-1);
    // Not waited for: the tick must not stall on a slow server.
    return bus.send(call);
}

} // namespace

QString body(const QString& lines)
{
    // The three the markup gives a meaning to; quotes are left, as a server without markup shows
    // the body as it comes.
    QString escaped;
    escaped.reserve(lines.size());
    for (const QChar c : lines) {
        if (c == u'&')
            escaped += QLatin1String("&amp;");
        else if (c == u'<')
            escaped += QLatin1String("&lt;");
        else if (c == u'>')
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString title(ClockJump jump)
{
    switch (jump) {
    case ClockJump::ClockSet:
        return QStringLiteral("Kotodoke: 時計が進められて過ぎたアラーム");
    case ClockJump::ZoneChanged:
        return QStringLiteral("Kotodoke: タイムゾーンが変わって過ぎたアラーム");
    case ClockJump::Slept:
        break;
    }
    return QStringLiteral("Kotodoke: 眠っている間に過ぎたアラーム");
}

const char* why(ClockJump jump)
{
    switch (jump) {
    case ClockJump::ClockSet:
        return "passed when the clock was set forward";
    case ClockJump::ZoneChanged:
        return "passed when the time zone changed";
    case ClockJump::Slept:
        break;
    }
    return "missed while the computer slept";
}

bool tell(const QString& lines, ClockJump jump)
{
    if (toDesktop(title(jump), lines))
        return true;
    QString oneLine = lines;
    oneLine.replace(u'\n', QStringLiteral("; "));
    std::fprintf(stderr, "kotodoke: %s: %s\n", why(jump), qUtf8Printable(oneLine));
    std::fflush(stderr);
    return false;
}

} // namespace kanetoki::MissedNotice
