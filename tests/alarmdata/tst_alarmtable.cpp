// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmTable.h"

#include "AlarmFile.h"
#include "TextFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace kanetoki;
using kanetoki::test::crlfLines;
using kanetoki::test::fixturePath;
using kanetoki::test::readBytes;
using kanetoki::test::TempDataDir;
using kanetoki::test::u;
using kanetoki::test::writeBytes;

namespace {

// Builds a list with one record for each minute from 00:00 on, starting over after 23:59. The
// number in the message is the record's index, which tells where a row came from.
QByteArray manyRecords(int count)
{
    QByteArray bytes;
    // A line takes 18 bytes and the digits of its number, so 24 is enough up to 999999, the last
    // index of the largest list here.
    bytes.reserve(qsizetype(count) * 24);
    for (int i = 0; i < count; ++i) {
        const int minute = i % 1440;
        // Adding 100 and keeping the last two digits pads with a zero: i = 1447 is minute 7, and
        // 100 and 107 become 00:07.
        bytes += QByteArray::number(100 + minute / 60).right(2) + ':' + QByteArray::number(100 + minute % 60).right(2)
            + "     alarm " + QByteArray::number(i) + "\r\n";
    }
    return bytes;
}

} // namespace

// Checks the table that holds the alarm list: each record is split into a time key and a message,
// and the records stay in file order. Rows come in by DataSplit from strings, by loadBytes from
// raw bytes, or by DataLoad and reload from a file. Rows, whole records and the lookups by key and
// minute are then held against the text they came from. The file functions return an error or
// nothing, which is why success is written as a negated call.
class TestAlarmTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitRecord_data();
    void splitRecord();
    void dataSplitKeepsFileOrder();

    void loadsDefaultFile();
    void loadsEmptyFile();
    void loadSplitsEveryRecord_data();
    void loadSplitsEveryRecord();
    void tableAgreesWithTheDecodedText_data();
    void tableAgreesWithTheDecodedText();
    void loadsThirtyTwoThousandAndMore_data();
    void loadsThirtyTwoThousandAndMore();
    void reloadLeavesNoStaleRows();
    void failedLoadKeepsTable_data();
    void failedLoadKeepsTable();
    void oversizedFileIsRefusedAndUntouched();
    void rowsOutliveTableAndAreIndependent();
    void stringsAreTerminated();
};

// The layout is by position: the first five characters are the key, and the message starts at the
// tenth and is trimmed at both ends. What stands between is dropped, as abcd is in 07:30abcdefgh.
void TestAlarmTable::splitRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("timeKey");
    QTest::addColumn<QString>("message");

    QTest::newRow("proper line") << u("07:30     wake up") << u("07:30") << u("wake up");
    QTest::newRow("default line") << defaultAlarmLine << u("12:00") << u("あっ！、１２時やで、ごはんにしようかー");
    QTest::newRow("empty record") << QString() << QString() << QString();
    QTest::newRow("short record") << u("now") << u("now") << QString();
    QTest::newRow("exactly the key") << u("07:30") << u("07:30") << QString();
    QTest::newRow("nine characters") << u("07:30    ") << u("07:30") << QString();
    QTest::newRow("key is not trimmed") << u(" 7:30     x") << u(" 7:30") << u("x");
    QTest::newRow("message from the 10th character") << u("07:30abcdefgh") << u("07:30") << u("efgh");
    QTest::newRow("fewer spaces eat into the message") << u("07:30  hello") << u("07:30") << u("llo");
    QTest::newRow("trailing spaces trimmed") << u("07:30     x   ") << u("07:30") << u("x");
    QTest::newRow("inner spaces kept") << u("07:30     a  b") << u("07:30") << u("a  b");
    QTest::newRow("more leading spaces trimmed") << u("07:30        x") << u("07:30") << u("x");
    QTest::newRow("ideographic space trimmed") << u("07:30     　おきて　") << u("07:30") << u("おきて");
    QTest::newRow("tab trimmed") << u("07:30     \tx\t") << u("07:30") << u("x");
    QTest::newRow("comma stays") << u("07:30     wake up, now") << u("07:30") << u("wake up, now");
    QTest::newRow("only spaces after the key") << u("07:30          ") << u("07:30") << QString();
    const QString longMessage = QString(200, u'あ');
    QTest::newRow("200 characters are not cut") << u("07:30     ") + longMessage << u("07:30") << longMessage;
    // A hand-edited line of megabytes: the screen and the voice get a few screens of it.
    const qsizetype max = AlarmTable::maxMessageLength;
    QTest::newRow("a megabyte is cut") << u("07:30     ") + QString(1 << 20, u'x') << u("07:30") << QString(max, u'x');
    QTest::newRow("exactly the limit") << u("07:30     ") + QString(max, u'y') + u("  ") << u("07:30")
                                       << QString(max, u'y');
    // The cut falls two blanks after the last z, so the result has to be trimmed again after
    // cutting: max - 2 characters are left.
    QTest::newRow("no blank left at the cut")
        << u("07:30     ") + QString(max - 2, u'z') + u("   tail") << u("07:30") << QString(max - 2, u'z');
    // The emoji takes two UTF-16 units, and the limit falls between them. Keeping the first would
    // leave half a character, so the message ends one short of the limit.
    QTest::newRow("no half of a pair at the cut")
        << u("07:30     ") + QString(max - 1, u'w') + u("😀😀") << u("07:30") << QString(max - 1, u'w');
}

