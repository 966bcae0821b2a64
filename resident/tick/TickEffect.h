// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kanetoki {

// How the clock came to pass minutes without a tick: what a notice of alarms missed says happened.
enum class ClockJump
{
    Slept, // the machine slept (or the program could not run)
    ClockSet, // the clock was set forward
    ZoneChanged, // the time zone changed to one ahead
};

// One thing a tick asks the message screen or the speech control to do. A tick's effects are
// carried out in the order given.
struct TickEffect
{
    enum class Kind
    {
        Show, // put text on the message screen, bring it over the screen and draw it
        Speak, // hand the alarm's message to the speech control
        Announce, // hand the hour signal's text to the speech control
        Hide, // hide the message screen (nothing happens when it is hidden already)
        Notify, // tell the desktop, once, of alarms missed long ago (a notification, or stderr)
    };

    Kind kind;
    QString text; // empty for Hide
    ClockJump jump = ClockJump::Slept; // Notify: why the alarms were missed

    static TickEffect show(const QString& message) { return {Kind::Show, message}; }
    static TickEffect speak(const QString& text) { return {Kind::Speak, text}; }
    static TickEffect announce(const QString& text) { return {Kind::Announce, text}; }
    static TickEffect hide() { return {Kind::Hide, {}}; }
    static TickEffect notify(const QString& text, ClockJump jump = ClockJump::Slept)
    {
        return {Kind::Notify, text, jump};
    }

    bool operator==(const TickEffect&) const = default;
};

using TickEffects = QList<TickEffect>;

} // namespace kanetoki
