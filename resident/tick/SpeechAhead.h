// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QStringList>

namespace kanetoki {

class AlarmTick;
class WakePlan;

// What the resident asks the speech side to render ahead: the texts of the next minute that has
// something to say (its alarms' messages, then the hour signal's announcement), so their sound is
// ready when the minute comes. Only that minute is looked at, through the table's index: a list of a
// million alarms costs no more than the few of that minute.
struct SpeechAhead
{
    QDateTime minute; // the start of that minute; invalid when nothing is ever due
    QStringList texts; // at most maxTexts, in the order they will be spoken

    static constexpr int maxTexts = 8;

    // After now (local wall clock), within the next day. The plan says which minutes are due, the
    // tick what they say.
    static SpeechAhead after(const QDateTime& now, const WakePlan& plan, const AlarmTick& tick);

    bool operator==(const SpeechAhead&) const = default;
};

} // namespace kanetoki