void TestAlarmTable::splitRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, timeKey);
    QFETCH(QString, message);
    const AlarmRow row = AlarmTable::splitRecord(record);
    QCOMPARE(row.timeKey, timeKey);
    QCOMPARE(row.message, message);

    // The bulk split must agree with the single one.
    AlarmTable table;
    table.DataSplit({record});
    QCOMPARE(table.row(0).timeKey, timeKey);
    QCOMPARE(table.row(0).message, message);
}

void TestAlarmTable::dataSplitKeepsFileOrder()
{
    AlarmTable table;
    // Out of order and with a double, so sorting or merging would show in the count or in the
    // rows.
    const QStringList records {u("09:00     c"), u("07:00     a"), u("09:00     c")};
    table.DataSplit(records);
    QCOMPARE(table.DataCount(), 3);
    QCOMPARE(table.DataLines(), records);
    QCOMPARE(table.row(0).message, u("c"));
    QCOMPARE(table.row(1).message, u("a"));
    QCOMPARE(table.row(2).timeKey, u("09:00"));
}

void TestAlarmTable::loadsDefaultFile()
{
    AlarmTable table;
    QVERIFY(!table.DataLoad(fixturePath(QStringLiteral("default-alarm.dat"))));
    QCOMPARE(table.DataCount(), 1);
    QCOMPARE(table.DataLines(), QStringList {defaultAlarmLine});
    QCOMPARE(table.row(0).timeKey, u("12:00"));
    QCOMPARE(table.row(0).message, u("あっ！、１２時やで、ごはんにしようかー"));
}

void TestAlarmTable::loadsEmptyFile()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), QByteArray()));
    AlarmTable table;
    // A record from before, so the count of 0 below shows that an empty file is a successful load
    // which empties the table.
    table.DataSplit({u("07:30     old")});
    QVERIFY(!table.DataLoad(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), 0);
    QVERIFY(table.DataLines().isEmpty());
}

