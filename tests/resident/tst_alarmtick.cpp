// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The tick, the hour signal and the timer's alignment, with the clock given as input.
#include "AlarmTable.h"
#include "AlarmTick.h"
#include "HourSignal.h"
#include "RulesFile.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace kanetoki;

namespace {

// Drives AlarmTick and HourSignal with clock times given as text, so no case waits for or depends
// on the real time. Most tests are data rows: a list of records, a script of ticks and the text
// expected for each. tableOf builds the table, runTicks plays the script against one AlarmTick,
// and describe turns the effects into one comparable string. The AlarmTick keeps its state from
// tick to tick, so the order inside a script is part of the case. It also reads the table it was
// built on while running, so that table must outlive it. The date here stands in for a tick that
// names none.
const QDate defaultDate(2026, 12, 22);

// "show:msg", "speak:text", "announce:text", "hide", joined with ", ".
QString describe(const TickEffects& effects)
{
    QStringList parts;
    for (const TickEffect& e : effects) {
        switch (e.kind) {
        case TickEffect::Kind::Show:
            parts << QStringLiteral("show:") + e.text;
            break;
        case TickEffect::Kind::Speak:
            parts << QStringLiteral("speak:") + e.text;
            break;
        case TickEffect::Kind::Announce:
            parts << QStringLiteral("announce:") + e.text;
            break;
        case TickEffect::Kind::Hide:
            parts << QStringLiteral("hide");
            break;
        case TickEffect::Kind::Notify:
            // A notice carries its cause in the text, so a row can tell a clock that was set or a
            // zone that changed from a plain miss, which has the bare "notify:" prefix.
            parts << (e.jump == ClockJump::ClockSet          ? QStringLiteral("notify(clock set):")
                          : e.jump == ClockJump::ZoneChanged ? QStringLiteral("notify(zone changed):")
                                                             : QStringLiteral("notify:"))
                    + e.text;
            break;
        }
    }
    // Effects are joined in the order the tick returned them, so the comparison also checks that
    // order. A tick without effects gives an empty string, which the rows keep apart from "hide".
    return parts.join(QStringLiteral(", "));
}

// A tick is "HH:MM:SS", or "yyyy-MM-dd HH:MM:SS" to move to another day.
struct Clock
{
    // The date travels with the time because the same HH:MM on two days counts as two different
    // minutes in the rows below.
    QDate date;
    QString time;
};

Clock parseTick(const QString& tick)
{
    // The size test comes first so that index 10 is not read in a short tick. "2026-12-23
    // 00:01:00" splits into its date and "00:01:00", while "07:30:00" takes the default date. The
    // time is not checked or corrected, and the row that feeds "7:30:00" relies on that.
    if (tick.size() > 10 && tick[10] == u' ')
        return {QDate::fromString(tick.left(10), Qt::ISODate), tick.mid(11)};
    return {defaultDate, tick};
}

// A tick, or "S": the snooze key pressed on the message screen; "set" or "zone": the timer heard
// the clock or the zone set before the next tick.
QStringList runTicks(AlarmTick& alarmTick, const QStringList& ticks)
{
    QStringList out;
    for (const QString& t : ticks) {
        // A snooze adds an entry to the result although no time passes, so "S" needs its own place
        // in the expected list.
        if (t == u"S") {
            out << (alarmTick.snooze() ? QStringLiteral("snoozed") : QStringLiteral("nothing to snooze"));
            continue;
        }
        // A jump notice adds no entry; it shows up in what the following tick returns. A script
        // with one "set" or "zone" therefore has one expected entry fewer than it has items.
        if (t == u"set" || t == u"zone") {
            alarmTick.noteClockJump(t == u"set" ? ClockJump::ClockSet : ClockJump::ZoneChanged);
            continue;
        }
        const Clock c = parseTick(t);
        out << describe(alarmTick.tick(c.time, c.date));
    }
    return out;
}

// Splits the records straight into a table without a file, so the tests here depend on no file or
// encoding.
AlarmTable tableOf(const QStringList& records)
{
    AlarmTable table;
    table.DataSplit(records);
    return table;
}

} // namespace

// QtTest calls a slot ending in _data to get the rows for the slot of the same name and then runs
// that slot once per row. Each run builds its own table and AlarmTick, so no row inherits given
// alarms or snoozes from another.
class TestAlarmTick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticks_data();
    void trayNamesTheNextAlarm_data();
    void trayNamesTheNextAlarm();
    void ticks();
    void showTicksAndTheMouseMoveRule();
    void showTicksSaturateWhenTheClockStandsStill();
    void reloadedTableTakesEffectAfterTheAlarmInForce();
    void messageChangedWithinItsMinute();
    void hourSignalSwitchedWhileRunning();
    void hourSignal_data();
    void hourSignal();
    void schedule_data();
    void schedule();
    void snoozeSurvivesAnEditOfTheList();
    void missedMinuteAsksForATickAtOnce();
    void missedMinuteOfASilentDayAsksForNoTick();
    void clockJumps_data();
    void clockJumps();
    void quietHours_data();
    void quietHours();
};

// The tray's tip: the next alarm that rings (its rule asked), a snooze in force first.
void TestAlarmTick::trayNamesTheNextAlarm_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("now"); // yyyy-MM-dd HH:mm:ss; 2026-12-26 is a Saturday
    QTest::addColumn<bool>("snoozed"); // the 07:30 alarm snoozed at 07:30
    QTest::addColumn<QString>("expected");
    QTest::newRow("later today") << QString() << "2026-12-26 06:00:00" << false << "次: 07:30 起きろ";
    // The search starts after the current minute: at 07:30:20 the 07:30 alarm has had its turn, so
    // the 12:00 one is named.
    QTest::newRow("its own minute is past") << QString() << "2026-12-26 07:30:20" << false << "次: 12:00 ごはん";
    // With nothing left on the 26th the search goes on into the next day, and the tip marks that
    // with 明日.
    QTest::newRow("after the last, tomorrow's first")
        << QString() << "2026-12-26 23:00:00" << false << "次: 明日 07:30 起きろ";
    // The rule silences 07:30 on Sunday, while 12:00 has no rule and rings daily. Seen from
    // Saturday 12:30, the first alarm to ring is therefore Sunday's 12:00, not Sunday's 07:30.
    QTest::newRow("a weekday alarm on a Saturday evening: Monday's")
        << QStringLiteral("平日\t07:30     起きろ\n") << "2026-12-26 12:30:00" << false << "次: 明日 12:00 ごはん";
    // Snoozed at 07:30, the alarm is due again five minutes later, at 07:35. That line stands
    // above the next alarm of the list, which is still worked out separately.
    QTest::newRow("snoozed") << QString() << "2026-12-26 07:30:00" << true
                             << "スヌーズ中: 07:35 にもう一度\n次: 12:00 ごはん";
}

