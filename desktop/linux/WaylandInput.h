// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace kanetoki {

// What the compositor's input events mean to Qt, for the windows the cover draws itself.
// The Qt button of a pointer button's evdev code; Qt::NoButton for buttons the windows do not use.
Qt::MouseButton waylandButton(uint32_t code);
// The Qt key of a keysym, as far as the message screen tells keys apart (S, or any other).
int waylandKey(xkb_keysym_t sym);

} // namespace kanetoki
