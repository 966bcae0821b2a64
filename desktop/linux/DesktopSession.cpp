// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopSession.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

#ifdef KANETOKI_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kanetoki {

namespace {

// What DBUS_SESSION_BUS_ADDRESS holds where the session offers no bus: an address libdbus refuses
// at once, so neither Qt nor a plugin can make it launch a bus.
constexpr const char* noBus = "disabled:";

// Whether the X server named by DISPLAY answers.
bool xServerAnswers()
{
#ifdef KANETOKI_HAVE_XCB
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
#else
    return true; // Qt will tell
#endif
}

bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

// The compositor's socket: WAYLAND_DISPLAY is a name in XDG_RUNTIME_DIR, or a path.
bool waylandSocketThere()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString path = QDir::isAbsolutePath(name) ? name : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
    return QFileInfo::exists(path);
}

} // namespace

std::optional<QString> desktopUnavailable()
{
    return desktopUnavailable(waylandPluginInstalled());
}

std::optional<QString> desktopUnavailable(bool waylandPlugin)
{
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    bool xcb = platforms.isEmpty();
    bool wayland = platforms.isEmpty();
    // "xcb;wayland": the platforms Qt tries, in order, each perhaps with options after a colon
    for (const QString& p : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = p.section(u':', 0, 0).trimmed();
        if (name == QLatin1String("xcb"))
            xcb = true;
        else if (name.startsWith(QLatin1String("wayland")))
            wayland = true;
        else if (!xcb && !wayland)
            return std::nullopt; // offscreen, vnc, eglfs... first: Qt's affair
    }
    if (!xcb && !wayland)
        return std::nullopt;

    const bool waylandSession = wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const auto noWayland = [&]() -> std::optional<QString> {
        if (!waylandPlugin)
            return QStringLiteral("Qt's Wayland platform is not installed (Debian package qt6-wayland)");
        return std::nullopt;
    };
    if (!xcb)
        return noWayland(); // Qt's Wayland client has its own default socket
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (waylandSession) {
            if (std::optional<QString> problem = noWayland())
                return QStringLiteral("no X display (DISPLAY is not set), and %1").arg(*problem);
            return std::nullopt;
        }
        return QStringLiteral("no desktop session to show windows in (DISPLAY is not set)");
    }
    if (!xServerAnswers()) {
        if (!waylandSession)
            return QStringLiteral("cannot reach the X display %1").arg(display);
        if (std::optional<QString> problem = noWayland())
            return QStringLiteral("cannot reach the X display %1, and %2").arg(display, *problem);
    }
    return std::nullopt;
}

std::optional<QString> prepareDesktopSession()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", noBus);

    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // XWayland where it answers; Wayland itself otherwise, chosen here rather than left to Qt's
        // list, which would first warn that it could not reach the X server.
        const bool x = !qEnvironmentVariableIsEmpty("DISPLAY") && xServerAnswers();
        qputenv("QT_QPA_PLATFORM", x || !waylandSocketThere() ? "xcb;wayland" : "wayland");
    }
    return desktopUnavailable();
}

bool sessionBusOffered()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return !address.isEmpty() && address != noBus;
}

bool runsOnNativeWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace kanetoki
