// The tick, the hour signal and the timer's alignment, with the clock given as input.
#include "AlarmTable.h"
#include "AlarmTick.h"
#include "HourSignal.h"

#include <QTest>

using namespace kanetoki;

namespace {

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
        }
    }
    return parts.join(QStringLiteral(", "));
}

// A tick is "HH:MM:SS", or "yyyy-MM-dd HH:MM:SS" to move to another day.
struct Clock
{
    QDate date;
    QString time;
};

Clock parseTick(const QString& tick)
{
    if (tick.size() > 10 && tick[10] == u' ')
        return {QDate::fromString(tick.left(10), Qt::ISODate), tick.mid(11)};
    return {defaultDate, tick};
}

QStringList runTicks(AlarmTick& alarmTick, const QStringList& ticks)
{
    QStringList out;
    for (const QString& t : ticks) {
        const Clock c = parseTick(t);
        out << describe(alarmTick.tick(c.time, c.date));
    }
    return out;
}

AlarmTable tableOf(const QStringList& records)
{
    AlarmTable table;
    table.DataSplit(records);
    return table;
}

} // namespace

class TestAlarmTick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticks_data();
    void ticks();
    void showTicksAndTheMouseMoveRule();
    void showTicksSaturateWhenTheClockStandsStill();
    void reloadedTableTakesEffectAfterTheAlarmInForce();
    void messageChangedWithinItsMinute();
    void hourSignalSwitchedWhileRunning();
    void hourSignal_data();
    void hourSignal();
};

