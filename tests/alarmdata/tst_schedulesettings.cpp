// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScheduleSettings.h"

#include "Settings.h"
#include "TestSupport.h"

#include <QTest>

using namespace kanetoki;
using kanetoki::test::crlfLines;
using kanetoki::test::readBytes;
using kanetoki::test::TempDataDir;
using kanetoki::test::writeBytes;

// Tests the [Schedule] part of the settings file in three ways: reading it from text, asking
// whether a minute of the day is quiet, and writing it back to disk. The first two feed table rows
// to ScheduleSettings::fromText, which replaces each bad value with its default and adds a message
// to an optional list. The last starts from a file made by IniDefault, writes twice, and compares
// bytes to show that the rest of the file is left alone.
class TestScheduleSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void quietHours_data();
    void quietHours();
    void writeKeepsEveryOtherLine();
};

// Each row gives the full expected result, so a key the section leaves out shows its default:
// snooze 5, grace 10, no quiet hours, every monitor.
void TestScheduleSettings::reads_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("snooze");
    QTest::addColumn<int>("grace");
    QTest::addColumn<QString>("quiet");
    QTest::addColumn<bool>("everyMonitor");
    QTest::addColumn<int>("problems");
    QTest::newRow("no section: defaults") << QString() << 5 << 10 << QString() << true << 0;
    // Zero is a valid grace time, whereas the row of bad values below shows that it is refused for
    // the snooze.
    QTest::newRow("all set") << QStringLiteral(
        "[Schedule]\nSnoozeMinutes=9\nGraceMinutes=0\nQuietHours=23:00-06:59\nMonitors=primary\n")
                             << 9 << 0 << QStringLiteral("23:00-06:59") << false << 0;
    // The text read back is normalised: the wave dash becomes a hyphen and 6:00 becomes 06:00.
    // GraceMinutes is absent and stays 10.
    QTest::newRow("keys in any case, blanks, wave dash, short hour")
        << QStringLiteral("[schedule]\n snoozeminutes = 3 \nquiethours=22:30〜6:00\nMONITORS=Every\n") << 3 << 10
        << QStringLiteral("22:30-06:00") << true << 0;
    QTest::newRow("bad values keep defaults and are told")
        << QStringLiteral("[Schedule]\nSnoozeMinutes=0\nGraceMinutes=abc\nQuietHours=late\nMonitors=left\n") << 5 << 10
        << QString() << true << 4;
    // 24:00 is not accepted as a time of day, so the whole range is dropped, and 721 minutes is
    // over the snooze limit. That makes two problems.
    QTest::newRow("too long") << QStringLiteral("[Schedule]\nSnoozeMinutes=721\nQuietHours=24:00-06:00\n") << 5 << 10
                              << QString() << true << 2;
    QTest::newRow("a value of 1 MB, told by its start")
        << QStringLiteral("[Schedule]\nQuietHours=") + QString(1024 * 1024, u'x') + QStringLiteral("\n") << 5 << 10
        << QString() << true << 1;
    // An empty value counts as not set, so unlike a bad one it is not reported.
    QTest::newRow("empty values are the defaults")
        << QStringLiteral("[Schedule]\nSnoozeMinutes=\nQuietHours=\n") << 5 << 10 << QString() << true << 0;
}

void TestScheduleSettings::reads()
{
    QFETCH(QString, section);
    QFETCH(int, snooze);
    QFETCH(int, grace);
    QFETCH(QString, quiet);
    QFETCH(bool, everyMonitor);
    QFETCH(int, problems);
    // Another section comes first, so the reader has to find [Schedule] further down and ignore
    // the keys before it.
    const QString content = QStringLiteral("[Sound Effect]\nTimeSignal=ON\n") + section;
    QStringList told;
    const ScheduleSettings s = ScheduleSettings::fromText(content, &told);
    QCOMPARE(s.snoozeMinutes, snooze);
    QCOMPARE(s.graceMinutes, grace);
    QCOMPARE(s.quietHoursText(), quiet);
    QCOMPARE(s.everyMonitor, everyMonitor);
    QCOMPARE(told.size(), problems);
    // A message may quote the bad value, so its length is capped; the row of 1 MB would break this
    // if the value were quoted whole.
    for (const QString& t : std::as_const(told))
        QVERIFY2(t.size() < 300, qPrintable(t.left(300)));
}

