// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmRule.h"

#include <QTest>

using namespace kanetoki;

namespace {

// Makes a weekly rule from a set of bits, one for each weekday from Monday (0x01) to Sunday
// (0x40). The date keeps its default, so the days and the holiday switch alone decide.
AlarmRule days(quint8 d, bool skipHolidays = false)
{
    AlarmRule r;
    r.days = d;
    r.skipHolidays = skipHolidays;
    return r;
}

// Makes a rule for one date. The days keep their default, which is every day, so the date has to
// win over them: otherwise the rule for 2026-12-31 would also ring on 2027-01-01.
AlarmRule onDate(QDate d)
{
    AlarmRule r;
    r.date = d;
    return r;
}

// Monday, Wednesday and Friday: bits 0, 2 and 4, together 0x15.
constexpr quint8 monWedFri = 0x01 | 0x04 | 0x10;

} // namespace

// Checks on which days a repeat rule rings, how it turns into text and back, and when a dated rule
// is over. The _data functions fill tables of rules and expected answers, and the slot of the same
// name without _data runs once for each row. The tests share no state, so a new case is usually
// just a new row.
class TestAlarmRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringsOn_data();
    void ringsOn();
    void marksAndWords_data();
    void marksAndWords();
    void readsWordsAsPeopleWriteThem_data();
    void readsWordsAsPeopleWriteThem();
    void refusesWhatIsNoRule_data();
    void refusesWhatIsNoRule();
    void pastOnlyAfterItsDay();
};

void TestAlarmRule::ringsOn_data()
{
    QTest::addColumn<AlarmRule>("rule");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("rings");
    // 2026-12-25 is a Friday, 2026-12-26 a Saturday; 2027-01-01 (Friday) and 2027-01-11 (Monday,
    // 成人の日) are holidays.
    QTest::newRow("every day, Saturday") << AlarmRule() << QDate(2026, 12, 26) << true;
    QTest::newRow("every day, holiday") << AlarmRule() << QDate(2027, 1, 1) << true;
    QTest::newRow("weekdays, Friday") << days(AlarmRule::weekdays) << QDate(2026, 12, 25) << true;
    QTest::newRow("weekdays, Saturday") << days(AlarmRule::weekdays) << QDate(2026, 12, 26) << false;
    QTest::newRow("weekdays, Sunday") << days(AlarmRule::weekdays) << QDate(2026, 12, 27) << false;
    // This row and the next share a day and differ only in skipHolidays, so the switch alone turns
    // the ring off.
    QTest::newRow("weekdays, holiday Friday") << days(AlarmRule::weekdays) << QDate(2027, 1, 1) << true;
    QTest::newRow("weekdays skip holidays, New Year") << days(AlarmRule::weekdays, true) << QDate(2027, 1, 1) << false;
    QTest::newRow("weekdays skip holidays, Happy Monday")
        << days(AlarmRule::weekdays, true) << QDate(2027, 1, 11) << false;
    QTest::newRow("weekdays skip holidays, Monday after")
        << days(AlarmRule::weekdays, true) << QDate(2027, 1, 18) << true;
    // 2026-05-03 is a holiday on a Sunday, and the 4th and 5th are holidays too, so the day off in
    // its place falls on Wednesday the 6th.
    QTest::newRow("skip holidays, substitute holiday") << days(AlarmRule::everyDay, true) << QDate(2026, 5, 6) << false;
    // Tuesday 2026-09-22 has no holiday of its own; it is one because it lies between the holidays
    // on the 21st and the 23rd.
    QTest::newRow("skip holidays, citizens' holiday") << days(AlarmRule::everyDay, true) << QDate(2026, 9, 22) << false;
    QTest::newRow("skip holidays, ordinary Saturday") << days(AlarmRule::everyDay, true) << QDate(2026, 12, 26) << true;
    QTest::newRow("weekend, Sunday") << days(AlarmRule::weekend) << QDate(2026, 12, 27) << true;
    QTest::newRow("weekend, Monday") << days(AlarmRule::weekend) << QDate(2026, 12, 28) << false;
    QTest::newRow("月水金, Wednesday") << days(monWedFri) << QDate(2026, 12, 30) << true;
    QTest::newRow("月水金, Thursday") << days(monWedFri) << QDate(2026, 12, 31) << false;
    QTest::newRow("date, its day") << onDate(QDate(2026, 12, 31)) << QDate(2026, 12, 31) << true;
    QTest::newRow("date, the day after, a new year") << onDate(QDate(2026, 12, 31)) << QDate(2027, 1, 1) << false;
    QTest::newRow("date, the day before") << onDate(QDate(2026, 12, 31)) << QDate(2026, 12, 30) << false;
    QTest::newRow("date, a year later") << onDate(QDate(2026, 12, 31)) << QDate(2027, 12, 31) << false;
    QTest::newRow("date on a holiday") << onDate(QDate(2027, 1, 1)) << QDate(2027, 1, 1) << true;
}

