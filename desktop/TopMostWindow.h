// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>

#include <optional>

class QScreen;
class QWidget;

namespace kanetoki {

// Putting a window above all others over the whole screen, as the message screen needs. Where the
// Wayland compositor has the wlr layer shell (sway, Hyprland, KDE's kwin...), the window is drawn on
// its overlay layer, above full-screen windows, whichever platform Qt runs on. Otherwise on X11
// (and XWayland) the window manager does the keeping on top: the window asks for full screen and
// the "above" layer, has no frame and stays out of the task bar.
namespace TopMostWindow {

// The flags a window is created with.
Qt::WindowFlags flags();

// The display the window covers: the primary screen.
QScreen* screen();

// Shows the window over the whole of that screen, raised and activated, ending the screen saver
// and waking the monitor first.
void cover(QWidget* window);
// The same over another monitor's screen, for a window that shows there alongside the main one:
// kept above the others too, but the main one keeps the focus.
void cover(QWidget* window, QScreen* screen);

// Whether the window shows where the user sees it: exposed by the window system, or drawn on
// the compositor's overlay layer.
bool isOnScreen(const QWidget* window);

// What is uncertain about keeping the window on top in this session, in a sentence for stderr
// (call once the QApplication exists), or nothing where it is kept there.
std::optional<QString> limitation();

} // namespace TopMostWindow

} // namespace kanetoki