void TestScheduleSettings::quietHours_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("none") << QString() << QStringLiteral("03:00") << false;
    // The start is later than the end, so the range wraps: 23:00 is minute 1380 and 06:59 is
    // minute 419. Minutes from 1380 up or 419 down are quiet, which leaves 07:00 (420) and 22:00
    // (1320) outside.
    QTest::newRow("across midnight, first minute") << QStringLiteral("23:00-06:59") << QStringLiteral("23:00") << true;
    QTest::newRow("across midnight, midnight") << QStringLiteral("23:00-06:59") << QStringLiteral("00:00") << true;
    QTest::newRow("across midnight, last minute") << QStringLiteral("23:00-06:59") << QStringLiteral("06:59") << true;
    QTest::newRow("across midnight, after") << QStringLiteral("23:00-06:59") << QStringLiteral("07:00") << false;
    QTest::newRow("across midnight, before") << QStringLiteral("23:00-06:59") << QStringLiteral("22:00") << false;
    // The end minute belongs to the range, here as well as across midnight.
    QTest::newRow("within a day") << QStringLiteral("12:00-13:00") << QStringLiteral("13:00") << true;
    QTest::newRow("within a day, outside") << QStringLiteral("12:00-13:00") << QStringLiteral("14:00") << false;
}

void TestScheduleSettings::quietHours()
{
    QFETCH(QString, hours);
    QFETCH(QString, at);
    QFETCH(bool, quiet);
    const ScheduleSettings s = ScheduleSettings::fromText(QStringLiteral("[Schedule]\nQuietHours=") + hours);
    // Needs two-digit hours in the table: "06:59" gives 6 * 60 + 59 = 419.
    const int minute = at.left(2).toInt() * 60 + at.mid(3).toInt();
    QCOMPARE(s.isQuiet(minute), quiet);
}

void TestScheduleSettings::writeKeepsEveryOtherLine()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // Makes the settings file that serves as the baseline; it has to exist before its bytes are
    // read.
    QVERIFY(!IniDefault(dir.dataDir()));
    const QByteArray before = readBytes(dir.settingsFile());
    // graceMinutes is not set here, yet its default of 10 is expected in the file: write puts out
    // all four keys.
    ScheduleSettings s;
    s.snoozeMinutes = 7;
    s.quietFrom = 23 * 60;
    s.quietTo = 6 * 60 + 59;
    s.everyMonitor = false;
    QVERIFY(!s.write(dir.settingsFile()));
    const QByteArray after = readBytes(dir.settingsFile());
    // The old content must remain, byte for byte, as the start of the new file, with the section
    // added after it.
    QVERIFY(after.startsWith(before));
    QCOMPARE(
        after.mid(before.size()),
        crlfLines({QStringLiteral("[Schedule]"), QStringLiteral("SnoozeMinutes=7"), QStringLiteral("GraceMinutes=10"),
                   QStringLiteral("QuietHours=23:00-06:59"), QStringLiteral("Monitors=primary")}));
    QCOMPARE(ScheduleSettings::read(dir.settingsFile()), s);
    // The time signal setting must still be readable through IniRead once the new section is
    // there.
    QCOMPARE(IniRead(dir.dataDir()), QStringLiteral("ON"));

    // Written again, only the values change.
    s.graceMinutes = 0;
    QVERIFY(!s.write(dir.settingsFile()));
    // "GraceMinutes=10" becomes "GraceMinutes=0", one byte less. A second [Schedule] section added
    // at the end would make the file longer instead.
    QCOMPARE(readBytes(dir.settingsFile()).size(), after.size() - 1);
    QCOMPARE(ScheduleSettings::read(dir.settingsFile()).graceMinutes, 0);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestScheduleSettings)
#include "tst_schedulesettings.moc"
