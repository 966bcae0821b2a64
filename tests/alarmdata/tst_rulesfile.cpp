// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RulesFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kanetoki;
using kanetoki::test::readBytes;
using kanetoki::test::TempDataDir;
using kanetoki::test::writeBytes;

namespace {

// Tests how a text file of ring rules is tied to a list of alarm records. Text goes through
// RulesFile::parse, which yields lines and problems, and RulesFile::match then hands back one rule
// for each record, in record order. Expected results are compared as mark strings, where an empty
// mark stands for an alarm that rings every day. The tests that touch the disk each make their own
// TempDataDir, and makeDataDir has to succeed before a path in it is used. Throughout, a bad or
// missing rule must fall back to ringing every day, so that an alarm is not lost.
QStringList marksOf(const std::vector<AlarmRule>& rules)
{
    QStringList marks;
    for (const AlarmRule& r : rules)
        marks << r.mark();
    return marks;
}

// Leaves the date of the rule unset, so the rule repeats by its day mask alone.
AlarmRule onDays(quint8 days, bool skipHolidays = false)
{
    AlarmRule r;
    r.days = days;
    r.skipHolidays = skipHolidays;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only fills the
// table for the slot it is named after. That one then runs once per row.
class TestRulesFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesAlarmsByTimeAndMessage_data();
    void matchesAlarmsByTimeAndMessage();
    void missingFileIsNoRules();
    void unreadableFileIsToldAndRingsEveryDay();
    void damagedBytesNeverStopAnAlarm();
    void handEditInCodePage932();
    void saveKeepsRulesOfAlarmsStillThere();
    void noFileForDailyAlarms();
    void summaryIsOneLine();
    void longLineIsQuotedShort_data();
    void longLineIsQuotedShort();
};

// The marks column holds one entry per record, in the same order. The problems column is the sum
// of what parse and match report, so a row does not say which of the two complained.
void TestRulesFile::matchesAlarmsByTimeAndMessage_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("rulesText");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<int>("problems");

