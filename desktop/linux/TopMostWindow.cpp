// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopMostWindow.h"

#include "DesktopSession.h"
#include "LayerShellCover.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

#ifdef KANETOKI_HAVE_XCB
// The monitor's area a covering window is shown over, and the area for which the window manager
// was found to put it elsewhere when asked for full screen.
constexpr const char* coverAreaProperty = "kanetoki.coverArea";
constexpr const char* spreadAreaProperty = "kanetoki.spreadArea";
// What a fractional scale factor may round a window's edges by.
constexpr int roundingSlack = 2;

// Whether the window manager spread the window over more than its monitor when it was asked for
// full screen on it: the window is then placed over the monitor without the full-screen state.
bool spreadBefore(const QWidget* window, const QRect& area)
{
    return window->property(spreadAreaProperty).toRect() == area;
}

// Over the monitor's area, frameless and above the others, without the window manager's full-screen
// state: the window manager has no say in its size.
void placeOverArea(QWidget* window, const QRect& area)
{
    if (window->windowState() & Qt::WindowFullScreen)
        window->setWindowState(Qt::WindowNoState);
    if (window->geometry() != area)
        window->setGeometry(area);
    window->raise();
}

// A window manager that does not know a monitor Qt has (RandR monitors set after it started; xfwm4
// also leaves out a monitor of `xrandr --setmonitor` that has no output of its own) gives a
// full-screen window the whole X screen: every monitor's cover across all of them, the message on
// the seam. Seen from the size the window gets, the cover gives up the full-screen state
// and is placed over its monitor itself.
class SpreadWatch : public QObject
{
public:
    static void watch(QWidget* window)
    {
        static SpreadWatch* watch = new SpreadWatch(qApp);
        window->removeEventFilter(watch);
        window->installEventFilter(watch);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize && event->type() != QEvent::Move)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QRect area = window->property(coverAreaProperty).toRect();
        if (!window->isVisible() || !area.isValid() || !(window->windowState() & Qt::WindowFullScreen))
            return false;
        if (area.adjusted(-roundingSlack, -roundingSlack, roundingSlack, roundingSlack).contains(window->geometry()))
            return false;
        window->setProperty(spreadAreaProperty, area);
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, window, [guard, area] {
            if (guard && guard->isVisible() && guard->property(coverAreaProperty).toRect() == area)
                placeOverArea(guard, area);
        });
        return false;
    }

private:
    using QObject::QObject;
};
#endif

// Full screen on the target monitor, or over its area where the window manager spread the window
// over more than that monitor before.
void fillMonitor(QWidget* window, [[maybe_unused]] const QScreen* target)
{
#ifdef KANETOKI_HAVE_XCB
    if (target && xConnection()) {
        const QRect area = target->geometry();
        window->setProperty(coverAreaProperty, area);
        SpreadWatch::watch(window);
        if (spreadBefore(window, area)) {
            placeOverArea(window, area);
            return;
        }
    }
#endif
    window->setWindowState(Qt::WindowFullScreen);
}