void TestAlarmTick::ticks_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("expected"); // one entry per tick

    const QStringList wake {QStringLiteral("07:30     起きろ")};

    QTest::newRow("given at its first tick, held for its minute, hidden at the next")
        << wake << "OFF" << QStringList {"07:29:59", "07:30:00", "07:30:01", "07:30:59", "07:31:00", "07:31:01"}
        << QStringList {"hide", "show:起きろ, speak:起きろ", "", "", "hide", "hide"};

    QTest::newRow("started inside the alarm's minute")
        << wake << "OFF" << QStringList {"07:30:42", "07:30:43"} << QStringList {"show:起きろ, speak:起きろ", ""};

    QTest::newRow("two alarms of one minute in table order, the screen keeps the last")
        << QStringList {"07:30     一番", "08:00     朝ごはん", "07:30     二番"} << "OFF" << QStringList {"07:30:00"}
        << QStringList {"show:一番, speak:一番, show:二番, speak:二番"};

    QTest::newRow("alarm at a full hour is spoken before the hour")
        << QStringList {"12:00     ごはん"} << "ON" << QStringList {"11:59:59", "12:00:00", "12:00:01", "12:01:00"}
        << QStringList {"hide", "show:ごはん, speak:ごはん, announce:12時です", "", "hide"};

    QTest::newRow("07:30 and 07:31 back to back: the second comes at the first tick of its minute")
        << QStringList {"07:30     一", "07:31     二"} << "OFF"
        << QStringList {"07:30:00", "07:30:59", "07:31:00", "07:31:01", "07:31:02", "07:32:00"}
        << QStringList {"show:一, speak:一", "", "hide, show:二, speak:二", "", "", "hide"};

    QTest::newRow("back to back on the hour: the alarm is spoken before the hour")
        << QStringList {"07:59     一", "08:00     二"} << "ON" << QStringList {"07:59:30", "08:00:00", "08:00:01"}
        << QStringList {"show:一, speak:一", "hide, show:二, speak:二, announce:8時です", ""};

    QTest::newRow("23:59 to 00:00 of the next day")
        << QStringList {"23:59     寝る", "00:00     日付が変わった"} << "ON"
        << QStringList {"2026-12-22 23:59:00", "2026-12-22 23:59:59", "2026-12-23 00:00:00", "2026-12-23 00:00:01",
                        "2026-12-23 00:01:00"}
        << QStringList {"show:寝る, speak:寝る", "",
                        "hide, show:日付が変わった, speak:日付が変わった, announce:0時です", "", "hide"};

    QTest::newRow("empty message still gives its alarm")
        << QStringList {"07:30     "} << "OFF" << QStringList {"07:30:00", "07:30:30", "07:31:00"}
        << QStringList {"show:, speak:", "", "hide"};

    QTest::newRow("a key that is not HH:MM never matches")
        << QStringList {"7:30      起きろ", "07:3O     起きろ"} << "OFF" << QStringList {"07:30:00", "7:30:00"}
        << QStringList {"hide", "hide"};

    QTest::newRow("empty table") << QStringList {} << "OFF" << QStringList {"07:30:00", "12:00:00"}
                                 << QStringList {"hide", "hide"};

    QTest::newRow("message with commas and an ampersand passes unchanged")
        << QStringList {"07:30     起きて, 今すぐ & 顔を洗う"} << "OFF" << QStringList {"07:30:00"}
        << QStringList {"show:起きて, 今すぐ & 顔を洗う, speak:起きて, 今すぐ & 顔を洗う"};

    // Clock jumps.
    QTest::newRow("jump over the minute: not given later")
        << wake << "OFF" << QStringList {"07:29:59", "07:31:00", "07:31:01"} << QStringList {"hide", "hide", "hide"};

    QTest::newRow("jump into the middle of the minute: given at once")
        << wake << "OFF" << QStringList {"07:29:10", "07:30:40"} << QStringList {"hide", "show:起きろ, speak:起きろ"};

    QTest::newRow("set back into a minute already given that day: not given again")
        << wake << "OFF" << QStringList {"07:30:00", "07:31:00", "07:30:05", "07:30:06", "07:31:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide", "hide"};

    QTest::newRow("set back while the alarm is in force: it ends and does not come again")
        << wake << "OFF" << QStringList {"07:30:20", "07:29:50", "07:30:00", "07:30:01"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide"};

    QTest::newRow("set back by an hour: earlier given minutes stay given, others still come")
        << QStringList {"07:30     一", "07:45     二"} << "OFF"
        << QStringList {"07:30:00", "07:31:00", "07:50:00", "07:29:00", "07:30:00", "07:45:00"}
        << QStringList {"show:一, speak:一", "hide", "hide", "hide", "hide", "show:二, speak:二"};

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

    QTest::newRow("given more than an hour ahead of a clock set back: it comes again")
        << wake << "OFF" << QStringList {"07:30:00", "07:31:00", "09:40:00", "06:20:00", "07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "hide", "hide", "show:起きろ, speak:起きろ"};

    QTest::newRow("a clock a day ahead, corrected: the next day's alarm still comes")
        << wake << "OFF"
        << QStringList {"2026-12-23 07:30:00", "2026-12-23 07:31:00", "2026-12-22 07:30:00", "2026-12-22 07:31:00",
                        "2026-12-23 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ", "hide",
                        "show:起きろ, speak:起きろ"};

    QTest::newRow("the same minute the next day is given again")
        << wake << "OFF" << QStringList {"2026-12-22 07:30:00", "2026-12-22 07:31:00", "2026-12-23 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ"};

    QTest::newRow("asleep for a day inside the alarm's minute: given again on waking")
        << wake << "OFF" << QStringList {"2026-12-22 07:30:10", "2026-12-23 07:30:20", "2026-12-23 07:30:21"}
        << QStringList {"show:起きろ, speak:起きろ", "hide, show:起きろ, speak:起きろ", ""};

    QTest::newRow("a clock corrected back to an earlier day gives that day's alarms")
        << wake << "OFF" << QStringList {"2026-12-25 07:30:00", "2026-12-25 07:31:00", "2026-12-22 07:30:00"}
        << QStringList {"show:起きろ, speak:起きろ", "hide", "show:起きろ, speak:起きろ"};

    QTest::newRow("hour set back into an hour already announced: not announced again")
        << QStringList {} << "ON" << QStringList {"08:00:00", "08:01:00", "08:00:10", "08:01:00", "09:00:00"}
        << QStringList {"hide, announce:8時です", "hide", "hide", "hide", "hide, announce:9時です"};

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
    QCOMPARE(t.ShowTicks(), qint16(0));
    QVERIFY(!t.mouseMoveHides());
    QVERIFY(t.Showing()); // a dismissal leaves the alarm in force

    QCOMPARE(describe(t.tick(u"07:30:03")), QString());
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
    for (int i = 0; i < 40000; ++i)
        QCOMPARE(describe(t.tick(u"07:30:00")), QString());
    QCOMPARE(t.ShowTicks(), qint16(32767));
    QVERIFY(t.Showing());
    QVERIFY(t.mouseMoveHides());
}

void TestAlarmTick::reloadedTableTakesEffectAfterTheAlarmInForce()
{
    AlarmTable table = tableOf({QStringLiteral("07:30     古い")});
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"07:30:00")), QStringLiteral("show:古い, speak:古い"));

    table.DataSplit({QStringLiteral("07:30     新しい"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tick(u"07:30:01")), QString()); // still in force: no scan
    QCOMPARE(describe(t.tick(u"07:31:00")), QStringLiteral("hide, show:次, speak:次"));
    QCOMPARE(describe(t.tick(u"07:31:01")), QString());
}