void TestAlarmTick::trayNamesTheNextAlarm()
{
    QFETCH(QString, rules);
    QFETCH(QString, now);
    QFETCH(bool, snoozed);
    QFETCH(QString, expected);
    const QStringList records {QStringLiteral("07:30     起きろ"), QStringLiteral("12:00     ごはん")};
    const AlarmTable table = tableOf(records);
    AlarmTick alarmTick(table, QStringLiteral("OFF"));
    // RulesFile::match pairs the parsed rules with the records, so it must get the same list the
    // table was made from.
    if (!rules.isEmpty())
        alarmTick.setRules(RulesFile::match(records, RulesFile::parse(rules)).rules);
    const QDateTime at = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (snoozed) {
        // The tick has to put the alarm in force first, since snooze() returns false when there is
        // none. The check after it keeps a row from passing on to the tip without a snooze.
        alarmTick.tick(at.time().toString(QStringLiteral("HH:mm:ss")), at.date());
        QVERIFY(alarmTick.snooze());
    }
    // The stamp is taken from HH:mm, so the seconds drop out and 07:30:20 is asked as 07:30. It
    // comes back as an optional and is tested before it is read.
    const std::optional<qint64> minute = AlarmSchedule::stampOf(at.date(), at.time().toString(QStringLiteral("HH:mm")));
    QVERIFY(minute);
    const AlarmSchedule& schedule = alarmTick.schedule();
    QCOMPARE(AlarmSchedule::trayStatus(schedule.nextAlarm(*minute), schedule.nextSnooze(), *minute), expected);
}

void TestAlarmTick::ticks_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected"); // one entry per tick

    const QStringList wake {QStringLiteral("07:30     起きろ")};

    // This row shows the two quiet answers. A tick with no alarm in force gives "hide" again and
    // again, as at 07:31:00 and 07:31:01, while a tick that holds an alarm gives nothing.
    QTest::newRow("given at its first tick, held for its minute, hidden at the next")
        << wake << "OFF" << QStringList {"07:29:59", "07:30:00", "07:30:01", "07:30:59", "07:31:00", "07:31:01"}
        << QStringList {"hide", "show:起きろ, speak:起きろ", "", "", "hide", "hide"};

    // The match is on the minute and not on second 00, so a start at 07:30:42 still gives the
    // alarm, and gives it once.
    QTest::newRow("started inside the alarm's minute")
        << wake << "OFF" << QStringList {"07:30:42", "07:30:43"} << QStringList {"show:起きろ, speak:起きろ", ""};

    // One tick gives both alarms of the minute, and the 08:00 record between them is passed over.
    // Their order is that of the table, so the second show replaces the first on the screen.
    QTest::newRow("two alarms of one minute in table order, the screen keeps the last")
        << QStringList {"07:30     一番", "08:00     朝ごはん", "07:30     二番"} << "OFF" << QStringList {"07:30:00"}
        << QStringList {"show:一番, speak:一番, show:二番, speak:二番"};

    // The announcement comes last in the same tick, so the alarm's message is heard before the
    // hour. One second later neither is repeated.
    QTest::newRow("alarm at a full hour is spoken before the hour")
        << QStringList {"12:00     ごはん"} << "ON" << QStringList {"11:59:59", "12:00:00", "12:00:01", "12:01:00"}
        << QStringList {"hide", "show:ごはん, speak:ごはん, announce:12時です", "", "hide"};

    // At 07:31:00 the old alarm's hide comes before the new one's show. In the other order the new
    // message would be taken off the screen at once.
    QTest::newRow("07:30 and 07:31 back to back: the second comes at the first tick of its minute")
        << QStringList {"07:30     一", "07:31     二"} << "OFF"
        << QStringList {"07:30:00", "07:30:59", "07:31:00", "07:31:01", "07:31:02", "07:32:00"}
        << QStringList {"show:一, speak:一", "", "hide, show:二, speak:二", "", "", "hide"};

    QTest::newRow("back to back on the hour: the alarm is spoken before the hour")
        << QStringList {"07:59     一", "08:00     二"} << "ON" << QStringList {"07:59:30", "08:00:00", "08:00:01"}
        << QStringList {"show:一, speak:一", "hide, show:二, speak:二, announce:8時です", ""};

    // Both ticks around midnight name their date, as a bare "00:00:00" would fall on the default
    // date and look like a clock set back by a day.
    QTest::newRow("23:59 to 00:00 of the next day")
        << QStringList {"23:59     寝る", "00:00     日付が変わった"} << "ON"
        << QStringList {"2026-12-22 23:59:00", "2026-12-22 23:59:59", "2026-12-23 00:00:00", "2026-12-23 00:00:01",
                        "2026-12-23 00:01:00"}
        << QStringList {"show:寝る, speak:寝る", "",
                        "hide, show:日付が変わった, speak:日付が変わった, announce:0時です", "", "hide"};

    // The time takes the place of the missing message for both the screen and the voice, so the
    // alarm does not pass blank and silent.
    QTest::newRow("empty message gives its alarm with its time")
        << QStringList {"07:30     "} << "OFF" << QStringList {"07:30:00", "07:30:30", "07:31:00"}
        << QStringList {"show:07:30, speak:07:30", "", "hide"};

    // The first key lacks its leading zero and the second ends in the letter O. Keys are compared
    // as text without being mended, and even the tick "7:30:00" does not bring out the record
    // written as 7:30.
    QTest::newRow("a key that is not HH:MM never matches")
        << QStringList {"7:30      起きろ", "07:3O     起きろ"} << "OFF" << QStringList {"07:30:00", "7:30:00"}
        << QStringList {"hide", "hide"};

    QTest::newRow("empty table") << QStringList {} << "OFF" << QStringList {"07:30:00", "12:00:00"}
                                 << QStringList {"hide", "hide"};

    // The message contains ", ", the same separator describe puts between effects. The comparison
    // still holds because the whole string is compared and not split again.
    QTest::newRow("message with commas and an ampersand passes unchanged")
        << QStringList {"07:30     起きて, 今すぐ & 顔を洗う"} << "OFF" << QStringList {"07:30:00"}
        << QStringList {"show:起きて, 今すぐ & 顔を洗う, speak:起きて, 今すぐ & 顔を洗う"};

    // Clock jumps.
    QTest::newRow("jump over the minute: given late, with its time")
        << wake << "OFF" << QStringList {"07:29:59", "07:31:00", "07:31:01"}
        << QStringList {"hide", "show:起きろ\n07:30 の予定, speak:起きろ", ""};

    // The tick at 07:30:40 is still inside the minute, so the alarm counts as on time and its text
    // has no line naming the planned time.
    QTest::newRow("jump into the middle of the minute: given at once")
        << wake << "OFF" << QStringList {"07:29:10", "07:30:40"} << QStringList {"hide", "show:起きろ, speak:起きろ"};

    // The minute is remembered as given after its alarm has ended. Without that memory the return
    // to 07:30:05 would show and speak the alarm a second time.
    QTest::newRow("set back into a minute already given that day: not given again")
        << wake << "OFF" << QStringList {"07:30:00", "07:31:00", "07:30:05", "07:30:06", "07:31:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide", "hide"};

    // Going back to 07:29:50 leaves the alarm's minute, which ends the alarm just as going forward
    // would. It was given at 07:30:20, so reaching 07:30:00 again stays silent.
    QTest::newRow("set back while the alarm is in force: it ends and does not come again")
        << wake << "OFF" << QStringList {"07:30:20", "07:29:50", "07:30:00", "07:30:01"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide"};

    // The jump from 07:31 to 08:00 passes 07:45 by 15 minutes, which is too late to ring, so it
    // goes into a notice. A notice does not count as given: after the clock goes back, 07:30 stays
    // silent but 07:45 rings at its minute.
    QTest::newRow("set back by an hour: earlier given minutes stay given, others still come")
        << QStringList {"07:30     一", "07:45     二"} << "OFF"
        << QStringList {"07:30:00", "07:31:00", "08:00:00", "07:29:00", "07:30:00", "07:45:00"}
        << QStringList {"show:一, speak:一", "hide", "notify:07:45 二, hide", "hide", "hide", "show:二, speak:二"};

    // The given minutes are remembered with their dates, so 23:59 of the 22nd and 00:00 of the
    // 23rd both stay silent when the clock runs over midnight a second time.
    QTest::newRow("set back over midnight: the minutes before and after it stay given")
        << QStringList {"23:59     寝る", "00:00     日付が変わった"} << "OFF"
        << QStringList {"2026-12-22 23:59:54", "2026-12-23 00:00:00", "2026-12-23 00:00:01", "2026-12-23 00:00:05",
                        "2026-12-22 23:59:50", "2026-12-22 23:59:51", "2026-12-23 00:00:00", "2026-12-23 00:00:01"}
        << QStringList {"show:寝る, speak:寝る",
                        "hide, show:日付が変わった, speak:日付が変わった",
                        "",
                        "",
                        "hide",
                        "hide",
                        "hide",
                        "hide"};

    // At 06:20 the given minute 07:30 lies 70 minutes ahead of the clock, so it is forgotten and
    // the alarm rings again. In the earlier row that returns to 07:29 it lies one minute ahead and
    // is kept. This separates a small correction from a clock that had been wrong.
    QTest::newRow("given more than an hour ahead of a clock set back: it comes again")
        << wake << "OFF" << QStringList {"07:30:00", "07:31:00", "09:40:00", "06:20:00", "07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide", "show:起きろ, speak:起きろ"};

    // Once the clock is back on the 22nd, the 07:30 given for the 23rd lies a day ahead and is
    // dropped. Were it kept, the real 07:30 of the 23rd would pass in silence.
    QTest::newRow("a clock a day ahead, corrected: the next day's alarm still comes")
        << wake << "OFF"
        << QStringList {"2026-12-23 07:30:00", "2026-12-23 07:31:00", "2026-12-22 07:30:00", "2026-12-22 07:31:00",
                        "2026-12-23 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ", "hide",
                        "show:起きろ, speak:起きろ"};

    // The given minute includes its date, so 07:30 of the 22nd does not hold back 07:30 of the
    // 23rd.
    QTest::newRow("the same minute the next day is given again")
        << wake << "OFF" << QStringList {"2026-12-22 07:30:00", "2026-12-22 07:31:00", "2026-12-23 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ"};

    // Both ticks read 07:30, so a comparison of HH:MM alone would take the second for the same
    // minute and hold the alarm. The date shows that the old alarm is over, hence the hide before
    // the new show.
    QTest::newRow("asleep for a day inside the alarm's minute: given again on waking")
        << wake << "OFF" << QStringList {"2026-12-22 07:30:10", "2026-12-23 07:30:20", "2026-12-23 07:30:21"}
        << QStringList {"show:起きろ, speak:起きろ", "hide, show:起きろ, speak:起きろ", ""};

    QTest::newRow("a clock corrected back to an earlier day gives that day's alarms")
        << wake << "OFF" << QStringList {"2026-12-25 07:30:00", "2026-12-25 07:31:00", "2026-12-22 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ"};

    // The hour has a memory of its own, like the alarms: 08:00:10 comes after 8 o'clock was
    // announced and adds nothing, and 09:00:00 speaks as usual.
    QTest::newRow("hour set back into an hour already announced: not announced again")
        << QStringList {} << "ON" << QStringList {"08:00:00", "08:01:00", "08:00:10", "08:01:00", "09:00:00"}
        << QStringList {"hide, announce:8時です", "hide", "hide", "hide", "hide, announce:9時です"};

    // Minute 00 counts as a whole, so a start at 09:00:30 still announces the hour, and the tick a
    // second later does not.
    QTest::newRow("started inside an hour's minute 00")
        << QStringList {} << "ON" << QStringList {"09:00:30", "09:00:31", "09:01:00"}
        << QStringList {"hide, announce:9時です", "hide", "hide"};
}