void TestAlarmTable::loadSplitsEveryRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("comma line stays one alarm")
        << QByteArray("07:30     wake up, now\r\n") << QStringList {u("07:30")} << QStringList {u("wake up, now")};
    // An empty line is a record of its own, but the line end that closes the file adds none. The
    // blanks before 08:00 go when the file is split into records; splitRecord alone would keep
    // them in the key.
    QTest::newRow("empty line, leading spaces, short record")
        << QByteArray("\r\n  08:00     x  \r\nnow\r\n") << QStringList {QString(), u("08:00"), u("now")}
        << QStringList {QString(), u("x"), QString()};
    QTest::newRow("LF and CR line ends, no final line end")
        << QByteArray("07:00     a\n07:01     b\r07:02     c") << QStringList {u("07:00"), u("07:01"), u("07:02")}
        << QStringList {u("a"), u("b"), u("c")};
    QTest::newRow("utf8 file") << QByteArray("07:30     \xe3\x81\x82\xe3\x81\x82\n") << QStringList {u("07:30")}
                               << QStringList {u("ああ")};
    QTest::newRow("line of 10 MB: message cut, record whole")
        << "07:30     " + QByteArray(10 << 20, 'x') + "\r\n07:31     short\r\n"
        << QStringList {u("07:30"), u("07:31")}
        << QStringList {QString(AlarmTable::maxMessageLength, u'x'), u("short")};
    // The length is given because the constructor would otherwise stop at the NUL: 10 bytes up to
    // the message, then a, NUL, b, CR and LF make 15.
    QTest::newRow("NUL in message") << QByteArray("07:30     a\0b\r\n", 15) << QStringList {u("07:30")}
                                    << QStringList {QString::fromUtf16(u"a\0b", 3)};
}

void TestAlarmTable::loadSplitsEveryRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, messages);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), bytes));
    AlarmTable table;
    QVERIFY(!table.DataLoad(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), keys.size());
    QCOMPARE(table.DataLines(), readAlarmFile(tmp.alarmFile()).records);
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(table.row(int(i)).timeKey, keys.at(i));
        QCOMPARE(table.row(int(i)).message, messages.at(i));
    }
}

// The table keeps the file's bytes where it can and decodes a record only when asked for it; what
// it gives must be exactly what the whole decoded text holds, in every encoding a file may come in,
// and its index by minute must find exactly the records whose key names that minute.
void TestAlarmTable::tableAgreesWithTheDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Mixes the three kinds of line end with keys that are hard to match: 07:3１ ends in a
    // full-width digit, so its five characters take more than five bytes, and 7:30 is one digit
    // short.
    const QString lines = u("07:30     起きろ\r\n 07:30     ｶﾀｶﾅ、二つ目\r\n07:3１    全角\n7:30      短い\r"
                            "23:59     　最後　\r\n24:00     no\r\nnow\r\n\r\n00:00\r\n12:00     end");
    QTest::newRow("cp932") << TextFile::encode(lines).bytes;
    QTest::newRow("cp932, Ctrl-Z at the end") << TextFile::encode(lines).bytes + "\x1a";
    // In cp932 the second byte of 表 and of ソ is 0x5C, the ASCII backslash, so a search through the
    // bytes must not take half a character for a sign of its own.
    QTest::newRow("cp932, trail bytes that look like ASCII")
        << TextFile::encode(u("07:30     表示\\ソ\r\n07:31     ポ@\r\n")).bytes;
    QTest::newRow("utf8") << lines.toUtf8();
    QTest::newRow("utf8 with BOM") << "\xEF\xBB\xBF" + lines.toUtf8();
    // The last literal is split because a \x escape takes in all hex digits that follow: joined,
    // \xBF and 07 would be read as one number.
    QTest::newRow("utf8 with BOMs within") << "\xEF\xBB\xBF\xEF\xBB\xBF" + lines.toUtf8()
            + "\r\n\xEF\xBB\xBF"
              "07:30     x";
    QTest::newRow("utf16le with BOM") << kanetoki::test::utf16le(lines);
    // 0x82 begins a two-byte character, but a line end follows. Table and decoder must agree on
    // whether that line end still counts.
    QTest::newRow("bad bytes") << QByteArray("07:30     \x82\r\n07:30     \xff\xfe ok\r\n08:00     \x81");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r");
}

