// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WakePlan.h"

#include "AlarmTick.h"

#include "AlarmRule.h"
#include "AlarmTable.h"
#include "ScheduleSettings.h"

#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace kanetoki;

namespace {

// "2026-12-22 07:29:59.000" in local time; empty for none.
QDateTime at(const char* text)
{
    // An empty text gives an invalid QDateTime. The rows use it for "no tick yet" in lastTick and
    // for "no wake-up" in expected, and Qt compares two invalid times as equal.
    if (!*text)
        return QDateTime();
    // The milliseconds are part of the pattern, so a text without them parses to an invalid time
    // and would be taken for "none".
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// "2027-03-28 03:00:00.001" as the wall clock of zone reads it; a time a fall-back repeats with its
// offset ("2027-10-31 02:30:00.001 +01:00"). Empty for none.
QDateTime in(const QByteArray& zoneId, const char* text)
{
    if (!*text)
        return QDateTime();
    const QTimeZone zone(zoneId);
    const QString t = QString::fromLatin1(text);
    // A plain time has 10 + 1 + 12 = 23 characters. A longer one carries an offset: the space at
    // index 23, the sign at 24, the hours at 25 and the minutes at 28.
    if (t.size() > 23) {
        const int sign = t.at(24) == u'-' ? -1 : 1;
        // Seconds east of UTC: "+01:00" gives 1 * (1 * 3600 + 0 * 60) = 3600.
        const int offset = sign * (t.mid(25, 2).toInt() * 3600 + t.mid(28, 2).toInt() * 60);
        // Reading the time at its fixed offset settles which of two equal clock readings is meant.
        // "02:30:00.001 +02:00" is 00:30:00.001 UTC and "02:30:00.001 +01:00" is 01:30:00.001 UTC,
        // though both show 02:30 in Berlin.
        QDateTime named(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")),
                        QTime::fromString(t.mid(11, 12), QStringLiteral("HH:mm:ss.zzz")), Qt::OffsetFromUTC, offset);
        return named.toTimeZone(zone);
    }
    // Without an offset the zone itself decides the instant, so a row must name the offset for any
    // time that a fall-back repeats.
    return QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss.zzz")), zone);
}

// The resident's ticks over a list of "HH:MM" or "HH:MM rule words" ("07:30 平日 祝休",
// "07:30 2026-12-31"), feeding a plan as the resident's does.
struct Planned
{
    Planned(const QStringList& alarms, bool hourSignal, const QString& quietHours = {})
    {
        // Records and rules are filled in the same loop, one of each per alarm, so the rule at an
        // index belongs to the record at that index.
        QStringList records;
        std::vector<AlarmRule> rules;
        for (const QString& alarm : alarms) {
            // The record has the layout of an alarm file line: the five characters of the time,
            // five spaces, then the message.
            records << alarm.left(5) + QStringLiteral("     鳴る");
            // The words start after "HH:MM" and one space. For a bare "07:30" position 6 lies past
            // the end, mid() returns an empty string and the alarm gets a default rule.
            const QString words = alarm.mid(6);
            rules.push_back(words.isEmpty() ? AlarmRule {} : AlarmRule::fromWords(words).value());
        }
        // The table is filled before the tick is built on it, and the rules and the settings are
        // in place before feed(), so the plan is fed by a tick that is fully set up.
        table.DataSplit(records);
        tick = std::make_unique<AlarmTick>(table, hourSignal ? QStringLiteral("ON") : QStringLiteral("OFF"));
        tick->setRules(std::move(rules));
        // With no quiet hours given, the line is "QuietHours=" with nothing after it. The rows
        // then expect every hour to sound, midnight included.
        tick->setScheduleSettings(
            ScheduleSettings::fromText(QStringLiteral("[Schedule]\nQuietHours=") + quietHours + u'\n'));
        tick->feed(plan);
    }

    // Members are destroyed in reverse order: the plan goes before the tick that fed it, and the
    // tick before the table it was built on. Keep this order.
    AlarmTable table;
    // Held by pointer because the tick is made in the constructor's body, after the table has its
    // records.
    std::unique_ptr<AlarmTick> tick;
    WakePlan plan;
};

} // namespace

// Each test has a _data twin whose rows Qt Test feeds to it one at a time, and each row builds its
// own plan, so no state passes between rows. Three tests ask nextTick() for a wake-up, by plain
// local times, by day rules and by time zone; the last asks nextDayChange().
class TestWakePlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextTick_data();
    void nextTick();
    void nextTickOnTheDaysAlarmsRing_data();
    void nextTickOnTheDaysAlarmsRing();
    void nextTickInAZone_data();
    void nextTickInAZone();
    void nextDayChange_data();
    void nextDayChange();
};