void TestAlarmTick::ticks()
{
    QFETCH(QStringList, records);
    QFETCH(QString, setting);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, expected);

    const AlarmTable table = tableOf(records);
    AlarmTick alarmTick(table, setting);
    QCOMPARE(runTicks(alarmTick, ticks), expected);
}

// ShowTicks is 0 at the tick that shows the alarm and grows by one with each tick that holds it. A
// mouse move is refused at 0 and 1 and accepted at 2, so a hand already on the mouse does not
// remove a message that has just appeared.
void TestAlarmTick::showTicksAndTheMouseMoveRule()
{
    const AlarmTable table = tableOf({QStringLiteral("07:30     起きろ")});
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(t.ShowTicks(), qint16(0));
    QVERIFY(!t.mouseMoveHides()); // idle

    t.tick(u"07:30:00");
    QVERIFY(t.Showing());
    QCOMPARE(t.ShownTime(), QStringLiteral("07:30"));
    QCOMPARE(t.ShowTicks(), qint16(0));
    QVERIFY(!t.mouseMoveHides()); // the tick that showed it

    t.tick(u"07:30:01");
    QCOMPARE(t.ShowTicks(), qint16(1));
    QVERIFY(!t.mouseMoveHides()); // the tick after

    t.tick(u"07:30:02");
    QCOMPARE(t.ShowTicks(), qint16(2));
    QVERIFY(t.mouseMoveHides());
    // The accepted move set the count back to 0, so the next move is refused straight away. The
    // state changes inside mouseMoveHides, and calling it twice gives two different answers.
    QCOMPARE(t.ShowTicks(), qint16(0));
    QVERIFY(!t.mouseMoveHides());
    QVERIFY(t.Showing()); // a dismissal leaves the alarm in force

    QCOMPARE(describe(t.tick(u"07:30:03")), QString());
    // Counting goes on from 0 because the alarm is still in force, although its screen was
    // dismissed. The tick gives no new show either, so the message does not come back by itself.
    QCOMPARE(t.ShowTicks(), qint16(1));

    QCOMPARE(describe(t.tick(u"07:31:00")), QStringLiteral("hide"));
    QVERIFY(!t.Showing());
    QCOMPARE(t.ShowTicks(), qint16(0));
    QCOMPARE(t.ShownTime(), QStringLiteral("07:30")); // never cleared
}

