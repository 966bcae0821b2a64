// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmSchedule.h"

#include "AlarmTable.h"
#include "GivenMinutes.h"
#include "JapaneseHolidays.h"

#include <QStringList>

#include <algorithm>

namespace kanetoki {

namespace {

// Decides which alarms ring in a given minute, and finds those that passed unseen, were snoozed or
// come next. Date and clock text are turned into a minute stamp, so spans across midnight are
// plain integer arithmetic, and are turned back into a date and key wherever the table or a rule
// is asked. The table supplies the candidate records of a minute, and the rules then drop those
// that do not ring on that date. AlarmTick drives it: missed minutes first, then the current key,
// then due snoozes. Rules go by record number, so they must be set again when the table's records
// change.
constexpr qint64 minutesPerDay = 1440;
// Missed alarms further back than this are not looked for: after days asleep, a notice of every
// alarm of every day would help nobody.
constexpr qint64 missedLookBack = 2 * minutesPerDay;

} // namespace

QString AlarmSchedule::Item::shown() const
{
    const QString text = message.isEmpty() ? key : message;
    return late ? text + QStringLiteral("\n") + key + QStringLiteral(" の予定") : text;
}

QString AlarmSchedule::Item::spoken() const
{
    return message.isEmpty() ? key : message;
}

AlarmSchedule::AlarmSchedule(const AlarmTable& table)
    : m_table(table)
{ }

void AlarmSchedule::setRules(std::vector<AlarmRule> rules)
{
    // Only the records that do not ring every day are kept, by record number: most lists have few
    // or none, and a million alarms must not carry a rule each.
    m_rules.clear();
    // The position in the incoming list is the record number, so walking it upwards leaves m_rules
    // sorted by record, which the binary search in ruleOf relies on.
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!rules[i].isEveryDay())
            m_rules.push_back({quint32(i), rules[i]});
    }
    m_rules.shrink_to_fit();
    m_anyRule = !m_rules.empty();
    // Where many alarms have a rule, a record's rule is looked up by an index (4 bytes a record,
    // less than the rules themselves take) instead of a search: a tick after a night asleep looks
    // at thousands of alarms.
    m_ruleIndex.clear();
    // The index is built when more than one record in eight has a rule: of 100 records, 13 rules
    // give 104 > 100 and an index, 12 give 96 and a search. An empty list gives 0 > 0, so no
    // index.
    if (m_rules.size() * 8 > rules.size()) {
        m_ruleIndex.assign(rules.size(), 0);
        for (size_t k = 0; k < m_rules.size(); ++k)
            m_ruleIndex[m_rules[k].first] = quint32(k + 1);
    }
    m_ruleIndex.shrink_to_fit();
}

const AlarmRule* AlarmSchedule::ruleOf(quint32 record) const
{
    if (!m_ruleIndex.empty()) {
        // A record beyond the rules that were set has no entry and rings every day, as one marked
        // 0 does.
        if (record >= m_ruleIndex.size() || m_ruleIndex[record] == 0)
            return nullptr;
        return &m_rules[m_ruleIndex[record] - 1].second;
    }
    const auto it = std::lower_bound(m_rules.begin(), m_rules.end(), record,
                                     [](const std::pair<quint32, AlarmRule>& r, quint32 i) { return r.first < i; });
    return it == m_rules.end() || it->first != record ? nullptr : &it->second;
}

std::optional<qint64> AlarmSchedule::stampOf(QDate date, QStringView key)
{
    const int minute = AlarmTable::minuteOfKey(key);
    if (minute < 0)
        return std::nullopt;
    // Julian day 2460000 at 07:30 gives 2460000 * 1440 + 450 = 3542400450, too large for 32 bits.
    return (date.isValid() ? date.toJulianDay() : 0) * minutesPerDay + minute;
}

QDate AlarmSchedule::dateOf(qint64 stamp)
{
    const qint64 day = stamp / minutesPerDay;
    // Day 0 stands for a clock without a date, so it goes back to an invalid date and the round
    // trip through stampOf holds.
    return day == 0 ? QDate() : QDate::fromJulianDay(day);
}

QString AlarmSchedule::keyOf(qint64 stamp)
{
    const int minute = int(stamp % minutesPerDay);
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
}

