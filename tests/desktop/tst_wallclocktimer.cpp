// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WallClockTimer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kanetoki;

class TestWallClockTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesAtItsTime_data();
    void firesAtItsTime();
    void stoppedOrReplacedDoesNotFire();
    void fakedClockFileIsASetting();
};

void TestWallClockTimer::firesAtItsTime_data()
{
    QTest::addColumn<int>("inMs");
    QTest::newRow("in 150 ms") << 150;
    QTest::newRow("now") << 0;
    QTest::newRow("a time already past fires at once") << -5000;
}

void TestWallClockTimer::firesAtItsTime()
{
    QFETCH(int, inMs);
    WallClockTimer timer;
    QSignalSpy fired(&timer, &WallClockTimer::timeout);
    QSignalSpy changed(&timer, &WallClockTimer::clockChanged);
    const QDateTime at = QDateTime::currentDateTime().addMSecs(inMs);
    timer.arm(at);
    QVERIFY(timer.isArmed());
    QVERIFY(fired.wait(std::max(inMs, 0) + 2000));
    // Never before its time: the tick reads the clock and must find the minute it was aimed at.
    QVERIFY2(QDateTime::currentDateTime() >= at, qPrintable(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    QCOMPARE(fired.size(), 1);
    QVERIFY(!timer.isArmed());
    QTest::qWait(100);
    QCOMPARE(fired.size(), 1); // once
    QCOMPARE(changed.size(), 0);
}

void TestWallClockTimer::stoppedOrReplacedDoesNotFire()
{
    WallClockTimer timer;
    QSignalSpy fired(&timer, &WallClockTimer::timeout);
    timer.arm(QDateTime::currentDateTime().addMSecs(100));
    timer.stop();
    QVERIFY(!timer.isArmed());
    timer.arm(QDateTime::currentDateTime().addMSecs(100));
    timer.arm(QDateTime::currentDateTime().addSecs(3600)); // replaces the earlier time
    QTest::qWait(400);
    QCOMPARE(fired.size(), 0);
    timer.arm(QDateTime());
    QVERIFY(!timer.isArmed());
}

void TestWallClockTimer::fakedClockFileIsASetting()
{
    // libfaketime's clock is set by replacing its file, which no timer of the kernel hears of.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("faketime.rc"));
    auto write = [](const QString& path, const QByteArray& offset) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(offset) == offset.size();
    };
    QVERIFY(write(file, "+0\n"));
    const QByteArray oldPreload = qgetenv("LD_PRELOAD");
    qputenv("FAKETIME_TIMESTAMP_FILE", QFile::encodeName(file));
    qputenv("LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"); // read, not loaded
    WallClockTimer timer;
    qunsetenv("FAKETIME_TIMESTAMP_FILE");
    qputenv("LD_PRELOAD", oldPreload);
    if (!timer.noticesClockChanges())
        QSKIP("no timerfd here: the bounded sleep finds jumps at its end");

    QSignalSpy changed(&timer, &WallClockTimer::clockChanged);
    timer.arm(QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(write(dir.filePath(QStringLiteral("other.log")), "x")); // another file beside it: nothing
    QTest::qWait(200);
    QCOMPARE(changed.size(), 0);

    // Replaced by a rename, as the tests step their clock.
    QVERIFY(write(file + QStringLiteral(".new"), "+3600\n"));
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(file + QStringLiteral(".new"), file));
    QVERIFY(changed.wait(2000));
    QVERIFY(!timer.isArmed());
}

QTEST_GUILESS_MAIN(TestWallClockTimer)
#include "tst_wallclocktimer.moc"
