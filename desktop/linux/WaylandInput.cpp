// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kanetoki {

// The Qt::NoButton case makes the button handler in pointerListener return before it touches
// m_buttons, so a side button leaves no trace in later events.
Qt::MouseButton waylandButton(uint32_t code)
{
    switch (code) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

int waylandKey(xkb_keysym_t sym)
{
    // Qt has one key code per letter, so c and C both become Qt::Key_C; Shift travels in
    // modifiers() instead. The offset arithmetic relies on letters and digits being contiguous in
    // both the keysyms and the Qt codes.
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
        return Qt::Key_A + int(sym - XKB_KEY_a);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        return Qt::Key_A + int(sym - XKB_KEY_A);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
        return Qt::Key_0 + int(sym - XKB_KEY_0);
    switch (sym) {
    case XKB_KEY_Up:
        return Qt::Key_Up;
    case XKB_KEY_Down:
        return Qt::Key_Down;
    case XKB_KEY_Left:
        return Qt::Key_Left;
    case XKB_KEY_Right:
        return Qt::Key_Right;
    case XKB_KEY_Home:
        return Qt::Key_Home;
    case XKB_KEY_End:
        return Qt::Key_End;
    case XKB_KEY_Escape:
        return Qt::Key_Escape;
    case XKB_KEY_Return:
        return Qt::Key_Return;
    case XKB_KEY_KP_Enter:
        return Qt::Key_Enter;
    case XKB_KEY_space:
        return Qt::Key_Space;
    case XKB_KEY_Tab:
        return Qt::Key_Tab;
    case XKB_KEY_BackSpace:
        return Qt::Key_Backspace;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return Qt::Key_Shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return Qt::Key_Control;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
        return Qt::Key_Alt;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return Qt::Key_Super_L;
    default:
        return Qt::Key_unknown;
    }
}

// The object's own address is the listeners' data, so it must outlive any dispatch of the seat's
// events. There is no device yet after construction: capabilities() asks for the pointer and the
// keyboard once the compositor reports them.
WaylandSeat::WaylandSeat(wl_seat* seat, Targets targets)
    : m_targets(std::move(targets))
    , m_seat(seat)
    , m_xkb(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    wl_seat_add_listener(m_seat, &seatListener, this);
}

WaylandSeat::~WaylandSeat()
{
    // The proxies go with the connection.
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    if (m_xkb)
        xkb_context_unref(m_xkb);
}

// Must run before the surface is destroyed, or the next event would pass a dangling pointer to
// m_targets. While the focus is null, postMouse() and key() post nothing.
void WaylandSeat::forget(const wl_surface* surface)
{
    if (m_pointerFocus == surface)
        m_pointerFocus = nullptr;
    if (m_keyboardFocus == surface)
        m_keyboardFocus = nullptr;
}

void WaylandSeat::capabilities(uint32_t caps)
{
    // A device gone (the last keyboard unplugged, a virtual one closed) takes the capability with
    // it; one plugged in later is a new capability, to be asked for anew.
    if (!(caps & WL_SEAT_CAPABILITY_POINTER) && m_pointer) {
        // The release request tells the compositor too, but exists only from the version tested
        // here; for an older proxy, destroying the client side is all there is.
        if (wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(m_pointer);
        else
            wl_pointer_destroy(m_pointer);
        // The destroyed proxy can deliver no leave event, so what that handler would reset is
        // reset here. The null pointer lets a later capability create a new proxy.
        m_pointer = nullptr;
        m_pointerFocus = nullptr;
        m_buttons = Qt::NoButton;
        m_pressTarget = nullptr;
    }
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && m_keyboard) {
        if (wl_keyboard_get_version(m_keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(m_keyboard);
        else
            wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
        m_keyboardFocus = nullptr;
        m_pressedKeys.clear();
    }
    // The event repeats the full set on every change, so a device already held must not be asked
    // for again. When a keyboard joins a pointer, both bits are set and only the keyboard is new;
    // a second pointer proxy would deliver everything twice.
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &pointerListener, this);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &keyboardListener, this);
    }
}

// The button handler updates m_buttons first: as Qt expects, buttons() then includes the button on
// its press and no longer on its release.
void WaylandSeat::postMouse(int eventType, Qt::MouseButton button)
{
    const auto type = QEvent::Type(eventType);
    const WaylandInputTarget to = m_pointerFocus ? m_targets(m_pointerFocus) : WaylandInputTarget();
    if (!to.window)
        return;
    QWidget* window = to.window;
    // The pointer position is relative to the surface, which need not start at the widget's
    // corner: at (10, 5) on a surface with offset (0, 40), the widget position is (10, 45).
    const QPointF position = m_pointerPosition + QPointF(to.offset);
    QWidget* target = nullptr;
    // The QPointer turns null when the widget is deleted between press and release; the release
    // then goes to whatever lies under the pointer.
    if (type == QEvent::MouseButtonRelease && m_pressTarget)
        target = m_pressTarget; // the press's widget gets the release, as Qt's implicit grab does
    else if (QWidget* child = window->childAt(position.toPoint()))
        target = child;
    else
        target = window;
    if (type == QEvent::MouseButtonPress)
        m_pressTarget = target;
    // With left and right both held, releasing left leaves right in m_buttons and the target
    // stays; only the last release clears it.
    if (type == QEvent::MouseButtonRelease && !m_buttons)
        m_pressTarget = nullptr;
    const QPointF local = target->mapFrom(window, position);
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, local, position, window->mapToGlobal(position), button, m_buttons, modifiers()));
}