bool AlarmSchedule::rings(quint32 record, QDate date) const
{
    if (!m_anyRule)
        return true;
    const AlarmRule* rule = ruleOf(record);
    return !rule || rule->ringsOn(date);
}

bool AlarmSchedule::rings(quint32 record, QDate date, bool holiday) const
{
    if (!m_anyRule)
        return true;
    const AlarmRule* rule = ruleOf(record);
    return !rule || rule->ringsOn(date, holiday);
}

bool AlarmSchedule::holidayOn(QDate date) const
{
    // Only a rule can keep an alarm off a holiday: a list without rules never asks.
    if (!m_anyRule)
        return false;
    // A const query writes this cache, so one schedule must not be asked from two threads at once.
    if (date != m_holidayDate) {
        m_holidayDate = date;
        m_holiday = JapaneseHolidays::isHoliday(date);
    }
    return m_holiday;
}

bool AlarmSchedule::ringsAt(quint32 record, QDate date) const
{
    return rings(record, date, holidayOn(date));
}

bool AlarmSchedule::anyRingsAt(int minuteOfDay, QDate date) const
{
    const std::span<const quint32> records = m_table.recordsAt(minuteOfDay);
    if (records.empty())
        return false;
    if (!m_anyRule)
        return true;
    return std::any_of(records.begin(), records.end(), [&](quint32 i) { return ringsAt(i, date); });
}

QList<AlarmSchedule::Item> AlarmSchedule::alarmsWithKey(QStringView key, QDate date) const
{
    QList<Item> items;
    const QString k = key.toString();
    for (const quint32 i : m_table.recordsWithKey(key)) {
        if (ringsAt(i, date))
            items.append({k, m_table.row(int(i)).message, false});
    }
    return items;
}

AlarmSchedule::Missed AlarmSchedule::missedBetween(qint64 last, qint64 now, GivenMinutes& given) const
{
    Missed missed;
    const qint64 grace = m_settings.graceMinutes;
    // Both ends are left out: last had its tick, and now is given by the tick itself. With last
    // 1000 and now 5000 the scan starts at 5000 - 2880 = 2120 instead of 1001.
    for (qint64 m = qMax(last + 1, now - missedLookBack); m < now; ++m) {
        const auto records = m_table.recordsAt(int(m % minutesPerDay));
        if (records.empty())
            continue;
        const QDate date = dateOf(m);
        const QString key = keyOf(m);
        if (given.contains(date, key))
            continue;
        qint64 lateBy = now - m;
        if (date.isValid()) {
            const int minute = int(m % minutesPerDay);
            // When clocks jump from 02:00 to 03:00, an alarm at 02:30 has no moment of its own. At
            // 03:05 it counts as 5 minutes late, from the gap's end, and not as 35.
            const ClockZone::When when = m_zone.when(date, QTime(minute / 60, minute % 60));
            if (when.inGap) {
                const QDateTime end = m_zone.toZone(QDateTime::fromMSecsSinceEpoch(when.first, Qt::UTC));
                if (const std::optional<qint64> at = stampOf(end.date(), end.time().toString(QStringLiteral("HH:mm"))))
                    lateBy = now - *at;
            }
        }
        // With a grace of 10, an alarm 10 minutes late is still given and one 11 minutes late goes
        // to older. A grace of 0 leaves only the minutes of a gap that has just ended.
        const bool late = lateBy <= 0 || (grace > 0 && lateBy <= grace);
        for (const quint32 i : records) {
            // Asked as the tick would have asked at that minute: of its own date, the day before
            // the wake-up for a minute before midnight.
            if (!ringsAt(i, date))
                continue;
            if (late) {
                missed.late.append({key, m_table.row(int(i)).message, true});
            } else {
                // Only the first few are named; the rest are counted, so days of alarms cost little.
                if (missed.older.size() < noticeLines)
                    missed.older.append({key, m_table.row(int(i)).message, false});
                ++missed.olderCount;
            }
        }
        // Entered after the loop, because given works by minute: entering it per record would not
        // change this pass, but older minutes must stay out, as they are only told of.
        if (late)
            given.insert(date, key);
    }
    return missed;
}

