// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace kanetoki {

// The time zone whose wall clock the alarms are times of: a given zone (the tests', so they run
// alike whatever the machine's zone is), or the system's local time as the C library reads it
// now. It answers, for a name of the wall clock (a date and a time), when that name comes: a time
// that a spring-forward gap skips comes at the gap's end, a time that a fall-back repeats comes
// twice. Offsets are looked up, never cached, so a zone changed under the program is followed.
class ClockZone
{
public:
    ClockZone() = default; // the system's local time
    explicit ClockZone(const QTimeZone& zone); // an invalid zone: the system's local time

    bool isSystem() const { return !m_zone.isValid(); }
    const QTimeZone& zone() const { return m_zone; }

    // The same instant as this zone's wall clock shows it.
    QDateTime toZone(const QDateTime& instant) const;
    // Seconds the wall clock is ahead of UTC at the instant (ms since 1970).
    int offsetAt(qint64 epochMs) const;

    // When the wall clock reads date and time: the first instant that reads it, or, in a gap, the
    // gap's end. later is the second instant of a repeated time (unset otherwise); inGap says the
    // time does not exist on that date.
    struct When
    {
        qint64 first = 0; // ms since 1970
        std::optional<qint64> later;
        bool inGap = false;
    };
    When when(QDate date, QTime time) const;

    // The first instant in (from, to] (ms since 1970) whose offset differs from the one at from.
    std::optional<qint64> nextChange(qint64 from, qint64 to) const;

private:
    QTimeZone m_zone;
};

} // namespace kanetoki
