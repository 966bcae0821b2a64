#include "WakePlan.h"

#include <QSet>
#include <QTest>

using namespace kanetoki;

namespace {

// "2026-12-22 07:29:59.000" in local time; empty for none.
QDateTime at(const char* text)
{
    if (!*text)
        return QDateTime();
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

int minuteOf(const QString& key)
{
    return key.left(2).toInt() * 60 + key.mid(3, 2).toInt();
}

} // namespace

class TestWakePlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextTick_data();
    void nextTick();
};

void TestWakePlan::nextTick_data()
{
    QTest::addColumn<QStringList>("alarms"); // the list's time keys
    QTest::addColumn<bool>("hourSignal");
    QTest::addColumn<QStringList>("others"); // times of other sources ("yyyy-MM-dd HH:mm:ss.zzz")
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("lastTick");
    QTest::addColumn<bool>("inForce");
    QTest::addColumn<QDateTime>("expected"); // invalid: no wake-up at all

    const QStringList a0730 {QStringLiteral("07:30")};
    const QStringList none;
    // Sleeping towards the next alarm.
    QTest::newRow("next alarm in 1 s") << a0730 << false << none << at("2026-12-22 07:29:59.000")
                                       << at("2026-12-22 07:29:10.003") << false << at("2026-12-22 07:30:00.003");
    QTest::newRow("next alarm in 59 s") << a0730 << false << none << at("2026-12-22 07:29:01.000")
                                        << at("2026-12-22 07:29:00.003") << false << at("2026-12-22 07:30:00.003");
    QTest::newRow("next alarm in 23 h, tomorrow")
        << a0730 << false << none << at("2026-12-22 08:30:00.004") << at("2026-12-22 08:30:00.003") << false
        << at("2026-12-23 07:30:00.003");
    QTest::newRow("the same minute tomorrow, once given today")
        << a0730 << false << none << at("2026-12-22 07:30:59.500") << at("2026-12-22 07:30:59.003") << false
        << at("2026-12-23 07:30:00.003");
    QTest::newRow("alarm at midnight, from the last minute of the day")
        << QStringList {QStringLiteral("00:00")} << false << none << at("2026-12-31 23:59:30.000")
        << at("2026-12-31 23:59:00.003") << false << at("2027-01-01 00:00:00.003");
    QTest::newRow("the earliest of several")
        << QStringList {QStringLiteral("09:00"), QStringLiteral("07:45")} << false << none
        << at("2026-12-22 07:31:00.003") << at("2026-12-22 07:31:00.003") << false << at("2026-12-22 07:45:00.003");

    // The hour signal.
    QTest::newRow("hour signal on, before the alarm")
        << QStringList {QStringLiteral("09:30")} << true << none << at("2026-12-22 07:31:00.003")
        << at("2026-12-22 07:31:00.003") << false << at("2026-12-22 08:00:00.003");
    QTest::newRow("hour signal off") << QStringList {QStringLiteral("09:30")} << false << none
                                     << at("2026-12-22 07:31:00.003") << at("2026-12-22 07:31:00.003") << false
                                     << at("2026-12-22 09:30:00.003");
    QTest::newRow("hour signal on, no alarm")
        << none << true << none << at("2026-12-22 23:10:00.000") << at("2026-12-22 23:00:00.003") << false
        << at("2026-12-23 00:00:00.003");
    QTest::newRow("nothing at all: no wake-up")
        << none << false << none << at("2026-12-22 07:31:00.003") << QDateTime() << false << QDateTime();

    // Edits: the plan is made again with no tick of this minute behind it.
    QTest::newRow("alarm added into the current minute") << a0730 << false << none << at("2026-12-22 07:30:20.500")
                                                         << QDateTime() << false << at("2026-12-22 07:30:20.500");
    QTest::newRow("alarm edited into the current minute (was 08:00)")
        << a0730 << true << none << at("2026-12-22 07:30:20.500") << QDateTime() << false
        << at("2026-12-22 07:30:20.500");
    QTest::newRow("current minute already looked at")
        << a0730 << false << none << at("2026-12-22 07:30:20.500") << at("2026-12-22 07:30:00.003") << false
        << at("2026-12-23 07:30:00.003");
    QTest::newRow("alarm removed: the next one")
        << QStringList {QStringLiteral("07:40")} << false << none << at("2026-12-22 07:29:40.000") << QDateTime()
        << false << at("2026-12-22 07:40:00.003");
    QTest::newRow("last alarm removed") << none << false << none << at("2026-12-22 07:29:40.000") << QDateTime()
                                        << false << QDateTime();

    // The clock set under a sleeping resident.
    QTest::newRow("clock set forward into the alarm's minute")
        << a0730 << false << none << at("2026-12-22 07:30:10.000") << at("2026-12-22 06:00:00.003") << false
        << at("2026-12-22 07:30:10.000");
    QTest::newRow("clock set forward over an alarm")
        << a0730 << true << none << at("2026-12-22 07:31:10.000") << at("2026-12-22 07:00:00.003") << false
        << at("2026-12-22 08:00:00.003");
    QTest::newRow("clock set back over one") << a0730 << false << none << at("2026-12-22 07:29:50.000")
                                             << at("2026-12-22 07:31:10.003") << false << at("2026-12-22 07:30:00.003");
    QTest::newRow("clock set back into its minute")
        << a0730 << false << none << at("2026-12-22 07:30:10.000") << at("2026-12-22 07:30:40.003") << false
        << at("2026-12-22 07:30:10.000");

    // Waking from sleep: the last tick lies before the suspend.
    QTest::newRow("resume after 1 minute, in the alarm's minute")
        << a0730 << false << none << at("2026-12-22 07:30:30.000") << at("2026-12-22 07:29:30.003") << false
        << at("2026-12-22 07:30:30.000");
    QTest::newRow("resume after 8 hours") << a0730 << true << none << at("2026-12-22 15:29:30.000")
                                          << at("2026-12-22 07:29:30.003") << false << at("2026-12-22 16:00:00.003");
    QTest::newRow("resume after 8 hours, nothing to do")
        << a0730 << false << none << at("2026-12-22 15:29:30.000") << at("2026-12-22 07:29:30.003") << false
        << at("2026-12-23 07:30:00.003");

    // An alarm in force: a tick every second until its minute ends.
    QTest::newRow("in force, on time") << a0730 << false << none << at("2026-12-22 07:30:00.004")
                                       << at("2026-12-22 07:30:00.003") << true << at("2026-12-22 07:30:01.003");
    QTest::newRow("in force, late in its second")
        << a0730 << false << none << at("2026-12-22 07:30:05.950") << at("2026-12-22 07:30:05.003") << true
        << at("2026-12-22 07:30:06.003");
    QTest::newRow("in force, last second of the day")
        << QStringList {QStringLiteral("23:59")} << false << none << at("2026-12-22 23:59:59.500")
        << at("2026-12-22 23:59:59.003") << true << at("2026-12-23 00:00:00.003");

    // Other sources (a snooze, the end of quiet hours, the day change) join the same decision.
    QTest::newRow("another source before the alarm")
        << a0730 << false << QStringList {QStringLiteral("2026-12-22 07:05:00.000")} << at("2026-12-22 07:01:00.003")
        << at("2026-12-22 07:01:00.003") << false << at("2026-12-22 07:05:00.003");
    QTest::newRow("another source after the alarm")
        << a0730 << false << QStringList {QStringLiteral("2026-12-22 09:05:00.000")} << at("2026-12-22 07:01:00.003")
        << at("2026-12-22 07:01:00.003") << false << at("2026-12-22 07:30:00.003");
    QTest::newRow("another source due in the current minute")
        << none << false << QStringList {QStringLiteral("2026-12-22 07:01:00.000")} << at("2026-12-22 07:01:30.000")
        << QDateTime() << false << at("2026-12-22 07:01:30.000");
    QTest::newRow("another source, only one")
        << none << false << QStringList {QStringLiteral("2026-12-25 00:00:00.000")} << at("2026-12-22 07:01:30.000")
        << at("2026-12-22 07:01:00.003") << false << at("2026-12-25 00:00:00.003");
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

    QSet<int> minutes;
    for (const QString& key : alarms)
        minutes.insert(minuteOf(key));
    std::vector<QDateTime> times;
    for (const QString& t : others)
        times.push_back(at(qPrintable(t)));

    WakePlan plan;
    plan.addDaily([&minutes](int m) { return minutes.contains(m); });
    plan.addDaily([hourSignal](int m) { return hourSignal && m % 60 == 0; });
    plan.addSource([&times](const QDateTime& from) {
        QDateTime first;
        for (const QDateTime& t : times) {
            if (t >= from && (!first.isValid() || t < first))
                first = t;
        }
        return first;
    });
    QCOMPARE(plan.nextTick(now, lastTick, inForce), expected);
}

QTEST_GUILESS_MAIN(TestWakePlan)
#include "tst_wakeplan.moc"
