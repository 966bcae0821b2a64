// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockZone.h"

#include <algorithm>

namespace kanetoki {

namespace {

constexpr qint64 dayMs = 24 * 3600 * 1000LL;
// Offsets are sampled this far apart when a change is looked for; no zone changes its offset
// twice within it.
constexpr qint64 sampleMs = 6 * 3600 * 1000LL;

// The wall clock's reading as if it were UTC: ms since 1970 of the name.
qint64 nameMs(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

ClockZone::ClockZone(const QTimeZone& zone)
    : m_zone(zone)
{ }

QDateTime ClockZone::toZone(const QDateTime& instant) const
{
    return m_zone.isValid() ? instant.toTimeZone(m_zone) : instant.toLocalTime();
}

int ClockZone::offsetAt(qint64 epochMs) const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC);
    return m_zone.isValid() ? m_zone.offsetFromUtc(utc) : utc.toLocalTime().offsetFromUtc();
}

std::optional<qint64> ClockZone::nextChange(qint64 from, qint64 to) const
{
    const int offset = offsetAt(from);
    for (qint64 lo = from; lo < to;) {
        const qint64 hi = std::min(lo + sampleMs, to);
        if (offsetAt(hi) != offset) {
            // The first second of the new offset, by halving.
            qint64 a = lo, b = hi;
            while (b - a > 1000) {
                const qint64 mid = a + (b - a) / 2000 * 1000;
                if (offsetAt(mid) == offset)
                    a = mid;
                else
                    b = mid;
            }
            return b;
        }
        lo = hi;
    }
    return std::nullopt;
}

ClockZone::When ClockZone::when(QDate date, QTime time) const
{
    // The instants that read this name lie within a day of it; the offsets a day before and after
    // are the two the name can be read with.
    const qint64 name = nameMs(date, time);
    const int before = offsetAt(name - dayMs);
    const int after = offsetAt(name + dayMs);
    const qint64 a = name - qint64(before) * 1000;
    const qint64 b = name - qint64(after) * 1000;
    const bool aReads = offsetAt(a) == before;
    const bool bReads = after != before && offsetAt(b) == after;
    When w;
    if (aReads && bReads) {
        w.first = std::min(a, b);
        w.later = std::max(a, b);
    } else if (aReads || bReads) {
        w.first = aReads ? a : b;
    } else {
        // Skipped: the clock goes from before the name to after it at the change between.
        w.inGap = true;
        w.first = nextChange(std::min(a, b), std::max(a, b)).value_or(std::max(a, b));
    }
    return w;
}

} // namespace kanetoki