// A wake-up that lies ahead is expected 1 ms past its minute, such as 07:30:00.001. When something
// is due in the minute already running and no tick has looked at that minute, the expected answer
// is now itself, which means at once.
void TestWakePlan::nextTick_data()
{
    QTest::addColumn<QStringList>("alarms"); // the list's time keys
    QTest::addColumn<bool>("hourSignal");
    QTest::addColumn<QStringList>("others"); // times of other sources ("yyyy-MM-dd HH:mm:ss.zzz")
    QTest::addColumn<QDateTime>("now");
    // The minute this lies in counts as looked at, provided it is not later than now. Invalid
    // means that no minute does.
    QTest::addColumn<QDateTime>("lastTick");
    // True asks for the next whole second instead of the next minute with something to do.
    QTest::addColumn<bool>("inForce");
    QTest::addColumn<QDateTime>("expected"); // invalid: no wake-up at all

    const QStringList a0730 {QStringLiteral("07:30")};
    const QStringList none;
    // Sleeping towards the next alarm.
    QTest::newRow("next alarm in 1 s") << a0730 << false << none << at("2026-12-22 07:29:59.000")
                                       << at("2026-12-22 07:29:10.001") << false << at("2026-12-22 07:30:00.001");
    QTest::newRow("next alarm in 59 s") << a0730 << false << none << at("2026-12-22 07:29:01.000")
                                        << at("2026-12-22 07:29:00.001") << false << at("2026-12-22 07:30:00.001");
    QTest::newRow("next alarm in 23 h, tomorrow")
        << a0730 << false << none << at("2026-12-22 08:30:00.002") << at("2026-12-22 08:30:00.001") << false
        << at("2026-12-23 07:30:00.001");
    // The last tick, at 07:30:59.001, lies in the alarm's own minute, so 07:30 counts as given
    // although half a second of it is left.
    QTest::newRow("the same minute tomorrow, once given today")
        << a0730 << false << none << at("2026-12-22 07:30:59.500") << at("2026-12-22 07:30:59.001") << false
        << at("2026-12-23 07:30:00.001");
    QTest::newRow("alarm at midnight, from the last minute of the day")
        << QStringList {QStringLiteral("00:00")} << false << none << at("2026-12-31 23:59:30.000")
        << at("2026-12-31 23:59:00.001") << false << at("2027-01-01 00:00:00.001");
    // The list is out of order on purpose of the check: 09:00 stands first, and 07:45 must still
    // win.
    QTest::newRow("the earliest of several")
        << QStringList {QStringLiteral("09:00"), QStringLiteral("07:45")} << false << none
        << at("2026-12-22 07:31:00.001") << at("2026-12-22 07:31:00.001") << false << at("2026-12-22 07:45:00.001");

    // The hour signal.
    QTest::newRow("hour signal on, before the alarm")
        << QStringList {QStringLiteral("09:30")} << true << none << at("2026-12-22 07:31:00.001")
        << at("2026-12-22 07:31:00.001") << false << at("2026-12-22 08:00:00.001");
    // The same list and clock as the row before: with the signal off, 08:00 is no reason to wake
    // and the sleep goes on to 09:30.
    QTest::newRow("hour signal off") << QStringList {QStringLiteral("09:30")} << false << none
                                     << at("2026-12-22 07:31:00.001") << at("2026-12-22 07:31:00.001") << false
                                     << at("2026-12-22 09:30:00.001");
    QTest::newRow("hour signal on, no alarm")
        << none << true << none << at("2026-12-22 23:10:00.000") << at("2026-12-22 23:00:00.001") << false
        << at("2026-12-23 00:00:00.001");
    QTest::newRow("nothing at all: no wake-up")
        << none << false << none << at("2026-12-22 07:31:00.001") << QDateTime() << false << QDateTime();

    // Edits: the plan is made again with no tick of this minute behind it.
    QTest::newRow("alarm added into the current minute") << a0730 << false << none << at("2026-12-22 07:30:20.500")
                                                         << QDateTime() << false << at("2026-12-22 07:30:20.500");
    // The hour signal is on, so 08:00 would be the next regular wake-up. The minute now running
    // comes first because no tick has looked at it.
    QTest::newRow("alarm edited into the current minute (was 08:00)")
        << a0730 << true << none << at("2026-12-22 07:30:20.500") << QDateTime() << false
        << at("2026-12-22 07:30:20.500");
    // The same clock as in the two rows before, but a tick at 07:30:00.001 has already seen this
    // minute. Answering "now" here would wake the resident again and again until the minute ended.
    QTest::newRow("current minute already looked at")
        << a0730 << false << none << at("2026-12-22 07:30:20.500") << at("2026-12-22 07:30:00.001") << false
        << at("2026-12-23 07:30:00.001");
    QTest::newRow("alarm removed: the next one")
        << QStringList {QStringLiteral("07:40")} << false << none << at("2026-12-22 07:29:40.000") << QDateTime()
        << false << at("2026-12-22 07:40:00.001");
    QTest::newRow("last alarm removed") << none << false << none << at("2026-12-22 07:29:40.000") << QDateTime()
                                        << false << QDateTime();

    // The clock set under a sleeping resident.
    QTest::newRow("clock set forward into the alarm's minute")
        << a0730 << false << none << at("2026-12-22 07:30:10.000") << at("2026-12-22 06:00:00.001") << false
        << at("2026-12-22 07:30:10.000");
    // The jump from 07:00 to 07:31 skips 07:30. A skipped alarm is not made up for; the plan looks
    // ahead from the new time.
    QTest::newRow("clock set forward over an alarm")
        << a0730 << true << none << at("2026-12-22 07:31:10.000") << at("2026-12-22 07:00:00.001") << false
        << at("2026-12-22 08:00:00.001");
    // The last tick now lies in the future. It must not hide the 07:30 that is ahead again.
    QTest::newRow("clock set back over one") << a0730 << false << none << at("2026-12-22 07:29:50.000")
                                             << at("2026-12-22 07:31:10.001") << false << at("2026-12-22 07:30:00.001");
    // Now and the last tick share the minute 07:30, but the tick at 07:30:40 is later than now, so
    // it belongs to the clock before the change and the minute counts as not looked at.
    QTest::newRow("clock set back into its minute")
        << a0730 << false << none << at("2026-12-22 07:30:10.000") << at("2026-12-22 07:30:40.001") << false
        << at("2026-12-22 07:30:10.000");

    // Waking from sleep: the last tick lies before the suspend.
    QTest::newRow("resume after 1 minute, in the alarm's minute")
        << a0730 << false << none << at("2026-12-22 07:30:30.000") << at("2026-12-22 07:29:30.001") << false
        << at("2026-12-22 07:30:30.000");
    // The 07:30 slept through is not made up for, and neither are the hours from 08:00 to 15:00.
    // The next full hour is the answer.
    QTest::newRow("resume after 8 hours") << a0730 << true << none << at("2026-12-22 15:29:30.000")
                                          << at("2026-12-22 07:29:30.001") << false << at("2026-12-22 16:00:00.001");
    QTest::newRow("resume after 8 hours, nothing to do")
        << a0730 << false << none << at("2026-12-22 15:29:30.000") << at("2026-12-22 07:29:30.001") << false
        << at("2026-12-23 07:30:00.001");

    // An alarm in force: a tick every second until its minute ends.
    QTest::newRow("in force, on time") << a0730 << false << none << at("2026-12-22 07:30:00.002")
                                       << at("2026-12-22 07:30:00.001") << true << at("2026-12-22 07:30:01.001");
    // The target is the next second's start plus 1 ms, not now plus a second: from 05.950 the wait
    // is 51 ms. A late tick thus does not push the following ones back.
    QTest::newRow("in force, late in its second")
        << a0730 << false << none << at("2026-12-22 07:30:05.950") << at("2026-12-22 07:30:05.001") << true
        << at("2026-12-22 07:30:06.001");
    // The next second falls on the next day, so the date has to move along with the time.
    QTest::newRow("in force, last second of the day")
        << QStringList {QStringLiteral("23:59")} << false << none << at("2026-12-22 23:59:59.500")
        << at("2026-12-22 23:59:59.001") << true << at("2026-12-23 00:00:00.001");

    // Other sources (a snooze, the end of quiet hours, the day change) join the same decision.
    QTest::newRow("another source before the alarm")
        << a0730 << false << QStringList {QStringLiteral("2026-12-22 07:05:00.000")} << at("2026-12-22 07:01:00.001")
        << at("2026-12-22 07:01:00.001") << false << at("2026-12-22 07:05:00.001");
    QTest::newRow("another source after the alarm")
        << a0730 << false << QStringList {QStringLiteral("2026-12-22 09:05:00.000")} << at("2026-12-22 07:01:00.001")
        << at("2026-12-22 07:01:00.001") << false << at("2026-12-22 07:30:00.001");
    // The source's time, 07:01:00.000, is 30 s in the past. It is still due because no tick has
    // looked at this minute, so the plan has to ask its sources from the start of the minute and
    // not from now.
    QTest::newRow("another source due in the current minute")
        << none << false << QStringList {QStringLiteral("2026-12-22 07:01:00.000")} << at("2026-12-22 07:01:30.000")
        << QDateTime() << false << at("2026-12-22 07:01:30.000");
    // A source may name a time days ahead; it is given the same 1 ms as an alarm.
    QTest::newRow("another source, only one")
        << none << false << QStringList {QStringLiteral("2026-12-25 00:00:00.000")} << at("2026-12-22 07:01:30.000")
        << at("2026-12-22 07:01:00.001") << false << at("2026-12-25 00:00:00.001");
}