void TestAlarmRule::ringsOn()
{
    QFETCH(AlarmRule, rule);
    QFETCH(QDate, day);
    QFETCH(bool, rings);
    QCOMPARE(rule.ringsOn(day), rings);
}

void TestAlarmRule::marksAndWords_data()
{
    QTest::addColumn<AlarmRule>("rule");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("words");
    QTest::newRow("every day") << AlarmRule() << QString() << QStringLiteral("毎日");
    QTest::newRow("weekdays") << days(AlarmRule::weekdays) << QStringLiteral("平日") << QStringLiteral("平日");
    QTest::newRow("weekend") << days(AlarmRule::weekend) << QStringLiteral("土日") << QStringLiteral("土日");
    QTest::newRow("月水金") << days(monWedFri) << QStringLiteral("月水金") << QStringLiteral("月水金");
    QTest::newRow("Sunday only") << days(0x40) << QStringLiteral("日") << QStringLiteral("日");
    QTest::newRow("holidays off") << days(AlarmRule::everyDay, true) << QStringLiteral("祝休")
                                  << QStringLiteral("毎日 祝休");
    QTest::newRow("weekdays, holidays off")
        << days(AlarmRule::weekdays, true) << QStringLiteral("平日 祝休") << QStringLiteral("平日 祝休");
    // The mark leaves out the year and the leading zeros; the words keep the full ISO date, so
    // they can be read back to the same rule.
    QTest::newRow("date") << onDate(QDate(2026, 12, 31)) << QStringLiteral("12/31") << QStringLiteral("2026-12-31");
    QTest::newRow("date in spring") << onDate(QDate(2027, 3, 5)) << QStringLiteral("3/5")
                                    << QStringLiteral("2027-03-05");
}

void TestAlarmRule::marksAndWords()
{
    QFETCH(AlarmRule, rule);
    QFETCH(QString, mark);
    QFETCH(QString, words);
    QCOMPARE(rule.mark(), mark);
    QCOMPARE(rule.words(), words);
    // Words must survive the way there and back. The mark is not read back: 12/31 has lost its
    // year.
    QCOMPARE(AlarmRule::fromWords(words), std::optional<AlarmRule>(rule));
}

void TestAlarmRule::readsWordsAsPeopleWriteThem_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<AlarmRule>("rule");
    // Each sign sets its own bit, so the order cannot matter: 金月水 gives 0x10 | 0x01 | 0x04, the
    // same 0x15 as 月水金.
    QTest::newRow("days in any order") << QStringLiteral("金月水") << days(monWedFri);
    QTest::newRow("holidays first") << QStringLiteral("祝休 平日") << days(AlarmRule::weekdays, true);
    QTest::newRow("ideographic space") << QStringLiteral("平日\u3000祝休") << days(AlarmRule::weekdays, true);
    QTest::newRow("blanks around") << QStringLiteral("  土日 ") << days(AlarmRule::weekend);
    QTest::newRow("all seven days") << QStringLiteral("日土金木水火月") << AlarmRule();
}

void TestAlarmRule::readsWordsAsPeopleWriteThem()
{
    QFETCH(QString, words);
    QFETCH(AlarmRule, rule);
    QCOMPARE(AlarmRule::fromWords(words), std::optional<AlarmRule>(rule));
}

void TestAlarmRule::refusesWhatIsNoRule_data()
{
    QTest::addColumn<QString>("words");
    QTest::newRow("empty") << QString();
    QTest::newRow("English") << QStringLiteral("weekdays");
    QTest::newRow("day and junk") << QStringLiteral("月x");
    // Has the right shape, so the date itself must be checked as well: February 2026 ends on the
    // 28th.
    QTest::newRow("no such date") << QStringLiteral("2026-02-30");
    QTest::newRow("date without zeros") << QStringLiteral("2026-1-5");
    QTest::newRow("two dates") << QStringLiteral("2026-12-31 2027-01-01");
    QTest::newRow("date with days") << QStringLiteral("2026-12-31 平日");
    // Days belong in one word: 月水 is a rule, but with a space between them they are two sets, and
    // two are refused.
    QTest::newRow("two sets of days") << QStringLiteral("月 水");
}

void TestAlarmRule::refusesWhatIsNoRule()
{
    QFETCH(QString, words);
    QString why;
    QVERIFY(!AlarmRule::fromWords(words, &why));
    QVERIFY(!why.isEmpty());
}

void TestAlarmRule::pastOnlyAfterItsDay()
{
    const AlarmRule r = onDate(QDate(2026, 12, 31));
    // On its own day the rule is not past yet, since its time may still be to come; it is past
    // from the next day on. A rule without a date has no last day.
    QVERIFY(!r.isPast(QDate(2026, 12, 31)));
    QVERIFY(r.isPast(QDate(2027, 1, 1)));
    QVERIFY(!AlarmRule().isPast(QDate(2027, 1, 1)));
}

QTEST_GUILESS_MAIN(TestAlarmRule)
#include "tst_alarmrule.moc"