void TestAlarmTick::showTicksSaturateWhenTheClockStandsStill()
{
    const AlarmTable table = tableOf({QStringLiteral("07:30     起きろ")});
    AlarmTick t(table, QStringLiteral("ON"));
    t.tick(u"07:30:00");
    // 40000 ticks are more than a qint16 can count. The count must stop at 32767, since a wrap to
    // a negative number would fall below the threshold for mouse moves. The time stands still at
    // 07:30:00, so no tick may end the alarm or give it again.
    for (int i = 0; i < 40000; ++i)
        QCOMPARE(describe(t.tick(u"07:30:00")), QString());
    QCOMPARE(t.ShowTicks(), qint16(32767));
    QVERIFY(t.Showing());
    QVERIFY(t.mouseMoveHides());
}

void TestAlarmTick::reloadedTableTakesEffectAfterTheAlarmInForce()
{
    // The table is not const here because it is split anew under the running AlarmTick, which sees
    // the new rows without being given the table again.
    AlarmTable table = tableOf({QStringLiteral("07:30     古い")});
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"07:30:00")), QStringLiteral("show:古い, speak:古い"));

    table.DataSplit({QStringLiteral("07:30     新しい"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tick(u"07:30:01")), QString()); // still in force: no scan
    // The replaced 07:30 message is not shown, as its minute was already being held. The new rows
    // are first looked at when that alarm ends, and the 07:31 one follows in the same tick.
    QCOMPARE(describe(t.tick(u"07:31:00")), QStringLiteral("hide, show:次, speak:次"));
    QCOMPARE(describe(t.tick(u"07:31:01")), QString());
}

// Here tableReloaded is called after the split, which is the difference from the test before: it
// compares the alarm in force with the new rows and can replace its message within the minute.
void TestAlarmTick::messageChangedWithinItsMinute()
{
    AlarmTable table = tableOf({QStringLiteral("07:30     ゆっくり")});
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tableReloaded()), QString()); // nothing in force
    QCOMPARE(describe(t.tick(u"07:30:00")), QStringLiteral("show:ゆっくり, speak:ゆっくり"));

    table.DataSplit({QStringLiteral("07:30     ゆっくり"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // its message as it was
    // The same minute now has another text, so the reload itself returns the hide, the show and
    // the speech without waiting for a tick.
    table.DataSplit({QStringLiteral("07:30     ゆっくり書かれた伝言"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()),
             QStringLiteral("hide, show:ゆっくり書かれた伝言, speak:ゆっくり書かれた伝言"));
    // A second call finds the new text already in force and returns nothing, so repeated reloads
    // of one list do not speak the message again.
    QCOMPARE(describe(t.tableReloaded()), QString());
    QCOMPARE(describe(t.tick(u"07:30:01")), QString());
    table.DataSplit({QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // taken out of the list: stays given

    QCOMPARE(describe(t.tick(u"07:31:00")), QStringLiteral("hide, show:次, speak:次"));
    QCOMPARE(describe(t.tick(u"07:32:00")), QStringLiteral("hide"));
    // The clock stands at 07:32, so the 07:31 alarm has ended. A changed text for it is no reason
    // to show it again.
    table.DataSplit({QStringLiteral("07:31     次の次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // its minute is over
}

void TestAlarmTick::hourSignalSwitchedWhileRunning()
{
    // With an empty table no alarm is in force at the ticks, so they all begin with "hide" and the
    // rest of the string is the hour signal.
    const AlarmTable table;
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"08:00:00")), QStringLiteral("hide"));
    // The tick at 08:00:00 ran with the signal off and did not use up the hour. That is why 8
    // o'clock is still announced at 08:00:30, inside minute 00, once the setting is ON.
    t.setTimeSignalSetting(QStringLiteral("ON"));
    QCOMPARE(describe(t.tick(u"08:00:30")), QStringLiteral("hide, announce:8時です")); // still its minute 00
    QCOMPARE(describe(t.tick(u"08:00:31")), QStringLiteral("hide"));
    t.setTimeSignalSetting(QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"09:00:00")), QStringLiteral("hide"));
    // The setting is compared exactly, so the lower-case word leaves the signal off at 10:00.
    t.setTimeSignalSetting(QStringLiteral("on"));
    QCOMPARE(describe(t.tick(u"10:00:00")), QStringLiteral("hide"));
}

void TestAlarmTick::hourSignal_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected"); // what each run speaks, "" for nothing

    const QStringList overSeven {"06:59:59", "07:00:00", "07:00:01", "07:00:59", "07:01:00", "08:00:00"};
    QTest::newRow("ON: once at the first tick of each hour")
        << "ON" << overSeven << QStringList {"", "7時です", "", "", "", "8時です"};
    // Near misses of the exact word: other case, blanks on either side, full-width letters and
    // other usual words for yes. They all leave the signal off without an error.
    for (const char* off : {"OFF", "", "on", "On", " ON", "ON ", "ＯＮ", "1", "TRUE"})
        QTest::addRow("not exactly ON: \"%s\"", off)
            << QString::fromUtf8(off) << overSeven << QStringList {"", "", "", "", "", ""};

    // The ticks at minute 01 lie between the full hours so that each hour starts afresh. "09" is
    // spoken as 9 and "00" as 0, and 13 and 23 stay on the 24-hour clock.
    QTest::newRow("hours without a leading zero on the 24-hour clock")
        << "ON" << QStringList {"00:00:00", "00:01:00", "09:00:00", "09:01:00", "10:00:00", "10:01:00",
                                "12:00:00", "12:01:00", "13:00:00", "13:01:00", "23:00:00"}
        << QStringList {"0時です", "", "9時です", "", "10時です", "", "12時です", "", "13時です", "", "23時です"};

    // No tick falls outside minute 00 between the two hours. Remembering merely that minute 00 was
    // announced would swallow 9 o'clock; the hour itself has to be compared.
    QTest::newRow("a jump from one full hour straight into another announces both")
        << "ON" << QStringList {"08:00:30", "09:00:10", "09:00:11"} << QStringList {"8時です", "9時です", ""};

    // Both ticks are in the hour 8, so it is the date that makes the second a new hour to
    // announce.
    QTest::newRow("asleep from one day's full hour to the next day's: announced again")
        << "ON" << QStringList {"2026-12-22 08:00:30", "2026-12-23 08:00:40"} << QStringList {"8時です", "8時です"};

    // Unlike an alarm, the hour has no late form: after the jump from 07:59:59 to 08:01:00 it
    // would be wrong to say it is 8 o'clock.
    QTest::newRow("a skipped minute 00 is not announced later")
        << "ON" << QStringList {"07:59:59", "08:01:00", "08:59:58", "09:00:05"} << QStringList {"", "", "", "9時です"};
}

void TestAlarmTick::hourSignal()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, expected);

    HourSignal signal(setting);
    QStringList spoken;
    for (const QString& t : ticks) {
        const Clock c = parseTick(t);
        // Jihou returns no value when there is nothing to say. The empty string put in its place
        // keeps one entry per tick, so the lists line up.
        spoken << signal.Jihou(c.time, c.date).value_or(QString());
    }
    QCOMPARE(spoken, expected);
    // The rows with the signal off end at 08:00:00, a time at which an enabled signal speaks.
    // HourSpoken must still be false there.
    if (!signal.enabled())
        QVERIFY(!signal.HourSpoken());
}

