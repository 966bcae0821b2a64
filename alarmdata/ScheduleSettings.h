// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"

#include <QString>
#include <QStringList>

namespace kanetoki {

// Kotodoke's program-wide settings beyond the hour signal, in the section [Schedule] of
// Kanetoki.ini (the Windows programs read no such section):
//
//     [Schedule]
//     SnoozeMinutes=5        minutes until a snoozed alarm comes again (1 to 720)
//     GraceMinutes=10        how late a missed alarm is still given (0 to 720; 0: never late)
//     QuietHours=23:00-06:59 no hour signal from the first minute to the last, both included;
//                            empty (the default): none
//     Monitors=every         the message screen covers every monitor, or "primary" only
struct ScheduleSettings
{
    static inline const QString section = QStringLiteral("Schedule");

    int snoozeMinutes = 5;
    int graceMinutes = 10;
    int quietFrom = -1; // minute of the day, -1 for no quiet hours
    int quietTo = -1;
    bool everyMonitor = true;

    bool hasQuietHours() const { return quietFrom >= 0; }

    // True when the hour signal is to keep quiet at this minute of the day (0..1439); the quiet
    // hours may run across midnight.
    bool isQuiet(int minuteOfDay) const;

    // "23:00-06:59", or "" for none.
    QString quietHoursText() const;

    // The settings of a settings file's text. A value that cannot be read keeps its default and is
    // told in problems ("GraceMinutes=abc: not a number of minutes from 0 to 720").
    static ScheduleSettings fromText(const QString& content, QStringList* problems = nullptr);

    // Reads the settings file; a missing or unreadable file gives the defaults.
    static ScheduleSettings read(const QString& settingsFile, QStringList* problems = nullptr);

    // Writes the four keys into the settings file, every other line kept as it was (atomic). Given
    // the settings before, only the keys whose values differ from them are written.
    MaybeError write(const QString& settingsFile, const ScheduleSettings* before = nullptr) const;

    bool operator==(const ScheduleSettings&) const = default;
};

} // namespace kanetoki