void TestAlarmTick::messageChangedWithinItsMinute()
{
    AlarmTable table = tableOf({QStringLiteral("07:30     ゆっくり")});
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tableReloaded()), QString()); // nothing in force
    QCOMPARE(describe(t.tick(u"07:30:00")), QStringLiteral("show:ゆっくり, speak:ゆっくり"));

    table.DataSplit({QStringLiteral("07:30     ゆっくり"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // its message as it was
    table.DataSplit({QStringLiteral("07:30     ゆっくり書かれた伝言"), QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()),
             QStringLiteral("hide, show:ゆっくり書かれた伝言, speak:ゆっくり書かれた伝言"));
    QCOMPARE(describe(t.tableReloaded()), QString());
    QCOMPARE(describe(t.tick(u"07:30:01")), QString());
    table.DataSplit({QStringLiteral("07:31     次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // taken out of the list: stays given

    QCOMPARE(describe(t.tick(u"07:31:00")), QStringLiteral("hide, show:次, speak:次"));
    QCOMPARE(describe(t.tick(u"07:32:00")), QStringLiteral("hide"));
    table.DataSplit({QStringLiteral("07:31     次の次")});
    QCOMPARE(describe(t.tableReloaded()), QString()); // its minute is over
}

void TestAlarmTick::hourSignalSwitchedWhileRunning()
{
    const AlarmTable table;
    AlarmTick t(table, QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"08:00:00")), QStringLiteral("hide"));
    t.setTimeSignalSetting(QStringLiteral("ON"));
    QCOMPARE(describe(t.tick(u"08:00:30")), QStringLiteral("hide, announce:8時です")); // still its minute 00
    QCOMPARE(describe(t.tick(u"08:00:31")), QStringLiteral("hide"));
    t.setTimeSignalSetting(QStringLiteral("OFF"));
    QCOMPARE(describe(t.tick(u"09:00:00")), QStringLiteral("hide"));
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
    for (const char* off : {"OFF", "", "on", "On", " ON", "ON ", "ＯＮ", "1", "TRUE"})
        QTest::addRow("not exactly ON: \"%s\"", off)
            << QString::fromUtf8(off) << overSeven << QStringList {"", "", "", "", "", ""};

    QTest::newRow("hours without a leading zero on the 24-hour clock")
        << "ON" << QStringList {"00:00:00", "00:01:00", "09:00:00", "09:01:00", "10:00:00", "10:01:00",
                                "12:00:00", "12:01:00", "13:00:00", "13:01:00", "23:00:00"}
        << QStringList {"0時です", "", "9時です", "", "10時です", "", "12時です", "", "13時です", "", "23時です"};

    QTest::newRow("a jump from one full hour straight into another announces both")
        << "ON" << QStringList {"08:00:30", "09:00:10", "09:00:11"} << QStringList {"8時です", "9時です", ""};

    QTest::newRow("asleep from one day's full hour to the next day's: announced again")
        << "ON" << QStringList {"2026-12-22 08:00:30", "2026-12-23 08:00:40"} << QStringList {"8時です", "8時です"};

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
        spoken << signal.Jihou(c.time, c.date).value_or(QString());
    }
    QCOMPARE(spoken, expected);
    if (!signal.enabled())
        QVERIFY(!signal.HourSpoken());
}

QTEST_GUILESS_MAIN(TestAlarmTick)
#include "tst_alarmtick.moc"