#ifdef KANETOKI_HAVE_XCB
// Sends the window manager a request about window id, as EWMH has a client do it.
void sendToWindowManager(xcb_connection_t* c, xcb_window_t id, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    int i = 0;
    for (uint32_t d : data)
        event.data.data32[i++] = d;
    xcb_send_event(c, 0, root->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Whether the clients the window manager stacks highest, from _NET_CLIENT_LIST_STACKING (bottom to
// top), are the windows given, no other among them.
bool stackedOnTop(xcb_connection_t* c, xcb_window_t root, xcb_atom_t stacking, const std::vector<xcb_window_t>& ours)
{
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    bool onTop = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW) {
        const auto n = size_t(xcb_get_property_value_length(reply)) / sizeof(xcb_window_t);
        const auto* list = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        onTop = n >= ours.size() && std::all_of(list + (n - ours.size()), list + n, [&](xcb_window_t w) {
                    return std::find(ours.begin(), ours.end(), w) != ours.end();
                });
    }
    free(reply);
    return onTop;
}

// Keeps the covering window on top while it shows. Window managers put a full-screen window that
// has the focus in a layer of its own above the "above" one (xfwm4, icewm), and some drop the above
// state of a window mapped full screen; so whenever the stacking or the active window changes on
// the screen (a window mapped, raised, gone full screen), the window asks again to be above and
// full screen, and to be raised and active, as a pager asks for it. The covers of the other
// monitors are raised with it (one X screen may have several monitors), the main one keeping the
// focus.
class Keeper : public QObject, public QAbstractNativeEventFilter
{
public:
    static Keeper& instance()
    {
        static Keeper* keeper = new Keeper(qApp);
        return *keeper;
    }

    void keep(QWidget* window)
    {
        xcb_connection_t* c = xConnection();
        if (!c)
            return;
        m_window = window;
        m_others.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        if (!m_watching) {
            m_watching = true;
            watchRoot(c);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        m_check.start();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !m_window || !m_window->isVisible())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root && (notify->atom == m_stacking || notify->atom == m_active))
            m_check.start();
        return false;
    }

    // A cover of another monitor, kept above with the main one while it shows.
    void keepAlso(QWidget* window)
    {
        if (!m_others.contains(window))
            m_others.append(window);
        if (m_window && m_window->isVisible())
            m_check.start();
    }

private:
    explicit Keeper(QObject* parent)
        : QObject(parent)
    {
        // A burst of changes (a window mapped, focused and made full screen) is looked at once.
        m_check.setSingleShot(true);
        m_check.setInterval(30);
        connect(&m_check, &QTimer::timeout, this, &Keeper::check);
    }

    void watchRoot(xcb_connection_t* c)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        m_stacking = internAtom(c, "_NET_CLIENT_LIST_STACKING");
        m_active = internAtom(c, "_NET_ACTIVE_WINDOW");
        m_state = internAtom(c, "_NET_WM_STATE");
        m_above = internAtom(c, "_NET_WM_STATE_ABOVE");
        m_fullScreen = internAtom(c, "_NET_WM_STATE_FULLSCREEN");
        // The root's event mask is this connection's own, shared with Qt: add to it, replace nothing.
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        free(attributes);
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    void check()
    {
        xcb_connection_t* c = xConnection();
        if (!c || !m_window || !m_window->isVisible())
            return;
        const auto id = static_cast<xcb_window_t>(m_window->winId());
        // The covers on this X screen: another X screen's are stacked by a window manager of its own.
        const QList<QScreen*> siblings = m_window->screen()->virtualSiblings();
        QList<QWidget*> sameScreen;
        std::vector<xcb_window_t> others;
        for (const QPointer<QWidget>& w : std::as_const(m_others)) {
            if (w && w->isVisible() && siblings.contains(w->screen())) {
                sameScreen.append(w);
                others.push_back(static_cast<xcb_window_t>(w->winId()));
            }
        }
        constexpr uint32_t add = 1;
        constexpr uint32_t fromPager = 2;
        // xfwm4 leaves out the above state of a window mapped full screen: asked for on its own, it
        // is kept.
        for (xcb_window_t w : others) {
            if (!hasState(c, w, m_above))
                sendToWindowManager(c, w, m_state, {add, m_above, 0, fromPager, 0});
        }
        if (!hasState(c, id, m_above))
            sendToWindowManager(c, id, m_state, {add, m_above, 0, fromPager, 0});
        std::vector<xcb_window_t> ours = others;
        ours.push_back(id);
        if (stackedOnTop(c, m_root, m_stacking, ours)) {
            xcb_flush(c);
            return;
        }
        // Another program that keeps itself on top the same way would make this a loop.
        if (!m_since.isValid() || m_since.elapsed() > 60000) {
            m_since.start();
            m_assertions = 0;
        }
        if (++m_assertions > maxAssertionsPerMinute)
            return;
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        for (QWidget* w : std::as_const(sameScreen)) {
            const auto other = static_cast<xcb_window_t>(w->winId());
            if (!spreadBefore(w, w->property(coverAreaProperty).toRect()))
                sendToWindowManager(c, other, m_state, {add, m_fullScreen, 0, fromPager, 0});
            xcb_configure_window(c, other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        if (!spreadBefore(m_window, m_window->property(coverAreaProperty).toRect()))
            sendToWindowManager(c, id, m_state, {add, m_fullScreen, 0, fromPager, 0});
        sendToWindowManager(c, id, m_state, {add, m_above, 0, fromPager, 0});
        sendToWindowManager(c, id, m_active, {fromPager, XCB_CURRENT_TIME, 0, 0, 0});
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(c);
    }

    bool hasState(xcb_connection_t* c, xcb_window_t id, xcb_atom_t state) const
    {
        xcb_get_property_reply_t* reply
            = xcb_get_property_reply(c, xcb_get_property(c, 0, id, m_state, XCB_ATOM_ATOM, 0, 1024), nullptr);
        bool found = false;
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int n = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            found = std::find(data, data + n, state) != data + n;
        }
        free(reply);
        return found;
    }

    static constexpr int maxAssertionsPerMinute = 60;
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_others;
    QTimer m_check;
    QElapsedTimer m_since;
    int m_assertions = 0;
    bool m_watching = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_stacking = XCB_ATOM_NONE;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_above = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
};
#endif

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
    cover(window, screen());
}

void cover(QWidget* window, QScreen* target)
{
    const bool main = target == screen();
    if (LayerShellCover* layer = LayerShellCover::instance()) {
        // Drawn by the cover, never mapped by Qt; shown for Qt all the same, so that the widget's
        // own logic (visible, hidden, laid out) is the one that counts.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        if (target && window->geometry() != target->geometry())
            window->setGeometry(target->geometry());
        window->show();
        layer->cover(window, target);
        return;
    }
    if (target) { // none while every monitor is unplugged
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
    fillMonitor(window, target);
    window->show();
    if (wasVisible) // a window being mapped comes up on top anyway
        window->raise();
    if (!main) {
        window->raise();
#ifdef KANETOKI_HAVE_XCB
        Keeper::instance().keepAlso(window);
#endif
        return;
    }
    window->activateWindow();
#ifdef KANETOKI_HAVE_XCB
    Keeper::instance().keep(window);
#endif
}

bool isOnScreen(const QWidget* window)
{
    if (const LayerShellCover* layer = LayerShellCover::instance(); layer && layer->holds(window))
        return layer->isDrawn(window);
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && handle->isExposed();
}

std::optional<QString> limitation()
{
    const bool native = runsOnNativeWayland();
    const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!waylandSession && !native)
        return std::nullopt; // X11: the window manager keeps it on top
    if (LayerShellCover::instance())
        return std::nullopt;
    // Why Qt is on Wayland itself: chosen, or no X server to reach.
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    QString why;
    if (platforms.startsWith(QLatin1String("wayland")))
        why = QStringLiteral("Wayland, as QT_QPA_PLATFORM=%1 asks,").arg(platforms);
    else if (qEnvironmentVariableIsEmpty("DISPLAY"))
        why = QStringLiteral("Wayland without XWayland (DISPLAY is not set),");
    else
        why = QStringLiteral("Wayland, the X display %1 not answering,").arg(qEnvironmentVariable("DISPLAY"));
    if (native)
        return QStringLiteral("running on %1 and the compositor has no layer shell: the alarms come, but the message "
                              "screen cannot be kept above other windows there")
            .arg(why);
    return QStringLiteral("running through XWayland, and the Wayland compositor has no layer shell: the message "
                          "screen is kept above X11 windows, but a Wayland window may come over it");
}

} // namespace kanetoki::TopMostWindow
