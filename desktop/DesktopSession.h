// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace kanetoki {

// Whether there is a desktop to put windows on, asked before the QApplication is made. Without one
// Qt ends the program with abort() and a paragraph about platform plugins, which tells a user
// nothing (and leaves a core dump); the programs say this instead and exit with status 1.
// Returns what is wrong, or nothing when Qt should be able to start. A platform chosen in
// QT_QPA_PLATFORM other than xcb or wayland (offscreen, vnc...) is left to Qt.
std::optional<QString> desktopUnavailable();
// The same with the presence of Qt's Wayland platform plugin given (the tests' form).
std::optional<QString> desktopUnavailable(bool waylandPluginInstalled);

// Everything both programs settle with the desktop before the QApplication exists, in one place:
// - In a Wayland session with no platform chosen in QT_QPA_PLATFORM, X11 (XWayland) is asked for,
//   since Wayland lets no window keep itself on top of the others; Wayland itself where there is
//   no X server to reach, so the programs still run there, only without a top-most window.
// - A session bus is never started: without DBUS_SESSION_BUS_ADDRESS, libdbus would launch one of
//   its own through dbus-launch that outlives the program, so D-Bus is then left alone entirely.
// Then checks as desktopUnavailable() does, and returns what is wrong, if anything.
std::optional<QString> prepareDesktopSession();

// Whether the session offers a D-Bus (DBUS_SESSION_BUS_ADDRESS is set).
bool sessionBusOffered();

// Whether the application runs on a Wayland compositor itself rather than on X11 (call once the
// QApplication exists): no window can then be kept above the others.
bool runsOnNativeWayland();

} // namespace kanetoki