bool AlarmSchedule::anyAlarmBetween(qint64 last, qint64 now) const
{
    // The window must stay the same as in missedBetween, or the wake plan would ask for ticks that
    // find nothing, or miss some. It does not consult given.
    for (qint64 m = qMax(last + 1, now - missedLookBack); m < now; ++m) {
        if (anyRingsAt(int(m % minutesPerDay), dateOf(m)))
            return true;
    }
    return false;
}

void AlarmSchedule::snooze(const QList<Item>& items, qint64 now)
{
    for (Item item : items) {
        // The copy loses its late mark, so when it comes again the screen shows no line about the
        // time it was first due.
        item.late = false;
        m_snoozes.push_back({now + m_settings.snoozeMinutes, item});
    }
}

QList<AlarmSchedule::Item> AlarmSchedule::takeDueSnoozes(qint64 now)
{
    QList<Item> due;
    for (auto it = m_snoozes.begin(); it != m_snoozes.end();) {
        // With a snooze time of 5, an item due at 1005 moves to 905 when the clock is set back to
        // 900. In ordinary running the limit lies at or after due and changes nothing.
        it->due = qMin(it->due, now + m_settings.snoozeMinutes);
        if (it->due <= now) {
            due.append(it->item);
            it = m_snoozes.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

std::optional<qint64> AlarmSchedule::nextSnooze() const
{
    if (m_snoozes.empty())
        return std::nullopt;
    // The snoozes stand in the order they were added, which need not be the order they are due
    // once the snooze time has changed.
    return std::min_element(m_snoozes.begin(), m_snoozes.end(),
                            [](const Snooze& a, const Snooze& b) { return a.due < b.due; })
        ->due;
}

std::optional<AlarmSchedule::Upcoming> AlarmSchedule::nextAlarm(qint64 after) const
{
    // Stamps are tried in rising order, so the first hit is the earliest. Eight days take in the
    // same minute a week on.
    for (qint64 stamp = after + 1; stamp <= after + 8 * minutesPerDay; ++stamp) {
        const std::span<const quint32> records = m_table.recordsAt(int(stamp % minutesPerDay));
        if (records.empty())
            continue;
        const QDate date = dateOf(stamp);
        for (const quint32 record : records) {
            if (ringsAt(record, date)) {
                const AlarmRow row = m_table.row(int(record));
                return Upcoming {stamp, Item {row.timeKey, row.message}};
            }
        }
    }
    return std::nullopt;
}

QString AlarmSchedule::trayStatus(const std::optional<Upcoming>& next, std::optional<qint64> snooze, qint64 now)
{
    const qint64 today = now / minutesPerDay;
    const auto when = [today](qint64 stamp) -> QString {
        // Days are compared, not hours: at 23:59 an alarm at 00:01 is already tomorrow's.
        const qint64 day = stamp / minutesPerDay;
        if (day == today)
            return keyOf(stamp);
        if (day == today + 1)
            return QStringLiteral("明日 ") + keyOf(stamp);
        return dateOf(stamp).toString(QStringLiteral("M/d")) + QLatin1Char(' ') + keyOf(stamp);
    };
    QStringList lines;
    if (snooze)
        lines << QStringLiteral("スヌーズ中: %1 にもう一度").arg(when(*snooze));
    if (next) {
        // Line breaks and runs of spaces become single spaces, so the message keeps to its one
        // line of the status.
        QString message = next->item.message.simplified();
        // A length of 40 stays whole; 41 is cut to 39 plus the ellipsis, which makes 40 again.
        if (message.size() > 40)
            message = message.left(39) + QStringLiteral("…");
        lines << QStringLiteral("次: ") + when(next->stamp)
                + (message.isEmpty() ? QString() : QStringLiteral(" ") + message);
    } else {
        lines << QStringLiteral("次のアラームはありません");
    }
    return lines.join(QLatin1Char('\n'));
}

QString AlarmSchedule::missedNotice(const Missed& missed)
{
    QStringList lines;
    for (const Item& item : missed.older)
        lines << item.key + QStringLiteral(" ") + item.spoken();
    // With 13 missed and 10 named, the last line counts the other 3.
    if (missed.olderCount > missed.older.size())
        lines << QStringLiteral("ほか %1 件").arg(missed.olderCount - missed.older.size());
    return lines.join(u'\n');
}

} // namespace kanetoki
