// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QScreen;
class QWidget;

namespace kanetoki {

// Putting a window above all others over the whole screen, as the message screen needs. On X11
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

} // namespace TopMostWindow

} // namespace kanetoki
