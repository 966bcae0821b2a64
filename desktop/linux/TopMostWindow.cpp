#include "TopMostWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#ifdef KANETOKI_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace kanetoki::TopMostWindow {

namespace {

#ifdef KANETOKI_HAVE_XCB
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The application's X connection, or null off X11 (the offscreen platform answers for X11 without
// a connection).
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
#endif

// Keeps the window out of the task bar and the pager. Qt asks for that only for some window types,
// and a window manager drops the states of a window when it is hidden, so they are set again on the
// unmapped window before every showing.
void skipTaskBar([[maybe_unused]] QWidget* window)
{
#ifdef KANETOKI_HAVE_XCB
    xcb_connection_t* c = xConnection();
    if (!c || window->isVisible())
        return;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    static const xcb_atom_t netWmState = internAtom(c, "_NET_WM_STATE");
    static const xcb_atom_t wanted[]
        = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"), internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (netWmState == XCB_ATOM_NONE)
        return;

    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, id, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    free(reply);
    for (xcb_atom_t a : wanted) {
        if (a != XCB_ATOM_NONE && std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
#endif
}

// The window's own background in the X server, black: at a fractional scale factor Qt paints a
// window a pixel narrower or shorter than it is (its backing store is its logical size times the
// scale, rounded down), and without a background the server leaves that strip as it was, so the
// desktop behind showed through at the edge of the message screen.
void blackBackground([[maybe_unused]] QWidget* window)
{
#ifdef KANETOKI_HAVE_XCB
    xcb_connection_t* c = xConnection();
    if (!c)
        return;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const uint32_t black = 0; // black in the TrueColor visuals Qt uses
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &black);
#endif
}

// Ends the screen saver and wakes a monitor put to sleep (ForceScreenSaver Reset, as `xset s reset`
// does): the message screen is of no use on a blank or dark monitor at 07:30.
void wakeScreen()
{
#ifdef KANETOKI_HAVE_XCB
    xcb_connection_t* c = xConnection();
    if (!c)
        return;
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    xcb_flush(c);
#endif
}

} // namespace

Qt::WindowFlags flags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

void cover(QWidget* window)
{
    if (QScreen* target = screen()) { // none while every monitor is unplugged
        if (window->screen() != target)
            window->setScreen(target);
        const QRect area = target->geometry();
        if (window->geometry() != area)
            window->setGeometry(area);
    }
    const bool wasVisible = window->isVisible();
    wakeScreen();
    skipTaskBar(window);
    blackBackground(window);
    window->setWindowState(Qt::WindowFullScreen);
    window->show();
    if (wasVisible) // a window being mapped comes up on top anyway
        window->raise();
    window->activateWindow();
}

} // namespace kanetoki::TopMostWindow