    const QString wake = QStringLiteral("07:30     起きろ");
    const QString lunch = QStringLiteral("12:00     ごはん");
    QTest::newRow("one rule") << QStringList {wake, lunch} << QStringLiteral("平日 祝休\t07:30     起きろ\n")
                              << QStringList {QStringLiteral("平日 祝休"), QString()} << 0;
    // Equal records take the equal lines in turn: the first 07:30 gets the first line and the
    // second 07:30 gets the second, although lunch stands between them.
    QTest::newRow("duplicates in order") << QStringList {wake, lunch, wake}
                                         << QStringLiteral("平日\t07:30     起きろ\n土日\t07:30     起きろ\n")
                                         << QStringList {QStringLiteral("平日"), QString(), QStringLiteral("土日")}
                                         << 0;
    // The 毎日 line changes no ringing, yet it uses up the first record. Without it, 平日 would land
    // on the first alarm instead of the second. The write-back check in the test needs format to
    // keep that place as well.
    QTest::newRow("an every-day duplicate before a ruled one keeps its place")
        << QStringList {wake, wake} << QStringLiteral("毎日\t07:30     起きろ\n平日\t07:30     起きろ\n")
        << QStringList {QString(), QStringLiteral("平日")} << 0;
    // The single line is used once, by the first record. The second rings every day, and that is
    // not counted as a problem.
    QTest::newRow("more duplicates than lines")
        << QStringList {wake, wake} << QStringLiteral("月水金\t07:30     起きろ\n")
        << QStringList {QStringLiteral("月水金"), QString()} << 0;
    // The one problem comes from match, since only there is it known that no record fits the 07:30
    // line.
    QTest::newRow("alarm deleted elsewhere: its line matches nothing")
        << QStringList {lunch} << QStringLiteral("平日\t07:30     起きろ\n土日\t12:00     ごはん\n")
        << QStringList {QStringLiteral("土日")} << 1;
    QTest::newRow("message changed elsewhere: that alarm rings every day")
        << QStringList {QStringLiteral("07:30     起きて"), lunch}
        << QStringLiteral("平日\t07:30     起きろ\n土日\t12:00     ごはん\n")
        << QStringList {QString(), QStringLiteral("土日")} << 1;
    // Position in the list plays no part. The new 06:00 alarm has no line and rings every day,
    // while the other two find theirs in swapped order. The mark of a dated rule shows month and
    // day without the year.
    QTest::newRow("list re-sorted and added to elsewhere")
        << QStringList {QStringLiteral("06:00     新しい"), lunch, wake}
        << QStringLiteral("平日\t07:30     起きろ\n2026-12-31\t12:00     ごはん\n")
        << QStringList {QString(), QStringLiteral("12/31"), QStringLiteral("平日")} << 0;
    // The record ends in an ideographic space and a plain one, and the line has extra blanks after
    // the tab. Both sides have to be trimmed before they are compared.
    QTest::newRow("blanks around the message do not matter")
        << QStringList {QStringLiteral("07:30     起きろ\u3000 ")} << QStringLiteral("平日\t  07:30     起きろ\n")
        << QStringList {QStringLiteral("平日")} << 0;
    QTest::newRow("time matters") << QStringList {QStringLiteral("07:31     起きろ")}
                                  << QStringLiteral("平日\t07:30     起きろ\n") << QStringList {QString()} << 1;
    QTest::newRow("comments, empty lines, CR LF")
        << QStringList {wake} << QStringLiteral("# mine\r\n\r\n   \r\n平日\t07:30     起きろ\r\n")
        << QStringList {QStringLiteral("平日")} << 0;
    // The bad line counts once: its alarm is not reported a second time as unmatched. The line
    // after it still takes effect.
    QTest::newRow("bad words: that alarm rings every day")
        << QStringList {wake, lunch} << QStringLiteral("weekdays\t07:30     起きろ\n土日\t12:00     ごはん\n")
        << QStringList {QString(), QStringLiteral("土日")} << 1;
    // The tab is what parts the rule from the alarm, so a space in its place makes the line
    // unreadable even though both halves look right.
    QTest::newRow("no tab") << QStringList {wake} << QStringLiteral("平日 07:30     起きろ\n")
                            << QStringList {QString()} << 1;
    // Only the first tab separates; later ones belong to the message.
    QTest::newRow("tab inside the message")
        << QStringList {QStringLiteral("07:30     A\tB")} << QStringLiteral("土日\t07:30     A\tB\n")
        << QStringList {QStringLiteral("土日")} << 0;
    QTest::newRow("empty message") << QStringList {QStringLiteral("07:30")} << QStringLiteral("平日\t07:30\n")
                                   << QStringList {QStringLiteral("平日")} << 0;
    QTest::newRow("no last line end") << QStringList {wake} << QStringLiteral("平日\t07:30     起きろ")
                                      << QStringList {QStringLiteral("平日")} << 0;
}

// Runs parse and match on the row, then sends the matched rules through format, parse and match
// again to see that saving loses nothing.
void TestRulesFile::matchesAlarmsByTimeAndMessage()
{
    QFETCH(QStringList, records);
    QFETCH(QString, rulesText);
    QFETCH(QStringList, marks);
    QFETCH(int, problems);
    const RulesFile::Parsed parsed = RulesFile::parse(rulesText);
    const RulesFile::Matched matched = RulesFile::match(records, parsed);
    QCOMPARE(marksOf(matched.rules), marks);
    QCOMPARE(int(parsed.problems.size() + matched.problems.size()), problems);

    // What a save writes back reads as the same rules.
    const RulesFile::Matched again
        = RulesFile::match(records, RulesFile::parse(QString::fromUtf8(RulesFile::format(records, matched.rules))));
    QCOMPARE(marksOf(again.rules), marks);
    // This holds even for rows that began with problems. The text is built from the records and
    // their matched rules, so a line that fitted no record is not carried over.
    QVERIFY(again.problems.isEmpty());
}

void TestRulesFile::missingFileIsNoRules()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // A file that was never made is the normal state and has to stay distinct from one that cannot
    // be read: no error, no lines, no problems.
    const RulesFile::ReadResult r = RulesFile::read(RulesFile::path(dir.dataDir()));
    QVERIFY(!r.error);
    QVERIFY(r.parsed.lines.empty());
    QVERIFY(r.parsed.problems.isEmpty());
}