Qt::KeyboardModifiers WaylandSeat::modifiers() const
{
    Qt::KeyboardModifiers m;
    if (!m_xkbState)
        return m;
    // The call returns -1 when the keymap lacks the named modifier, so the result is compared with
    // 0 and not taken as a truth value. Effective covers held, latched and locked modifiers alike.
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(m_xkbState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_SHIFT))
        m |= Qt::ShiftModifier;
    if (active(XKB_MOD_NAME_CTRL))
        m |= Qt::ControlModifier;
    if (active(XKB_MOD_NAME_ALT))
        m |= Qt::AltModifier;
    if (active(XKB_MOD_NAME_LOGO))
        m |= Qt::MetaModifier;
    return m;
}

// m_pressedKeys holds the keys pressed since the focus came. If Enter is held while the surface
// gains focus, its release finds nothing to erase and is not posted.
void WaylandSeat::key(uint32_t code, bool pressed)
{
    // A key already down when the surface came is not taken for one pressed on it.
    if (pressed)
        m_pressedKeys.insert(code);
    else if (!m_pressedKeys.erase(code))
        return;
    const WaylandInputTarget to = m_keyboardFocus ? m_targets(m_keyboardFocus) : WaylandInputTarget();
    if (!to.window)
        return;
    int key = Qt::Key_unknown;
    QString text;
    if (m_xkbState) {
        // XKB keycodes are the evdev codes plus 8: KEY_A is 30 on the wire and 38 here.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_xkbState, code + 8);
        key = waylandKey(sym);
        char utf8[16] = {};
        xkb_state_key_get_utf8(m_xkbState, code + 8, utf8, sizeof utf8);
        text = QString::fromUtf8(utf8);
    }
    QCoreApplication::postEvent(to.window,
                                new QKeyEvent(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers(), text));
}

// The descriptor is ours to close, so an unknown format, a failed mapping and a keymap that does
// not compile all still end at the close().
void WaylandSeat::keymap(uint32_t format, int fd, uint32_t size)
{
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && m_xkb) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            xkb_keymap* keymap = xkb_keymap_new_from_string(m_xkb, static_cast<const char*>(map),
                                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(map, size);
            // The old keymap goes only once the new one has compiled; if that fails, keys keep
            // their previous layout. The new state starts without modifiers until the next
            // modifiers event.
            if (keymap) {
                if (m_xkbState)
                    xkb_state_unref(m_xkbState);
                if (m_keymap)
                    xkb_keymap_unref(m_keymap);
                m_keymap = keymap;
                m_xkbState = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
}

const wl_seat_listener WaylandSeat::seatListener = {
    [](void* data, wl_seat*, uint32_t caps) { static_cast<WaylandSeat*>(data)->capabilities(caps); },
    [](void*, wl_seat*, const char*) {},
};

// Binding the seat at a version that sends axis_value120 would reach the null slot at the end,
// where libwayland aborts; the later slots need handlers before the version is raised.
const wl_pointer_listener WaylandSeat::pointerListener = {
    [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* d = static_cast<WaylandSeat*>(data);
        d->m_pointerFocus = surface;
        d->m_pointerPosition = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, uint32_t, wl_surface*) {
        auto* d = static_cast<WaylandSeat*>(data);
        d->m_pointerFocus = nullptr;
        d->m_buttons = Qt::NoButton;
        d->m_pressTarget = nullptr;
    },
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* d = static_cast<WaylandSeat*>(data);
        d->m_pointerPosition = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        d->postMouse(QEvent::MouseMove, Qt::NoButton);
    },
    [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        auto* d = static_cast<WaylandSeat*>(data);
        const Qt::MouseButton button = waylandButton(code);
        if (button == Qt::NoButton)
            return;
        const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
        d->m_buttons.setFlag(button, pressed);
        d->postMouse(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    nullptr, // axis_value120 and later: not asked for (version 5)
};

const wl_keyboard_listener WaylandSeat::keyboardListener = {
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        static_cast<WaylandSeat*>(data)->keymap(format, fd, size);
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        // The array of keys already held is ignored, which is what lets key() tell them from new
        // presses.
        static_cast<WaylandSeat*>(data)->m_keyboardFocus = surface;
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
        auto* d = static_cast<WaylandSeat*>(data);
        d->m_keyboardFocus = nullptr;
        d->m_pressedKeys.clear();
    },
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        static_cast<WaylandSeat*>(data)->key(code, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
        // The protocol gives one layout group, which goes in as the locked layout, with the
        // depressed and latched ones left 0. Before the first keymap there is no state to update.
        auto* d = static_cast<WaylandSeat*>(data);
        if (d->m_xkbState)
            xkb_state_update_mask(d->m_xkbState, depressed, latched, locked, 0, 0, group);
    },
    [](void*, wl_keyboard*, int32_t, int32_t) {},
};

} // namespace kanetoki
