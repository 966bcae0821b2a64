// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmRule.h"
#include "ClockZone.h"
#include "ScheduleSettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace kanetoki {

class AlarmTable;
class GivenMinutes;

// What the tick needs beyond the list's times: each alarm's rule (the days it rings), snoozed
// alarms waiting for their minute, and the alarms of minutes the tick never saw (the machine slept,
// the clock jumped forward). Times are counted in minute stamps: minutes since the start of the
// Julian calendar, local time.
class AlarmSchedule
{
public:
    // One alarm as the tick gives it.
    struct Item
    {
        QString key; // its time, "HH:MM"
        QString message; // as the table has it; may be empty
        bool late = false; // its minute passed unseen; given now, within the grace time

        // The screen's text: the message, or the time for an empty one; a late alarm says when it
        // was due ("07:30 の予定").
        QString shown() const;
        // What is spoken: the message, or the time for an empty one.
        QString spoken() const;
        bool operator==(const Item&) const = default;
    };

    explicit AlarmSchedule(const AlarmTable& table);

    // The rules of the table's records, in their order; records past the end ring every day.
    void setRules(std::vector<AlarmRule> rules);
    void setSettings(const ScheduleSettings& settings) { m_settings = settings; }
    const ScheduleSettings& settings() const { return m_settings; }
    // The zone of the clock's names (the system's local time unless told).
    void setTimeZone(const QTimeZone& zone) { m_zone = ClockZone(zone); }

    // The minute stamp of a clock key ("HH:MM") of date, or nothing for a key that is no time.
    // A clock without a date (the rules' tests) counts as day 0.
    static std::optional<qint64> stampOf(QDate date, QStringView key);
    static QDate dateOf(qint64 stamp);
    static QString keyOf(qint64 stamp);

    // Does record i of the table ring on date?
    bool rings(quint32 record, QDate date) const;
    // The same, with whether date is a holiday known already (for the many alarms of one day).
    bool rings(quint32 record, QDate date, bool holiday) const;

    // Whether an alarm of the table at this minute of the day rings on date (the holiday of the
    // last date asked is kept, for the many minutes of one day).
    bool anyRingsAt(int minuteOfDay, QDate date) const;

    // The alarms of records whose key is this key and that ring on date, in table order.
    QList<Item> alarmsWithKey(QStringView key, QDate date) const;

    // The clock went from minute last to minute now (now > last + 1): the alarms of the minutes in
    // between that ring on their own day and are not in given. Those at most the grace time late
    // (a minute a spring-forward skipped counts from the gap's end, so at its end it is on time,
    // whatever the grace) are returned in late, oldest first, and entered in given (so they are never given twice);
    // older ones (up to two days back) in older, for a notice.
    struct Missed
    {
        QList<Item> late;
        QList<Item> older; // the first few of them, for the notice
        qsizetype olderCount = 0; // all of them
    };
    Missed missedBetween(qint64 last, qint64 now, GivenMinutes& given) const;

    // Whether the table has an alarm that rings in a minute after last and before now, on that
    // minute's date (two days back at most).
    bool anyAlarmBetween(qint64 last, qint64 now) const;

    // The items come again at minute now + the snooze time.
    void snooze(const QList<Item>& items, qint64 now);
    // The snoozed items due at or before minute now, taken out. A clock set back keeps a snooze no
    // further off than the snooze time.
    QList<Item> takeDueSnoozes(qint64 now);
    // The minute the next snooze is due, if any.
    std::optional<qint64> nextSnooze() const;
    bool hasSnoozes() const { return !m_snoozes.empty(); }

    // The first alarm that rings in a minute after minute after, looked for a week and a day ahead:
    // its minute, and the first of its alarms in table order.
    struct Upcoming
    {
        qint64 stamp;
        Item item;
    };
    std::optional<Upcoming> nextAlarm(qint64 after) const;
    // The tray's status line at minute now: "次: 07:30 起きろ" (tomorrow's "次: 明日 07:30 …", later
    // ones with their date), then the snooze in force, if any.
    static QString trayStatus(const std::optional<Upcoming>& next, std::optional<qint64> snooze, qint64 now);

    // The notice listing older missed alarms ("07:30 起きろ" a line, at most a few, then how many more).
    static QString missedNotice(const Missed& missed);
    // How many older missed alarms the notice names.
    static constexpr int noticeLines = 10;

private:
    struct Snooze
    {
        qint64 due;
        Item item;
    };

    const AlarmTable& m_table;
    const AlarmRule* ruleOf(quint32 record) const; // null for every day
    // Whether date is a holiday, kept for the last date asked (many alarms of one day ask).
    bool holidayOn(QDate date) const;
    // The one rule every path asks (the tick on time, the alarms missed, the wake plan): does
    // record ring on date, the date of the minute it is due?
    bool ringsAt(quint32 record, QDate date) const;

    std::vector<std::pair<quint32, AlarmRule>> m_rules; // the records that do not ring every day, in order
    std::vector<quint32> m_ruleIndex; // record -> place in m_rules + 1 (0: every day); only where rules are many
    bool m_anyRule = false;
    ScheduleSettings m_settings;
    ClockZone m_zone;
    std::vector<Snooze> m_snoozes;
    mutable QDate m_holidayDate; // the last date holidayOn was asked about
    mutable bool m_holiday = false; // whether it is a holiday
};

} // namespace kanetoki