void TestAlarmTable::tableAgreesWithTheDecodedText()
{
    QFETCH(QByteArray, bytes);
    // The reference: decode everything first and split afterwards. The table may take a shorter
    // way but has to arrive at the same records.
    const QStringList records = splitRecords(TextFile::decode(bytes).text);
    AlarmTable table;
    table.loadBytes(bytes);
    QCOMPARE(table.DataLines(), records);
    // One list of record numbers for each minute of the day, filled in file order, so recordsAt
    // must give them in rising order too.
    std::vector<std::vector<quint32>> expected(AlarmTable::minutesPerDay);
    for (int i = 0; i < records.size(); ++i) {
        const AlarmRow row = table.row(i);
        const AlarmRow single = AlarmTable::splitRecord(records.at(i));
        QCOMPARE(row.timeKey, single.timeKey);
        QCOMPARE(row.message, single.message);
        // minuteOfKey gives a negative number for a key that names no minute; such a record
        // belongs in no list.
        if (const int m = AlarmTable::minuteOfKey(row.timeKey); m >= 0)
            expected[size_t(m)].push_back(quint32(i));
        QCOMPARE(table.recordsWithKey(row.timeKey).empty(), false);
    }
    // Goes through all minutes, also those without a record, so a hit too many shows as well as
    // one too few.
    for (int m = 0; m < AlarmTable::minutesPerDay; ++m) {
        const std::span<const quint32> at = table.recordsAt(m);
        QCOMPARE(std::vector<quint32>(at.begin(), at.end()), expected[size_t(m)]);
    }
    // A key that names no minute finds the records that begin with it, and only those.
    for (const QString& key : {u("now"), u("7:30 "), u("07:3１")}) {
        std::vector<quint32> begins;
        for (int i = 0; i < records.size(); ++i) {
            if (AlarmTable::splitRecord(records.at(i)).timeKey == key)
                begins.push_back(quint32(i));
        }
        QCOMPARE(table.recordsWithKey(key), begins);
    }
}

void TestAlarmTable::loadsThirtyTwoThousandAndMore_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("32000") << 32000;
    QTest::newRow("32001") << 32001;
    QTest::newRow("1000000") << 1000000;
}

void TestAlarmTable::loadsThirtyTwoThousandAndMore()
{
    QFETCH(int, count);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), manyRecords(count)));
    AlarmTable table;
    QVERIFY(!table.DataLoad(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), count);
    QCOMPARE(table.DataCount(), count);
    QCOMPARE(table.row(0).timeKey, u("00:00"));
    QCOMPARE(table.row(0).message, u("alarm 0"));
    const int last = count - 1;
    QCOMPARE(table.row(table.DataCount() - 1).message, QStringLiteral("alarm %1").arg(last));
    // The last record of 1000000 has index 999999, which is minute 639 of the day, so its key is
    // 10:39. last % 60 needs no whole days taken off first, as 1440 is a multiple of 60.
    QCOMPARE(table.row(table.DataCount() - 1).timeKey,
             QStringLiteral("%1:%2").arg(last % 1440 / 60, 2, 10, QChar(u'0')).arg(last % 60, 2, 10, QChar(u'0')));
}

void TestAlarmTable::reloadLeavesNoStaleRows()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // Three records, then one, then none: each list is shorter than the one before, so a row left
    // over from the last load would show.
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({u("07:00     a"), u("08:00     b"), u("09:00     c")})));
    AlarmTable table;
    QVERIFY(!table.DataLoad(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), 3);

    QVERIFY(!writeAlarmFile(tmp.alarmFile(), {u("10:00     z")}));
    QVERIFY(!table.reload(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), 1);
    QCOMPARE(table.DataLines(), QStringList {u("10:00     z")});
    QCOMPARE(table.row(0).timeKey, u("10:00"));

    QVERIFY(!writeAlarmFile(tmp.alarmFile(), {}));
    QVERIFY(!table.reload(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), 0);

    table.DataSplit({u("07:00     a")});
    table.clear();
    QCOMPARE(table.DataCount(), 0);
    QVERIFY(table.DataLines().isEmpty());
}

void TestAlarmTable::failedLoadKeepsTable_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << u("missing");
    QTest::newRow("directory") << u("directory");
}