// Rules, grace and snooze on the tick. A record may carry its rule as the rules file has it
// ("平日<TAB>07:30     起きろ"). 2026-12-22 is a Tuesday.
void TestAlarmTick::schedule_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("grace");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected");
    const QStringList wake {"07:30     起きろ"};
    // The planned time is added to the screen text alone. The spoken text stays the plain message,
    // so the voice does not read out the extra line.
    const QString late = QStringLiteral("show:起きろ\n07:30 の予定, speak:起きろ");

    // Asleep over the alarm's minute.
    QTest::newRow("1 minute late") << wake << 10 << QStringList {"07:29:59", "07:31:00"} << QStringList {"hide", late};
    QTest::newRow("9 minutes late") << wake << 10 << QStringList {"07:29:59", "07:39:00"} << QStringList {"hide", late};
    // The limit is inclusive: 07:40 less 07:30 is 10 minutes, equal to the grace time, and the
    // alarm still rings. The next row, one minute later, goes over it.
    QTest::newRow("10 minutes late, the grace time")
        << wake << 10 << QStringList {"07:29:59", "07:40:00"} << QStringList {"hide", late};
    // At 11 minutes the alarm no longer rings but is not lost: it is named in a notice. The hide
    // follows because no alarm is in force.
    QTest::newRow("11 minutes late: a notice only")
        << wake << 10 << QStringList {"07:29:59", "07:41:00"} << QStringList {"hide", "notify:07:30 起きろ, hide"};
    // With a grace of 0 one minute is already too late. An alarm inside its own minute is not late
    // and does not depend on this setting.
    QTest::newRow("grace 0: a notice only")
        << wake << 0 << QStringList {"07:29:59", "07:31:00"} << QStringList {"hide", "notify:07:30 起きろ, hide"};
    // At 07:00 the 06:55 alarm is 5 minutes late and rings with its planned time, and 07:00 is on
    // time and rings plainly. 23:30 and 03:00 are hours late and share one notice, in order of
    // date and time. The late alarm comes before the one on time, and the notice comes last.
    QTest::newRow("8 hours asleep over midnight: the last within grace late, the rest in one notice")
        << QStringList {"23:30     夜", "03:00     夜中", "06:55     朝", "07:00     今"} << 10
        << QStringList {"2026-12-22 23:00:00", "2026-12-23 07:00:00", "2026-12-23 07:00:30", "2026-12-23 07:01:00"}
        << QStringList {"hide", "show:朝\n06:55 の予定, speak:朝, show:今, speak:今, notify:23:30 夜\n03:00 夜中", "",
                        "hide"};
    // At 12:30 even the last alarm is 30 minutes late, so all twelve are missed. The notice lists
    // the first ten in order of time and sums up the other two in its last line.
    QTest::newRow("a day asleep: the notice names ten and counts the rest")
        << QStringList {"01:00     a", "02:00     b", "03:00     c", "04:00     d", "05:00     e", "06:00     f",
                        "07:00     g", "08:00     h", "09:00     i", "10:00     j", "11:00     k", "12:00     l"}
        << 10 << QStringList {"2026-12-22 00:30:00", "2026-12-22 12:30:00"}
        << QStringList {"hide",
                        "notify:01:00 a\n02:00 b\n03:00 c\n04:00 d\n05:00 e\n06:00 f\n07:00 g\n08:00 h\n"
                        "09:00 i\n10:00 j\nほか 2 件, hide"};
    // Giving the alarm late marks its own minute, 07:30, as given and not the minute of the tick,
    // 07:31. So neither 07:30 nor 07:31 brings it again.
    QTest::newRow("given late once: set back over it, it does not come again")
        << wake << 10 << QStringList {"07:29:59", "07:31:00", "07:29:30", "07:30:00", "07:31:00"}
        << QStringList {"hide", late, "hide", "hide", "hide"};
    // Missed alarms are looked for between the last tick and this one, and a step from 07:36 back
    // to 07:34 leaves no such span. The alarm was not given before, so it rings when 07:35 comes.
    QTest::newRow("a clock set back gives nothing missed")
        << QStringList {"07:35     起きろ"} << 10 << QStringList {"07:36:00", "07:34:00", "07:35:00"}
        << QStringList {"hide", "hide", "show:起きろ, speak:起きろ"};
    // A late alarm is held for the minute in which it was given: it shows at 07:33 and ends at
    // 07:34. It does not get in the way of the 08:00 alarm.
    QTest::newRow("late, then the next alarm on time")
        << QStringList {"07:30     起きろ", "08:00     会議"} << 10
        << QStringList {"07:25:00", "07:33:00", "07:34:00", "07:59:57", "08:00:00"}
        << QStringList {"hide", late, "hide", "hide", "show:会議, speak:会議"};
    // The first tick has no earlier one to count from, so an alarm from before the start is not
    // treated as missed.
    QTest::newRow("started after the minute: nothing late")
        << wake << 10 << QStringList {"07:31:00", "07:32:00"} << QStringList {"hide", "hide"};
    // The record has no message part at all. The time stands in for it, and the line with the
    // planned time is still added below, so 07:30 appears twice on the screen.
    QTest::newRow("late alarm of an empty message: its time")
        << QStringList {"07:30"} << 10 << QStringList {"07:29:59", "07:32:00"}
        << QStringList {"hide", "show:07:30\n07:30 の予定, speak:07:30"};

    // The days an alarm rings.
    const QStringList weekdays {"平日\t07:30     起きろ"};
    const QStringList noHolidays {"平日 祝休\t07:30     起きろ"};
    QTest::newRow("weekdays: silent on Saturday")
        << weekdays << 10 << QStringList {"2026-12-26 07:30:00", "2026-12-26 07:31:00"} << QStringList {"hide", "hide"};
    // The rule belongs to the pair of time and message, not to the time. Both last records are for
    // 07:30, and on this Saturday the one without a rule rings while the other stays silent.
    QTest::newRow("one rule among many alarms: only that one keeps silent")
        << QStringList {"01:00     a", "02:00     b", "03:00     c", "04:00     d",    "05:00     e",
                        "06:00     f", "07:00     g", "08:00     h", "07:30     毎日", "平日\t07:30     起きろ"}
        << 10 << QStringList {"2026-12-26 07:30:00"} << QStringList {"show:毎日, speak:毎日"};
    QTest::newRow("weekdays: rings on Monday")
        << weekdays << 10 << QStringList {"2026-12-28 07:30:00"} << QStringList {"show:起きろ, speak:起きろ"};
    // 2027-01-11 is a Monday and a holiday. 平日 goes by the day of the week alone, so the alarm
    // rings; the next row adds 祝休 to keep it silent on that day.
    QTest::newRow("weekdays: rings on a holiday")
        << weekdays << 10 << QStringList {"2027-01-11 07:30:00"} << QStringList {"show:起きろ, speak:起きろ"};
    QTest::newRow("no holidays: silent on 成人の日, rings the next day")
        << noHolidays << 10 << QStringList {"2027-01-11 07:30:00", "2027-01-12 07:30:00"}
        << QStringList {"hide", "show:起きろ, speak:起きろ"};
    // The rule is asked about Friday, the day of the missed minute, and not about Saturday, the
    // day of waking. At 00:05 the alarm is 7 minutes late, which is within the grace time.
    QTest::newRow("weekdays, missed on Friday just before midnight: given late on Saturday")
        << QStringList {"平日\t23:58     締め切り"} << 10 << QStringList {"2026-12-25 23:50:00", "2026-12-26 00:05:00"}
        << QStringList {"hide", "show:締め切り\n23:58 の予定, speak:締め切り"};
    QTest::newRow("weekdays, missed on Saturday: nothing")
        << QStringList {"平日\t07:30     起きろ"} << 10 << QStringList {"2026-12-26 07:29:00", "2026-12-26 07:35:00"}
        << QStringList {"hide", "hide"};
    // The whole date must match, year included: 23:59 on the last day of 2027 stays silent
    // although the day and month are the same.
    QTest::newRow("one date: rings that day only, across a new year")
        << QStringList {"2026-12-31\t23:59     年越し"} << 10
        << QStringList {"2026-12-30 23:59:00", "2026-12-31 23:59:00", "2027-01-01 00:00:00", "2027-12-31 23:59:00"}
        << QStringList {"hide", "show:年越し, speak:年越し", "hide", "hide"};
    // Lateness is counted across the change of date: from 23:59 to 00:03 is 4 minutes, so the
    // alarm rings although the day it names is over.
    QTest::newRow("one date, asleep over it into the new year: late")
        << QStringList {"2026-12-31\t23:59     年越し"} << 10
        << QStringList {"2026-12-31 23:50:00", "2027-01-01 00:03:00"}
        << QStringList {"hide", "show:年越し\n23:59 の予定, speak:年越し"};

    // Missed alarms are asked the same rule as the tick at their minute, of that minute's date
    // (2026-12-25 is a Friday, 2027-01-11 成人の日 a Monday, 2027-01-10 a Sunday).
    QTest::newRow("weekdays, asleep from Friday night past Saturday's minute: nothing")
        << weekdays << 10 << QStringList {"2026-12-25 22:00:00", "2026-12-26 07:35:00"} << QStringList {"hide", "hide"};
    // The span from Saturday 06:00 to Monday 07:35 holds three 07:30 minutes. The rule drops those
    // of Saturday and Sunday, and Monday's is 5 minutes late and rings. The 12:00 alarm has no
    // rule and was missed on both days, so the notice names it twice.
    QTest::newRow("weekdays, asleep over the weekend: Monday's late, the weekend's in no notice")
        << QStringList {"平日\t07:30     起きろ", "12:00     昼"} << 10
        << QStringList {"2026-12-26 06:00:00", "2026-12-28 07:35:00"}
        << QStringList {"hide", late + QStringLiteral(", notify:12:00 昼\n12:00 昼")};
    // Asking the rule about the day of waking would ring this alarm, since Saturday belongs to 土日.
    // The missed minute was on Friday, so nothing is due.
    QTest::newRow("weekend, missed on Friday just before midnight, woken on Saturday: nothing")
        << QStringList {"土日\t23:58     夜更かし"} << 10 << QStringList {"2026-12-25 23:50:00", "2026-12-26 00:03:00"}
        << QStringList {"hide", "hide"};
    // The same trap the other way round: Monday is a weekday, but the minute that passed was
    // Sunday's.
    QTest::newRow("weekdays, missed on Sunday just before midnight, woken on Monday: nothing")
        << QStringList {"平日\t23:58     締め切り"} << 10 << QStringList {"2026-12-27 23:50:00", "2026-12-28 00:03:00"}
        << QStringList {"hide", "hide"};
    QTest::newRow("one date, asleep over its minute the day before: nothing")
        << QStringList {"2026-12-24\t07:30     起きろ"} << 10
        << QStringList {"2026-12-23 07:25:00", "2026-12-23 07:35:00"} << QStringList {"hide", "hide"};
    // The 07:30 of the 24th is more than a day late and goes into the notice. The 07:30 of the
    // 25th is 5 minutes back and would be within the grace time, but the rule does not allow that
    // date, so nothing rings.
    QTest::newRow("one date, asleep for two days over it: in the notice once, not late the day after")
        << QStringList {"2026-12-24\t07:30     起きろ"} << 10
        << QStringList {"2026-12-23 20:00:00", "2026-12-25 07:35:00"}
        << QStringList {"hide", "notify:07:30 起きろ, hide"};
    QTest::newRow("no holidays, asleep over its minute on 成人の日: nothing")
        << noHolidays << 10 << QStringList {"2027-01-11 07:25:00", "2027-01-11 07:35:00"}
        << QStringList {"hide", "hide"};
    // The rule is daily except on holidays. The minute fell on the holiday, so waking on an
    // ordinary day, 5 minutes later, does not bring it back.
    QTest::newRow("no holidays, missed on 成人の日 just before midnight, woken the next day: nothing")
        << QStringList {"毎日 祝休\t23:58     寝る"} << 10 << QStringList {"2027-01-11 23:50:00", "2027-01-12 00:03:00"}
        << QStringList {"hide", "hide"};
    // The counterpart: the minute fell on a Sunday that is no holiday, so it is given late
    // although the clock has reached the holiday by then.
    QTest::newRow("no holidays, missed on the Sunday before midnight, woken on 成人の日: late")
        << QStringList {"毎日 祝休\t23:58     寝る"} << 10 << QStringList {"2027-01-10 23:50:00", "2027-01-11 00:03:00"}
        << QStringList {"hide", "show:寝る\n23:58 の予定, speak:寝る"};

    // Snooze.
    QTest::newRow("snooze: back after five minutes, spoken again")
        << wake << 10 << QStringList {"07:30:00", "S", "07:31:00", "07:34:59", "07:35:00", "07:35:30", "07:36:00"}
        << QStringList {"show:起きろ, speak:起きろ", "snoozed", "hide", "hide",
                        "show:起きろ, speak:起きろ", "",        "hide"};
    // No tick lies between the snooze and 07:35, so that tick first ends the alarm of 07:30 and
    // then shows it again. The second snooze counts from 07:35 and is due at 07:40.
    QTest::newRow("snooze twice")
        << wake << 10 << QStringList {"07:30:00", "S", "07:35:00", "S", "07:36:00", "07:40:00"}
        << QStringList {"show:起きろ, speak:起きろ", "snoozed", "hide, show:起きろ, speak:起きろ", "snoozed", "hide",
                        "show:起きろ, speak:起きろ"};
    // 23:58 and five minutes make 00:03 of the next day. The tick at 00:02 is there to show that
    // the change of date alone does not set it off.
    QTest::newRow("snooze across midnight")
        << QStringList {"23:58     寝る"} << 10
        << QStringList {"2026-12-22 23:58:00", "S", "2026-12-22 23:59:00", "2026-12-23 00:02:00", "2026-12-23 00:03:00"}
        << QStringList {"show:寝る, speak:寝る", "snoozed", "hide", "hide", "show:寝る, speak:寝る"};
    // The snooze was due at 07:35 and the next tick comes 15 minutes later. The grace time of 10
    // does not apply to a snooze: it is given on waking, and without a line for the planned time.
    QTest::newRow("snooze due while asleep: given on waking")
        << wake << 10 << QStringList {"07:30:00", "S", "07:31:00", "07:50:00"}
        << QStringList {"show:起きろ, speak:起きろ", "snoozed", "hide", "show:起きろ, speak:起きろ"};
    // The five minutes run from the moment of the snooze, 07:32, so it returns at 07:37. It comes
    // with its plain message and not with the late text that was on the screen.
    QTest::newRow("snooze a late alarm: it comes back as itself")
        << wake << 10 << QStringList {"07:29:00", "07:32:00", "S", "07:37:00"}
        << QStringList {"hide", late, "snoozed", "hide, show:起きろ, speak:起きろ"};
    // Due at 07:35, the snooze would be 65 minutes away once the clock is set back to 06:30. The
    // wait is cut to the snooze time, so it returns at 06:35.
    QTest::newRow("snooze with the clock set back: no longer off than the snooze time")
        << wake << 10 << QStringList {"07:30:00", "S", "06:30:00", "06:35:00"}
        << QStringList {"show:起きろ, speak:起きろ", "snoozed", "hide", "show:起きろ, speak:起きろ"};
    // The rule names the 22nd, yet the snooze returns on the 23rd, because a snooze in force is
    // not asked for its rule again. The ordinary alarm still is, so 23:58 of the 23rd stays
    // silent.
    QTest::newRow("snooze of a one-date alarm across midnight: it still comes back, then never again")
        << QStringList {"2026-12-22\t23:58     寝る"} << 10
        << QStringList {"2026-12-22 23:58:00", "S", "2026-12-22 23:59:00", "2026-12-23 00:03:00", "2026-12-23 00:04:00",
                        "2026-12-23 23:58:00"}
        << QStringList {"show:寝る, speak:寝る", "snoozed", "hide", "show:寝る, speak:寝る", "hide", "hide"};
    QTest::newRow("nothing to snooze") << wake << 10 << QStringList {"07:29:00", "S"}
                                       << QStringList {"hide", "nothing to snooze"};
}