void TestWakePlan::nextTick()
{
    QFETCH(QStringList, alarms);
    QFETCH(bool, hourSignal);
    QFETCH(QStringList, others);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, lastTick);
    QFETCH(bool, inForce);
    QFETCH(QDateTime, expected);

    std::vector<QDateTime> times;
    for (const QString& t : others)
        times.push_back(at(qPrintable(t)));

    Planned planned(alarms, hourSignal);
    WakePlan& plan = planned.plan;
    // The source keeps a reference to times, which lives until the end of the test and so past the
    // call of nextTick(). It answers with its earliest time at or after from, or with an invalid
    // time if it has none; rows without other times therefore also check that an idle source
    // causes no wake-up.
    plan.addSource([&times](const QDateTime& from) {
        QDateTime first;
        for (const QDateTime& t : times) {
            // The validity check is needed for the first match: an invalid QDateTime sorts before
            // every valid one, so t < first alone would never be true.
            if (t >= from && (!first.isValid() || t < first))
                first = t;
        }
        return first;
    });
    QCOMPARE(plan.nextTick(now, lastTick, inForce), expected);
}

// An alarm that rings on some days only wakes the resident on those days alone: a weekday alarm
// not at the weekend, one kept off holidays not on a holiday, a dated one on its date; the hour
// signal not in the quiet hours.
void TestWakePlan::nextTickOnTheDaysAlarmsRing_data()
{
    // There is no column for an alarm in force; the test passes false for every row.
    QTest::addColumn<QStringList>("alarms"); // "HH:MM rule words"
    QTest::addColumn<bool>("hourSignal");
    QTest::addColumn<QString>("quietHours");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("lastTick"); // invalid: the plan was made again
    QTest::addColumn<QDateTime>("expected");

    const QStringList weekday {QStringLiteral("07:30 平日")};
    const QStringList weekdayNoHoliday {QStringLiteral("07:30 平日 祝休")};
    const QStringList dated {QStringLiteral("07:30 2026-12-31")};
    // 2026-12-25 is a Friday; 2027-01-01 (New Year's Day) and 2027-01-11 (Coming of Age Day) are holidays.
    QTest::newRow("weekday alarm, Friday's last minute: Monday")
        << weekday << false << QString() << at("2026-12-25 23:59:00.001") << at("2026-12-25 23:59:00.001")
        << at("2026-12-28 07:30:00.001");
    QTest::newRow("weekday alarm, Saturday before its minute: Monday")
        << weekday << false << QString() << at("2026-12-26 07:29:30.000") << at("2026-12-26 07:29:00.001")
        << at("2026-12-28 07:30:00.001");
    // An every-day alarm with no tick behind it would be due at once here. The rule is asked
    // first, and Saturday does not match it.
    QTest::newRow("weekday alarm, Saturday in its minute, plan made again: Monday")
        << weekday << false << QString() << at("2026-12-26 07:30:20.000") << QDateTime()
        << at("2026-12-28 07:30:00.001");
    QTest::newRow("weekday alarm, Friday: the same day")
        << weekday << false << QString() << at("2026-12-25 07:00:00.001") << at("2026-12-25 07:00:00.001")
        << at("2026-12-25 07:30:00.001");
    // Each alarm is judged by its own rule: 07:30 is skipped on Saturday while 09:00 keeps its
    // turn on the same day.
    QTest::newRow("weekday and every-day alarm on a Saturday: the every-day one")
        << QStringList {QStringLiteral("07:30 平日"), QStringLiteral("09:00")} << false << QString()
        << at("2026-12-26 07:00:00.001") << at("2026-12-26 07:00:00.001") << at("2026-12-26 09:00:00.001");
    // The last tick is Monday's 07:30 itself, two days later than now. It must not mark that
    // Monday as done.
    QTest::newRow("clock set back from Monday to Saturday: Monday again")
        << weekday << false << QString() << at("2026-12-26 10:00:00.000") << at("2026-12-28 07:30:00.001")
        << at("2026-12-28 07:30:00.001");
    // 2027-01-01 is a Friday. The rule 平日 goes by the day of the week, so the holiday does not
    // stop the alarm unless 祝休 is added.
    QTest::newRow("weekday alarm rings on a holiday") << weekday << false << QString() << at("2026-12-31 08:00:00.001")
                                                      << at("2026-12-31 08:00:00.001") << at("2027-01-01 07:30:00.001");
    // Friday the 1st is a holiday and the 2nd and 3rd are the weekend, which leaves Monday the
    // 4th.
    QTest::newRow("kept off holidays, over New Year's Day and the weekend")
        << weekdayNoHoliday << false << QString() << at("2026-12-31 08:00:00.001") << at("2026-12-31 08:00:00.001")
        << at("2027-01-04 07:30:00.001");
    QTest::newRow("Monday alarm kept off holidays, on the morning of Coming of Age Day: the week after")
        << QStringList {QStringLiteral("07:30 月 祝休")} << false << QString() << at("2027-01-11 07:00:00.001")
        << at("2027-01-11 07:00:00.001") << at("2027-01-18 07:30:00.001");
    QTest::newRow("dated alarm, days before its date")
        << dated << false << QString() << at("2026-12-29 08:00:00.001") << at("2026-12-29 08:00:00.001")
        << at("2026-12-31 07:30:00.001");
    QTest::newRow("dated alarm, on its date before its minute")
        << dated << false << QString() << at("2026-12-31 07:00:00.001") << at("2026-12-31 07:00:00.001")
        << at("2026-12-31 07:30:00.001");
    // No ring is left, yet the answer is a valid time. The search ends at the start of the eighth
    // day after now, here 31 December to 8 January, and the plan wakes there to look again.
    QTest::newRow("dated alarm, after its date: only a look again days later")
        << dated << false << QString() << at("2026-12-31 08:00:00.001") << at("2026-12-31 08:00:00.001")
        << at("2027-01-08 00:00:00.001");
    QTest::newRow("dated alarm, after its date, with the hour signal: the hour")
        << dated << true << QString() << at("2026-12-31 08:00:00.001") << at("2026-12-31 08:00:00.001")
        << at("2026-12-31 09:00:00.001");
    // The alarm is 69 days away, beyond the days searched, so the wake-up is the start of the
    // eighth day: 22 December to 30 December.
    QTest::newRow("dated alarm months ahead: a look again days later")
        << QStringList {QStringLiteral("07:30 2027-03-01")} << false << QString() << at("2026-12-22 08:00:00.001")
        << at("2026-12-22 08:00:00.001") << at("2026-12-30 00:00:00.001");
    // From 24 February the date is five days off, within the days searched, so the alarm itself is
    // the answer.
    QTest::newRow("dated alarm months ahead, days before it")
        << QStringList {QStringLiteral("07:30 2027-03-01")} << false << QString() << at("2027-02-24 00:00:00.001")
        << QDateTime() << at("2027-03-01 07:30:00.001");
    QTest::newRow("dated alarm at midnight on New Year's Day")
        << QStringList {QStringLiteral("00:00 2027-01-01")} << false << QString() << at("2026-12-31 23:59:30.000")
        << at("2026-12-31 23:59:00.001") << at("2027-01-01 00:00:00.001");

    // The hour signal keeps quiet in the quiet hours; their end is the next hour to wake for.
    QTest::newRow("quiet hours across midnight")
        << QStringList() << true << QStringLiteral("23:00-06:59") << at("2026-12-22 22:10:00.001")
        << at("2026-12-22 22:10:00.001") << at("2026-12-23 07:00:00.001");
    QTest::newRow("quiet hours at noon") << QStringList() << true << QStringLiteral("12:00-12:59")
                                         << at("2026-12-22 11:30:00.001") << at("2026-12-22 11:30:00.001")
                                         << at("2026-12-22 13:00:00.001");
    // Quiet hours hold back the hour signal, not the alarms: 06:00 lies inside them and is still
    // the answer.
    QTest::newRow("quiet hours, an alarm in them rings")
        << QStringList {QStringLiteral("06:00")} << true << QStringLiteral("23:00-06:59")
        << at("2026-12-22 22:10:00.001") << at("2026-12-22 22:10:00.001") << at("2026-12-23 06:00:00.001");
    // 2026-12-27 is a Sunday, so the rule drops the 06:00 alarm, the quiet hours drop the signal
    // at 06:00, and 07:00 is left.
    QTest::newRow("quiet hours and a weekday alarm in them, on a Saturday night: the hour after")
        << QStringList {QStringLiteral("06:00 平日")} << true << QStringLiteral("23:00-06:59")
        << at("2026-12-26 22:10:00.001") << at("2026-12-26 22:10:00.001") << at("2026-12-27 07:00:00.001");
}

