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
const QString title = QStringLiteral("Kotodoke: 眠っている間に過ぎたアラーム");

bool toDesktop(const QString& lines)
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

bool tell(const QString& lines)
{
    if (toDesktop(lines))
        return true;
    QString oneLine = lines;
    oneLine.replace(u'\n', QStringLiteral("; "));
    std::fprintf(stderr, "kotodoke: missed while the computer slept: %s\n", qUtf8Printable(oneLine));
    std::fflush(stderr);
    return false;
}

} // namespace kanetoki::MissedNotice