void TestAlarmTick::schedule()
{
    QFETCH(QStringList, records);
    QFETCH(int, grace);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, expected);

    QStringList plain;
    QString rulesText;
    for (const QString& r : records) {
        // The last field after a tab is the plain record, or the whole string when there is no
        // tab. "平日<TAB>07:30     起きろ" puts "07:30     起きろ" into the table and the full line into
        // the rules text, so one record feeds both.
        plain << r.section(u'\t', -1);
        if (r.contains(u'\t'))
            rulesText += r + u'\n';
    }
    const AlarmTable table = tableOf(plain);
    AlarmTick alarmTick(table, QStringLiteral("OFF"));
    const RulesFile::Parsed parsed = RulesFile::parse(rulesText);
    // A row with a mistyped rule fails here with a clear cause instead of further on in the list
    // of ticks.
    QVERIFY(parsed.problems.isEmpty());
    alarmTick.setRules(RulesFile::match(plain, parsed).rules);
    // The grace time alone is set. The other settings keep their defaults, among them the five
    // minutes of snooze that the rows count on.
    ScheduleSettings settings;
    settings.graceMinutes = grace;
    alarmTick.setScheduleSettings(settings);
    QCOMPARE(runTicks(alarmTick, ticks), expected);
}

void TestAlarmTick::snoozeSurvivesAnEditOfTheList()
{
    AlarmTable table = tableOf({QStringLiteral("07:30     起きろ")});
    AlarmTick alarmTick(table, QStringLiteral("OFF"));
    QCOMPARE(runTicks(alarmTick, {"07:30:00", "S", "07:31:00"}),
             (QStringList {"show:起きろ, speak:起きろ", "snoozed", "hide"}));
    // The table no longer holds the snoozed alarm and the rules are replaced as well. The snooze
    // must therefore keep its own copy of the message and not a row number, which would now point
    // to ごはん.
    table.DataSplit({QStringLiteral("12:00     ごはん")}); // the alarm deleted meanwhile
    alarmTick.setRules({});
    QCOMPARE(runTicks(alarmTick, {"07:35:00"}), QStringList {"show:起きろ, speak:起きろ"});
}

