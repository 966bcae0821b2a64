// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TickEffect.h"

#include <QString>

namespace kanetoki {

// Tells the user, once, of alarms whose minute passed long ago while the machine slept, or that a
// clock or zone set forward passed over, in words for which it was: a desktop notification through
// org.freedesktop.Notifications when a notification server is on the session bus, otherwise a line on stderr. No bus is
// started for it and no server activated.
namespace MissedNotice {

// True when the notification went to the desktop, false when it went to stderr.
bool tell(const QString& lines, ClockJump jump = ClockJump::Slept);

// The notice's title and the words of its line on stderr for what happened.
QString title(ClockJump jump);
const char* why(ClockJump jump);

// The notification's body for the lines: servers may take it as markup, so &, < and > are
// escaped and the messages are shown as typed (<b>太字</b> is not drawn bold).
QString body(const QString& lines);

} // namespace MissedNotice

} // namespace kanetoki
