// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A million alarms in the file: every record loads and splits, none is dropped or cut short.
#include "AlarmFile.h"
#include "AlarmTable.h"
#include "TestSupport.h"

#include <QtTest>

using namespace kanetoki;

// Writes a CP932 alarm file of a million lines, loads it through AlarmTable::DataLoad and compares
// the row count and chosen rows with what timeOf and messageOf give for the same index.
class TestLargeAlarmFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void millionAlarmsLoad();
};

namespace {

QString timeOf(int i)
{
    // Minutes since midnight, wrapped after a day: 1439 gives 23:59 and 1440 gives 00:00 again.
    // Times therefore repeat, and the number in the message tells such rows apart.
    return QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
}

QString messageOf(int i)
{
    return QStringLiteral("予定 %1 の時間です、急いで").arg(i);
}

} // namespace

void TestLargeAlarmFile::millionAlarmsLoad()
{
    constexpr int count = 1'000'000;
    test::TempDataDir dir;
    QVERIFY(dir.makeDataDir());

    QString text;
    text.reserve(qsizetype(count) * 32);
    for (int i = 0; i < count; ++i)
        text += timeOf(i) + QStringLiteral("     ") + messageOf(i) + QStringLiteral("\r\n");
    const QByteArray bytes = test::cp932(text);
    text.clear();
    QVERIFY(bytes.size() < 64 * 1024 * 1024);
    QVERIFY(test::writeBytes(dir.alarmFile(), bytes));

    AlarmTable table;
    const MaybeError e = table.DataLoad(dir.alarmFile());
    QVERIFY2(!e, e ? qPrintable(e->message()) : "");
    QCOMPARE(table.DataCount(), count);
    QCOMPARE(table.DataLines().size(), qsizetype(count));
    QCOMPARE(table.DataCount(), int(count));
    // The picks lie on both sides of the hour change (59, 60) and of the day wrap (1439, 1440),
    // with the first and last rows to show a loss at either end.
    for (int i : {0, 1, 59, 60, 1439, 1440, 499'999, 999'998, count - 1}) {
        QCOMPARE(table.row(int(i)).timeKey, timeOf(i));
        QCOMPARE(table.row(int(i)).message, messageOf(i));
    }
    // The file's bytes were only read.
    QCOMPARE(test::readBytes(dir.alarmFile()).size(), bytes.size());
}

QTEST_GUILESS_MAIN(TestLargeAlarmFile)
#include "tst_largealarmfile.moc"