// What the wake-up plan asks: has a minute of the list gone by without a tick?
void TestAlarmTick::missedMinuteAsksForATickAtOnce()
{
    const AlarmTable table = tableOf({QStringLiteral("07:30     起きろ")});
    AlarmTick alarmTick(table, QStringLiteral("OFF"));
    QVERIFY(!alarmTick.missedPending(defaultDate, u"07:31")); // nothing known before the start
    // Gives AlarmTick a time to count missed minutes from, without a tick and so without effects.
    // The alarm at 07:30 is five minutes ahead of it.
    alarmTick.noteStart(u"07:25:10", defaultDate);
    QVERIFY(!alarmTick.missedPending(defaultDate, u"07:30")); // its own minute is no miss
    QVERIFY(alarmTick.missedPending(defaultDate, u"07:31"));
    // On the next day 07:00 is earlier by the clock than 07:30, but the 07:30 of the day before
    // lies in between, so the question has to be asked with the date.
    QVERIFY(alarmTick.missedPending(defaultDate.addDays(1), u"07:00")); // over midnight
    QVERIFY(!alarmTick.missedPending(defaultDate, u"07:20")); // set back
    // The questions above changed nothing: the alarm is still there to be given, 3 minutes late.
    // That tick moves the starting point on, which is why the last question gets a no.
    QCOMPARE(runTicks(alarmTick, {"07:33:00"}), QStringList {"show:起きろ\n07:30 の予定, speak:起きろ"});
    QVERIFY(!alarmTick.missedPending(defaultDate, u"07:34")); // given: asked for no more
}

// Nor does a minute passed on a day its rule keeps silent ask for one: the tick would give nothing.
void TestAlarmTick::missedMinuteOfASilentDayAsksForNoTick()
{
    const QStringList records {QStringLiteral("07:30     起きろ")};
    const AlarmTable table = tableOf(records);
    AlarmTick alarmTick(table, QStringLiteral("OFF"));
    alarmTick.setRules(RulesFile::match(records, RulesFile::parse(QStringLiteral("平日\t07:30     起きろ\n"))).rules);
    const QDate saturday(2026, 12, 26);
    alarmTick.noteStart(u"07:25:10", saturday);
    QVERIFY(!alarmTick.missedPending(saturday, u"07:31"));
    // The span now holds the 07:30 of Saturday and that of Sunday, and the rule silences both. One
    // day more brings in Monday's, and a tick is wanted.
    QVERIFY(!alarmTick.missedPending(saturday.addDays(1), u"07:31")); // Sunday
    QVERIFY(alarmTick.missedPending(saturday.addDays(2), u"07:31")); // Monday
}

