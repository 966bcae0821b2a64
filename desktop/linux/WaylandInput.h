// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <Qt>

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <set>

class QWidget;
struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_seat;
struct wl_seat_listener;
struct wl_surface;

namespace kanetoki {

// What the compositor's input events mean to Qt, for the windows the cover draws itself.
// The Qt button of a pointer button's evdev code; Qt::NoButton for buttons the windows do not use.
Qt::MouseButton waylandButton(uint32_t code);
// The Qt key of a keysym, as far as the message screen and the menu tell keys apart.
int waylandKey(xkb_keysym_t sym);

// Where a surface's input goes: the widget it shows (null for none yet) and where the surface's
// top left lies in that widget.
struct WaylandInputTarget
{
    QWidget* window = nullptr;
    QPoint offset;
};

// The keys and clicks a seat gives our own surfaces, sent to the widgets they show as Qt events
// through the event queue, as the window system's are, so a dismissal never runs inside the
// Wayland dispatch.
class WaylandSeat
{
public:
    using Targets = std::function<WaylandInputTarget(wl_surface*)>;
    WaylandSeat(wl_seat* seat, Targets targets);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    // A surface of ours is going: it has the focus no more.
    void forget(const wl_surface* surface);

private:
    void capabilities(uint32_t caps);
    void postMouse(int type, Qt::MouseButton button);
    Qt::KeyboardModifiers modifiers() const;
    void key(uint32_t code, bool pressed);
    void keymap(uint32_t format, int fd, uint32_t size);

    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;
    static const wl_keyboard_listener keyboardListener;

    Targets m_targets;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_surface* m_pointerFocus = nullptr;
    QPointF m_pointerPosition;
    Qt::MouseButtons m_buttons;
    QPointer<QWidget> m_pressTarget;
    wl_surface* m_keyboardFocus = nullptr;
    std::set<uint32_t> m_pressedKeys;
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_xkbState = nullptr;
};

} // namespace kanetoki