void TestRulesFile::unreadableFileIsToldAndRingsEveryDay()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString path = RulesFile::path(dir.dataDir());
    QVERIFY(QDir().mkpath(path)); // a directory where the file should be
    const RulesFile::ReadResult r = RulesFile::read(path);
    QVERIFY(r.error);
    QVERIFY(r.error->message().startsWith(path));
    // After a failed read the parsed part can still be given to match. It holds no rule for this
    // alarm, which therefore rings every day.
    QCOMPARE(marksOf(RulesFile::match(QStringList {QStringLiteral("07:30     x")}, r.parsed).rules),
             QStringList {QString()});
    // A save does not take the directory away.
    QVERIFY(RulesFile::write(path, {QStringLiteral("07:30     x")}, {onDays(AlarmRule::weekdays)}));
}

void TestRulesFile::damagedBytesNeverStopAnAlarm()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString path = RulesFile::path(dir.dataDir());
    QByteArray junk;
    // As 7919 is odd, the low byte runs through all 256 values before it repeats, so 4096 steps
    // give each value 16 times, among them NUL, tab, CR and LF.
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919) & 0xff);
    // The leading line feed ends the last junk line, so that the good rule starts on a line of its
    // own.
    junk += QByteArray("\n平日\t07:30     起きろ\n");
    QVERIFY(writeBytes(path, junk));
    const RulesFile::ReadResult r = RulesFile::read(path);
    QVERIFY(!r.error);
    QVERIFY(!r.parsed.problems.isEmpty());
    const RulesFile::Matched m
        = RulesFile::match(QStringList {QStringLiteral("07:30     起きろ"), QStringLiteral("08:00     y")}, r.parsed);
    // Whatever the bytes were, there must be one rule per record, since callers pair the two by
    // index.
    QCOMPARE(m.rules.size(), size_t(2));
    QVERIFY(m.rules[1].isEveryDay());
}

void TestRulesFile::handEditInCodePage932()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString path = RulesFile::path(dir.dataDir());
    // These bytes come from crlfLines and not from RulesFile::write, whose output the other tests
    // decode as UTF-8. The read has to recover the Japanese words from them all the same.
    QVERIFY(writeBytes(path, test::crlfLines({QStringLiteral("土日 祝休\t07:30     起きろ")})));
    const RulesFile::Matched m
        = RulesFile::match(QStringList {QStringLiteral("07:30     起きろ")}, RulesFile::read(path).parsed);
    QCOMPARE(marksOf(m.rules), QStringList {QStringLiteral("土日 祝休")});
}

void TestRulesFile::saveKeepsRulesOfAlarmsStillThere()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString path = RulesFile::path(dir.dataDir());
    const QStringList before {QStringLiteral("07:30     起きろ"), QStringLiteral("12:00     ごはん"),
                              QStringLiteral("23:59     年越し")};
    AlarmRule dated;
    dated.date = QDate(2026, 12, 31);
    QVERIFY(!RulesFile::write(path, before, {onDays(AlarmRule::weekdays, true), AlarmRule(), dated}));
    // section skips the two lines that write puts above the rules. The 12:00 alarm rings every day
    // and gets no line, and the date is written in full although its mark is only 12/31.
    QCOMPARE(QString::fromUtf8(readBytes(path)).section(u'\n', 2),
             QStringLiteral("平日 祝休\t07:30     起きろ\n2026-12-31\t23:59     年越し\n"));

    // The list loses 07:30 and gains 06:00 (another program edited it): the next save keeps the
    // rule of 23:59 and drops the one of the deleted alarm.
    const QStringList after {QStringLiteral("06:00     新しい"), QStringLiteral("12:00     ごはん"),
                             QStringLiteral("23:59     年越し")};
    const RulesFile::Matched m = RulesFile::match(after, RulesFile::read(path).parsed);
    QCOMPARE(marksOf(m.rules), (QStringList {QString(), QString(), QStringLiteral("12/31")}));
    // Rules and records go in side by side, index by index. The 07:30 rule is in neither list any
    // more, so it disappears from the file.
    QVERIFY(!RulesFile::write(path, after, m.rules));
    QCOMPARE(QString::fromUtf8(readBytes(path)).section(u'\n', 2), QStringLiteral("2026-12-31\t23:59     年越し\n"));
}