void TestWakePlan::nextTickOnTheDaysAlarmsRing()
{
    QFETCH(QStringList, alarms);
    QFETCH(bool, hourSignal);
    QFETCH(QString, quietHours);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, lastTick);
    QFETCH(QDateTime, expected);

    Planned planned(alarms, hourSignal, quietHours);
    QCOMPARE(planned.plan.nextTick(now, lastTick, false), expected);
}

// The alarms are times of the wall clock of the zone in force, on every night of the year: the
// nights summer time begins and ends, and a zone changed under the plan (the same instant read in
// another zone). The zone is an input, so these run alike on any machine.
void TestWakePlan::nextTickInAZone_data()
{
    // The times stay text here because in() needs the row's zone to read them; the test does that.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<bool>("hourSignal");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("lastTick"); // empty: the plan was made again
    QTest::addColumn<QString>("expected");

    const QByteArray berlin("Europe/Berlin");
    const QStringList none;
    const QStringList a0230 {QStringLiteral("02:30")};
    // 2027-03-28 in Berlin: 02:00 CET becomes 03:00 CEST; 02:00..02:59 do not exist.
    QTest::newRow("spring night, hour signal from 01:59: 03:00, the hour there is")
        << berlin << none << true << "2027-03-28 01:59:00.002"
        << "2027-03-28 01:59:00.001"
        << "2027-03-28 03:00:00.001";
    // The clock never shows 02:30 on this night. The alarm moves to the first minute after the gap
    // instead of being lost.
    QTest::newRow("spring night, an alarm at 02:30: at the gap's end")
        << berlin << a0230 << false << "2027-03-28 01:40:00.002"
        << "2027-03-28 01:40:00.001"
        << "2027-03-28 03:00:00.001";
    // 2027-03-28 is a Sunday, so the weekday alarm does not ring. 02:30, moved to 03:00, has to be
    // found from the minute before the gap.
    QTest::newRow("spring night, every day at 02:30 and a weekday alarm at 03:01: the gap's end first")
        << berlin << QStringList {QStringLiteral("02:30"), QStringLiteral("03:01 平日")} << false
        << "2027-03-28 01:58:30.000"
        << ""
        << "2027-03-28 03:00:00.001";
    QTest::newRow("spring night, past the gap: the 03:01 alarm")
        << berlin << QStringList {QStringLiteral("02:30"), QStringLiteral("03:01")} << true << "2027-03-28 03:00:00.500"
        << "2027-03-28 03:00:00.001"
        << "2027-03-28 03:01:00.001";
    // The ring at 03:00 stood in for 02:30, and the tick at 03:00:00.001 has dealt with it. It
    // must not come a second time on the same night.
    QTest::newRow("spring night, after the gap: 02:30 the next night")
        << berlin << a0230 << false << "2027-03-28 03:00:30.000"
        << "2027-03-28 03:00:00.001"
        << "2027-03-29 02:30:00.001";
    QTest::newRow("the day before the spring night: 02:30 on it is its gap's end")
        << berlin << a0230 << false << "2027-03-27 02:31:00.002"
        << "2027-03-27 02:31:00.001"
        << "2027-03-28 03:00:00.001";
    // 2027-10-31 in Berlin: 03:00 CEST becomes 02:00 CET; 02:00..02:59 come twice.
    QTest::newRow("autumn night, 02:30 from 02:10 summer time: its first time")
        << berlin << a0230 << false << "2027-10-31 02:10:00.002 +02:00"
        << "2027-10-31 02:10:00.001 +02:00"
        << "2027-10-31 02:30:00.001 +02:00";
    // Now is the second 02:10, at +01:00. The first 02:30, at +02:00, is already 40 minutes in the
    // past, and a plan that chose it would name a time gone by.
    QTest::newRow("autumn night, plan made again in the repeated hour: the second 02:30, not the past one")
        << berlin << a0230 << false << "2027-10-31 02:10:00.002 +01:00"
        << ""
        << "2027-10-31 02:30:00.001 +01:00";
    // The answer reads earlier on the clock than now but is later in time: 02:40 at +02:00 is
    // 00:40 UTC and 02:30 at +01:00 is 01:30 UTC, 50 minutes on. Comparing clock readings alone
    // would skip it.
    QTest::newRow("autumn night, from 02:40 summer time: 02:30 comes again within the hour")
        << berlin << a0230 << false << "2027-10-31 02:40:00.002 +02:00"
        << "2027-10-31 02:40:00.001 +02:00"
        << "2027-10-31 02:30:00.001 +01:00";
    // The clock goes from 02:59 back to 02:00, and that repeated hour is signalled as well, 30
    // seconds after now.
    QTest::newRow("autumn night, hour signal from 02:59 summer time: the repeated 02:00")
        << berlin << none << true << "2027-10-31 02:59:30.000 +02:00"
        << "2027-10-31 02:59:00.001 +02:00"
        << "2027-10-31 02:00:00.001 +01:00";
    QTest::newRow("autumn night, hour signal in the repeated hour: 03:00")
        << berlin << none << true << "2027-10-31 02:00:00.500 +01:00"
        << "2027-10-31 02:00:00.001 +01:00"
        << "2027-10-31 03:00:00.001";

    // One instant, 2027-01-04 05:00 in Tokyo, read in the zone the machine was moved to.
    const QStringList a0730 {QStringLiteral("07:30")};
    // 05:00 in Tokyo is 20:00 UTC on 3 January, and the next row's 06:00 in Brisbane is the same
    // instant. The wait is two and a half hours in the first and one and a half in the second.
    QTest::newRow("07:30 in Tokyo") << QByteArray("Asia/Tokyo") << a0730 << false << "2027-01-04 05:00:00.002"
                                    << ""
                                    << "2027-01-04 07:30:00.001";
    QTest::newRow("the same instant, zone now Brisbane: Brisbane's 07:30")
        << QByteArray("Australia/Brisbane") << a0730 << false << "2027-01-04 06:00:00.002"
        << ""
        << "2027-01-04 07:30:00.001";
    QTest::newRow("zone now London, 21:00 in Tokyo: London's 22:30 that day")
        << QByteArray("Europe/London") << QStringList {QStringLiteral("22:30")} << false << "2027-01-04 12:00:00.002"
        << ""
        << "2027-01-04 22:30:00.001";
}