void TestAlarmTable::failedLoadKeepsTable()
{
    QFETCH(QString, what);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // A directory at the path of the file exists but cannot be read as a list; in the other case
    // nothing is there at all.
    if (what == u("directory"))
        QVERIFY(QDir().mkdir(tmp.alarmFile()));
    AlarmTable table;
    table.DataSplit({u("07:30     keep me")});
    for (const bool viaReload : {false, true}) {
        const MaybeError e = viaReload ? table.reload(tmp.alarmFile()) : table.DataLoad(tmp.alarmFile());
        QVERIFY(e);
        QCOMPARE(e->path, tmp.alarmFile());
        QCOMPARE(table.DataCount(), 1);
        QCOMPARE(table.row(0).message, u("keep me"));
    }
}

void TestAlarmTable::oversizedFileIsRefusedAndUntouched()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    {
        QFile f(tmp.alarmFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("07:30     x\r\n") > 0);
        // Makes the file 4096 bytes larger than the limit without writing that many bytes. The
        // braces close it before the load.
        QVERIFY(f.resize(TextFile::maxFileSize + 4096));
    }
    AlarmTable table;
    table.DataSplit({u("07:30     keep me")});
    const MaybeError e = table.DataLoad(tmp.alarmFile());
    QVERIFY(e);
    QVERIFY2(e->message().contains(u("too large")), qPrintable(e->message()));
    QCOMPARE(table.DataCount(), 1);
    // Refusing must not shorten or rewrite the file: the size and the 13 bytes of the first record
    // stay as they were.
    QCOMPARE(QFileInfo(tmp.alarmFile()).size(), TextFile::maxFileSize + 4096);
    QCOMPARE(readBytes(tmp.alarmFile()).left(13), QByteArray("07:30     x\r\n"));
}

void TestAlarmTable::rowsOutliveTableAndAreIndependent()
{
    // The tick copies a message onto the screen; that copy must stay valid and unchanged after the
    // table is reloaded, and changing it must not reach the table.
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({u("07:00     first  "), u("08:00     second")})));
    QString shown;
    QString key;
    {
        // The table lives only in this block, so shown and key are used after it has been reloaded
        // and destroyed.
        AlarmTable table;
        QVERIFY(!table.DataLoad(tmp.alarmFile()));
        shown = table.row(1).message;
        key = table.row(0).timeKey;
        QString edited = table.row(1).message;
        edited += u("!!");
        // Writing to a character makes edited take its own data. The checks below show that
        // neither the row nor the record changed with it.
        edited[0] = u'S';
        QCOMPARE(table.row(1).message, u("second"));
        QCOMPARE(table.DataLines().at(1), u("08:00     second"));
        QVERIFY(!writeAlarmFile(tmp.alarmFile(), {u("09:00     other")}));
        QVERIFY(!table.reload(tmp.alarmFile()));
    }
    QCOMPARE(shown, u("second"));
    QCOMPARE(key, u("07:00"));
    shown.append(u(" more"));
    QCOMPARE(shown, u("second more"));
}

void TestAlarmTable::stringsAreTerminated()
{
    // Callers may hand utf16() to C interfaces; every string of the table must end in NUL.
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // Five records with three kinds of line end; the last has none. A string that merely pointed
    // into the text of the file, such as the message bb, would have a line end behind it and not a
    // NUL.
    QVERIFY(writeBytes(tmp.alarmFile(), QByteArray("07:00     a  \r\n08:00     bb\r\n  09:00     c\nx\r10:00     d")));
    AlarmTable table;
    QVERIFY(!table.DataLoad(tmp.alarmFile()));
    QCOMPARE(table.DataCount(), 5);
    auto terminated = [](const QString& s) { return s.utf16()[s.size()] == 0; };
    for (const QString& line : table.DataLines())
        QVERIFY2(terminated(line), qPrintable(line));
    for (int i = 0; i < table.DataCount(); ++i) {
        const AlarmRow row = table.row(i);
        QVERIFY2(terminated(row.timeKey), qPrintable(row.timeKey));
        QVERIFY2(terminated(row.message), qPrintable(row.message));
    }
    // Blanks at the end stay in the record and go only from the message.
    QCOMPARE(table.DataLines().at(0), u("07:00     a  "));
    QCOMPARE(table.row(0).message, u("a"));
}

QTEST_GUILESS_MAIN(TestAlarmTable)
#include "tst_alarmtable.moc"
