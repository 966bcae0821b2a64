#include "DesktopSession.h"

#include <QStringList>

#ifdef KANETOKI_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kanetoki {

namespace {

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

} // namespace

std::optional<QString> desktopUnavailable()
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
    if (!xcb)
        return std::nullopt; // Qt's Wayland client has its own default socket
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (waylandSession)
            return std::nullopt;
        return QStringLiteral("no desktop session to show windows in (DISPLAY is not set)");
    }
    if (!xServerAnswers() && !waylandSession)
        return QStringLiteral("cannot reach the X display %1").arg(display);
    return std::nullopt;
}

} // namespace kanetoki