void TestWakePlan::nextTickInAZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, alarms);
    QFETCH(bool, hourSignal);
    QFETCH(QString, now);
    QFETCH(QString, lastTick);
    QFETCH(QString, expected);

    Planned planned(alarms, hourSignal);
    // The zone is set after the plan has been fed, as when a machine is moved: the alarms already
    // in it must be read in the new zone.
    planned.plan.setTimeZone(QTimeZone(zone));
    const QDateTime next = planned.plan.nextTick(in(zone, qPrintable(now)), in(zone, qPrintable(lastTick)), false);
    const QDateTime want = in(zone, qPrintable(expected));
    // The comparison is by instant, so a wrong choice between two equal clock readings fails. The
    // ISO text in the message shows the offsets, without which both would look alike.
    QVERIFY2(next == want,
             qPrintable(next.toString(Qt::ISODateWithMs) + QStringLiteral(" != ") + want.toString(Qt::ISODateWithMs)));
}

// A sleep never runs past the start of the next day unlooked at.
void TestWakePlan::nextDayChange_data()
{
    // The expected times are the exact start of the day, without the 1 ms that nextTick() adds.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("an ordinary day") << QByteArray("Asia/Tokyo") << "2027-01-04 07:30:00.001"
                                     << "2027-01-05 00:00:00.000";
    // The day starts 1 ms after now. The night's gap comes two hours later and must not shift it.
    QTest::newRow("the spring night") << QByteArray("Europe/Berlin") << "2027-03-27 23:59:59.999"
                                      << "2027-03-28 00:00:00.000";
    // Midnight does not exist on this date, so the day begins with its first real time, 01:00.
    QTest::newRow("a day that begins at 01:00 (summer time at midnight)")
        << QByteArray("America/Santiago") << "2027-09-04 12:00:00.000"
        << "2027-09-05 01:00:00.000";
}

void TestWakePlan::nextDayChange()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    // The plan has no alarms and no sources: the answer comes from the zone and now alone.
    WakePlan plan;
    plan.setTimeZone(QTimeZone(zone));
    const QDateTime next = plan.nextDayChange(in(zone, qPrintable(now)));
    const QDateTime want = in(zone, qPrintable(expected));
    QVERIFY2(next == want,
             qPrintable(next.toString(Qt::ISODateWithMs) + QStringLiteral(" != ") + want.toString(Qt::ISODateWithMs)));
}

// The plan needs no windows, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestWakePlan)
#include "tst_wakeplan.moc"