// The nights summer time begins and ends (Europe/Berlin, given, so the machine's zone does not
// matter), and the clock or the zone set forward: what is given, and what a notice lists and says.
void TestAlarmTick::clockJumps_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("timeSignal");
    QTest::addColumn<int>("grace");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected");
    const QStringList night {"02:30     薬", "03:01     電話"};
    // 02:30 does not exist on the spring night, so it falls due at the end of the gap, 03:00. The
    // text still names the time as the user wrote it.
    const QString at0300 = QStringLiteral("show:薬\n02:30 の予定, speak:薬");

    // 2027-03-28: 02:00 becomes 03:00.
    QTest::newRow("spring night: 02:30 at the gap's end, with the hour there is")
        << night << "ON" << 10 << QStringList {"2027-03-28 01:59:00", "2027-03-28 03:00:00", "2027-03-28 03:01:00"}
        << QStringList {"hide", at0300 + ", announce:3時です", "hide, show:電話, speak:電話"};
    // Counted from 03:00 the alarm is 0 minutes late, which even a grace of 0 allows.
    QTest::newRow("spring night, grace 0: at the gap's end all the same")
        << night << "OFF" << 0 << QStringList {"2027-03-28 01:59:00", "2027-03-28 03:00:00"}
        << QStringList {"hide", at0300};
    // The names of the times differ by 35 minutes, which would exceed the grace time, but the gap
    // does not count: 03:05 is 5 minutes after the gap's end. The 03:01 alarm is 4 minutes late
    // and follows it.
    QTest::newRow("spring night, asleep from 01:00 to 03:05: late by 5 minutes, not by 35")
        << night << "OFF" << 10 << QStringList {"2027-03-28 01:00:00", "2027-03-28 03:05:00"}
        << QStringList {"hide", at0300 + ", show:電話\n03:01 の予定, speak:電話"};
    // At 04:00 the two alarms are 60 and 59 minutes late, past the grace time in either case, so
    // they go into one notice.
    QTest::newRow("spring night, asleep until 04:00: missed, as asleep")
        << night << "OFF" << 10 << QStringList {"2027-03-28 01:00:00", "2027-03-28 04:00:00"}
        << QStringList {"hide", "notify:02:30 薬\n03:01 電話, hide"};
    // 2027-10-31: 02:00..02:59 come twice; the clock set back by the names, not by an hour.
    QTest::newRow("autumn night: 02:30 once, nothing missed when the clock steps on past the repeated hour")
        << QStringList {"02:30     薬"} << "OFF" << 10
        << QStringList {"2027-10-31 02:30:00", "2027-10-31 02:31:00", "2027-10-31 02:10:00",
                        "2027-10-31 02:30:00", "2027-10-31 02:20:00", "2027-10-31 03:10:00"}
        << QStringList {"show:薬, speak:薬", "hide", "hide", "hide", "hide", "hide"};
    // The second 02:00:00 comes after the hour was announced and is treated like a clock set back,
    // so the first new hour to be spoken is 3.
    QTest::newRow("autumn night, hour signal: the repeated 02:00 is said once")
        << QStringList {} << "ON" << 10
        << QStringList {"2027-10-31 02:00:00", "2027-10-31 02:59:59", "2027-10-31 02:00:00", "2027-10-31 03:00:00"}
        << QStringList {"hide, announce:2時です", "hide", "hide", "hide, announce:3時です"};
    // Set forward over an alarm: the notice says how.
    QTest::newRow("clock set forward over an alarm: the notice says so")
        << QStringList {"07:30     起きろ"} << "OFF" << 10
        << QStringList {"2027-01-04 06:00:00", "set", "2027-01-04 09:00:00", "2027-01-04 09:01:00"}
        << QStringList {"hide", "notify(clock set):07:30 起きろ, hide", "hide"};
    // The zone change explains the notice at 07:50, where the alarm is 20 minutes late. It is used
    // up by that tick: the alarm missed the next day, between 07:00 and 07:45, gets the plain
    // notice.
    QTest::newRow("zone set ahead over an alarm: the notice says so; the next one is as asleep")
        << QStringList {"07:30     起きろ"} << "OFF" << 10
        << QStringList {"2027-01-04 06:50:00", "zone", "2027-01-04 07:50:00", "2027-01-05 07:00:00",
                        "2027-01-05 07:45:00"}
        << QStringList {"hide", "notify(zone changed):07:30 起きろ, hide", "hide", "notify:07:30 起きろ, hide"};
}

void TestAlarmTick::clockJumps()
{
    QFETCH(QStringList, records);
    QFETCH(QString, timeSignal);
    QFETCH(int, grace);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, expected);

    const AlarmTable table = tableOf(records);
    AlarmTick alarmTick(table, timeSignal);
    // The gap and the repeated hour come from this zone's rules. Without a fixed zone the results
    // would change with the machine that runs the test.
    alarmTick.setTimeZone(QTimeZone("Europe/Berlin"));
    ScheduleSettings settings;
    settings.graceMinutes = grace;
    alarmTick.setScheduleSettings(settings);
    QCOMPARE(runTicks(alarmTick, ticks), expected);
}

void TestAlarmTick::quietHours_data()
{
    QTest::addColumn<QString>("quiet");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QString() << QStringList {"23:00:00", "03:00:00"}
                          << QStringList {"hide, announce:23時です", "hide, announce:3時です"};
    // The range starts later in the day than it ends, so it wraps over midnight. 23:00, 00:00 and
    // 06:00 lie inside and are silent; 22:00 and 07:00 lie outside and are announced.
    QTest::newRow("across midnight") << QStringLiteral("23:00-06:59")
                                     << QStringList {"22:00:00", "23:00:00", "2026-12-23 00:00:00",
                                                     "2026-12-23 06:00:00", "2026-12-23 07:00:00"}
                                     << QStringList {"hide, announce:22時です", "hide", "hide", "hide",
                                                     "hide, announce:7時です"};
    QTest::newRow("an alarm in the quiet hours still rings")
        << QStringLiteral("23:00-06:59") << QStringList {"2026-12-23 06:00:00"} << QStringList {"hide"};
}

void TestAlarmTick::quietHours()
{
    QFETCH(QString, quiet);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, expected);
    const AlarmTable table;
    AlarmTick alarmTick(table, QStringLiteral("ON"));
    // The quiet hours go in as settings text, so these rows check the reading of the range
    // together with its effect on the hour signal.
    alarmTick.setScheduleSettings(ScheduleSettings::fromText(QStringLiteral("[Schedule]\nQuietHours=") + quiet));
    QCOMPARE(runTicks(alarmTick, ticks), expected);
}

QTEST_GUILESS_MAIN(TestAlarmTick)
#include "tst_alarmtick.moc"