void TestRulesFile::noFileForDailyAlarms()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString path = RulesFile::path(dir.dataDir());
    const QStringList records {QStringLiteral("07:30     起きろ")};
    // With nothing but every-day alarms and no file yet, write succeeds without creating one.
    QVERIFY(!RulesFile::write(path, records, {AlarmRule()}));
    QVERIFY(!QFile::exists(path));
    // Once there, the file follows the list even when its last rule goes.
    QVERIFY(!RulesFile::write(path, records, {onDays(AlarmRule::weekend)}));
    // This write must not be skipped as the first one was, or the weekend rule would stay on disk
    // and come back at the next read.
    QVERIFY(!RulesFile::write(path, records, {AlarmRule()}));
    QVERIFY(QFile::exists(path));
    QVERIFY(RulesFile::read(path).parsed.lines.empty());
}

void TestRulesFile::summaryIsOneLine()
{
    QCOMPARE(RulesFile::problemSummary(QStringLiteral("/d/Kanetoki.rules"), {}), QString());
    // Only the first problem is quoted and the rest are counted: two problems give "and 1 more".
    const QString line = RulesFile::problemSummary(QStringLiteral("/d/Kanetoki.rules"),
                                                   {QStringLiteral("line 3: unknown word \"x\""), QStringLiteral("b")});
    QCOMPARE(line,
             QStringLiteral("/d/Kanetoki.rules: line 3: unknown word \"x\" (and 1 more); alarms without a readable "
                            "rule ring every day"));
}

// A line of a megabyte is told by its first 200 characters and "…", not whole.
void TestRulesFile::longLineIsQuotedShort_data()
{
    QTest::addColumn<QString>("rulesText");
    const QString mega(1024 * 1024, u'あ');
    QTest::newRow("an unknown word of 1 MB") << mega + QStringLiteral("\t07:30     起きろ");
    // February 2027 has 28 days, so the start has the shape of a date without being one. The word
    // must be cut short on this path too.
    QTest::newRow("a date-like word of 1 MB")
        << QStringLiteral("2027-02-30") + mega + QStringLiteral("\t07:30     起きろ");
    QTest::newRow("an alarm of 1 MB that is not in the list") << QStringLiteral("毎日\t07:30     ") + mega;
    // Each emoji takes two UTF-16 units, so 512 * 1024 of them are as long as the other rows, and
    // a cut at a fixed unit count could split one.
    QTest::newRow("1 MB of emoji, cut between whole characters")
        << QStringLiteral("毎日\t07:30     ") + QString(QStringLiteral("😀")).repeated(512 * 1024);
}

void TestRulesFile::longLineIsQuotedShort()
{
    QFETCH(QString, rulesText);
    const RulesFile::Parsed parsed = RulesFile::parse(rulesText);
    // The first two rows name this very alarm and fail on their rule words in parse. The last two
    // have a good rule and fail in match, as their alarm is not in the list.
    const RulesFile::Matched matched = RulesFile::match(QStringList {QStringLiteral("07:30     起きろ")}, parsed);
    const QString line
        = RulesFile::problemSummary(QStringLiteral("/d/Kanetoki.rules"), parsed.problems + matched.problems);
    QVERIFY(!line.isEmpty());
    // The limit leaves room for the path and the fixed wording around the quoted 200 characters.
    QVERIFY2(line.size() < 400, qPrintable(QString::number(line.size())));
    QVERIFY(line.contains(QStringLiteral("…")));
    // Never half a character.
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A high surrogate must have a low one right after it. The bounds check comes first, and
        // ++i steps over the pair, so a low surrogate met by the other branch has no partner.
        if (line[i].isHighSurrogate())
            QVERIFY(i + 1 < line.size() && line[++i].isLowSurrogate());
        else
            QVERIFY(!line[i].isLowSurrogate());
    }
}

QTEST_GUILESS_MAIN(TestRulesFile)
#include "tst_rulesfile.moc"
