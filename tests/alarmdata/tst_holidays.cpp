// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JapaneseHolidays.h"

#include "TestSupport.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace kanetoki;

namespace {

// The fixture: "YYYY-MM-DD name" a line, "#" comments.
QMap<QDate, QString> publishedCalendar()
{
    // A QMap keeps its keys sorted, which lets the test below walk one year from lowerBound() in
    // date order.
    QMap<QDate, QString> days;
    QFile f(test::fixturePath(QStringLiteral("japanese-holidays-2000-2030.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return days;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        // In "2000-01-01 name" the date is characters 0 to 9 and the name starts at 11, past the
        // blank; trimmed() also drops a CR left by the split at LF.
        const QDate d = QDate::fromString(line.left(10), Qt::ISODate);
        days.insert(d, line.mid(11).trimmed());
    }
    return days;
}

} // namespace

// Three kinds of check: the years 2000 to 2030 day by day against the fixture, every computed year
// against rules that must hold whatever the dates are, and single later dates picked for their
// edge cases.
class TestHolidays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDayOfThePublishedCalendars();
    void lawHoldsEveryYearTo2099();
    void laterYears_data();
    void laterYears();
    void outsideTheKnownYears();
};

void TestHolidays::everyDayOfThePublishedCalendars()
{
    const QMap<QDate, QString> published = publishedCalendar();
    // A fixture that did not open gives an empty map, and stops here rather than as a puzzling
    // mismatch in the first year.
    QVERIFY(published.size() > 500);
    for (int year = 2000; year <= 2030; ++year) {
        QList<JapaneseHolidays::Holiday> expected;
        for (auto it = published.lowerBound(QDate(year, 1, 1)); it != published.end() && it.key().year() == year; ++it)
            expected.append({it.key(), it.value()});
        // Lists compare in order, so ofYear() must return its days by rising date, with the same
        // names.
        QCOMPARE(JapaneseHolidays::ofYear(year), expected);
        // Walks the ordinary days as well, so a holiday too many is found. For those
        // published.value() is an empty string, and nameOf() must be empty too.
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            QVERIFY2(JapaneseHolidays::isHoliday(d) == published.contains(d), qPrintable(d.toString(Qt::ISODate)));
            QCOMPARE(JapaneseHolidays::nameOf(d), published.value(d));
        }
    }
}

// What the act says, checked for every year it is computed for.
void TestHolidays::lawHoldsEveryYearTo2099()
{
    // These two kinds follow from other holidays, so they are kept out of the set the rules below
    // start from.
    const QSet<QString> substituteOrBetween {QStringLiteral("振替休日"), QStringLiteral("国民の休日")};
    for (int year = JapaneseHolidays::firstYear; year <= JapaneseHolidays::lastYear; ++year) {
        const QList<JapaneseHolidays::Holiday> days = JapaneseHolidays::ofYear(year);
        QSet<QDate> named, all;
        for (const auto& h : days) {
            all.insert(h.date);
            if (!substituteOrBetween.contains(h.name))
                named.insert(h.date);
            QVERIFY(JapaneseHolidays::isHoliday(h.date));
            // The holidays fixed to a Monday, each from the year its rule applies. In 2020 and
            // 2021 海の日 and スポーツの日 were moved for the Tokyo Olympics and fell on other weekdays.
            if (h.name == u"成人の日" || h.name == u"体育の日" || (year >= 2003 && h.name == u"敬老の日")
                || (year >= 2003 && year != 2020 && year != 2021 && h.name == u"海の日")
                || (year > 2021 && h.name == u"スポーツの日"))
                QVERIFY2(h.date.dayOfWeek() == Qt::Monday, qPrintable(h.date.toString(Qt::ISODate) + h.name));
        }
        QCOMPARE(all.size(), days.size()); // no day twice
        for (const QDate& d : named) {
            // A holiday on a Sunday: the first day after it that is no named holiday is a holiday.
            if (d.dayOfWeek() == Qt::Sunday && d.month() != 12) {
                // For Sunday 2036-05-04 the 5th is a named holiday itself, so the search goes on
                // to the 6th, and that day must be in the full set.
                QDate next = d.addDays(1);
                while (named.contains(next))
                    next = next.addDays(1);
                QVERIFY2(all.contains(next), qPrintable(d.toString(Qt::ISODate)));
            }
            // A day between two named holidays is a holiday (unless a Sunday before 2007).
            const QDate between = d.addDays(2);
            // The variable is the second holiday; the day asked about is the one before it. In
            // 2032 the 20th and 22nd of September make the 21st a holiday. A middle day with a
            // name of its own, as May 4th, passes as well.
            if (named.contains(between) && !(year < 2007 && d.addDays(1).dayOfWeek() == Qt::Sunday))
                QVERIFY2(all.contains(d.addDays(1)), qPrintable(d.toString(Qt::ISODate)));
        }
        // Equinox days stay where the sun puts them.
        for (const auto& h : days) {
            if (h.name == u"春分の日")
                QVERIFY(h.date.month() == 3 && h.date.day() >= 19 && h.date.day() <= 21);
            if (h.name == u"秋分の日")
                QVERIFY(h.date.month() == 9 && h.date.day() >= 21 && h.date.day() <= 24);
        }
    }
}

void TestHolidays::laterYears_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    // Silver Weeks: 敬老の日 on Monday the 21st or 20th and 秋分の日 on the Wednesday.
    QTest::newRow("2032 between") << QDate(2032, 9, 21) << QStringLiteral("国民の休日");
    QTest::newRow("2037 between") << QDate(2037, 9, 22) << QStringLiteral("国民の休日");
    QTest::newRow("2049 between") << QDate(2049, 9, 21) << QStringLiteral("国民の休日");
    QTest::newRow("2031 spring equinox") << QDate(2031, 3, 21) << QStringLiteral("春分の日");
    QTest::newRow("2032 spring equinox") << QDate(2032, 3, 20) << QStringLiteral("春分の日");
    // The earliest day the range check above allows for the spring equinox.
    QTest::newRow("2092 spring equinox") << QDate(2092, 3, 19) << QStringLiteral("春分の日");
    QTest::newRow("2099 autumn equinox") << QDate(2099, 9, 23) << QStringLiteral("秋分の日");
    // The equinox is Sunday the 20th, so the Monday takes its place.
    QTest::newRow("2033 substitute after Sunday equinox") << QDate(2033, 3, 21) << QStringLiteral("振替休日");
    QTest::newRow("2036 Sunday 5/4 gives 5/6") << QDate(2036, 5, 6) << QStringLiteral("振替休日");
    QTest::newRow("2099 emperor's birthday") << QDate(2099, 2, 23) << QStringLiteral("天皇誕生日");
    QTest::newRow("2050 sports day") << QDate(2050, 10, 10) << QStringLiteral("スポーツの日");
    // An empty name stands for a day that is no holiday; laterYears() derives the expected
    // isHoliday() from it.
    QTest::newRow("2040 12/23 is a working day") << QDate(2040, 12, 23) << QString();
    // The 11th is a Sunday, so the row asks for the substitute on the 12th.
    QTest::newRow("2041 mountain day") << QDate(2041, 8, 12) << QStringLiteral("振替休日");
}

void TestHolidays::laterYears()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(JapaneseHolidays::nameOf(date), name);
    QCOMPARE(JapaneseHolidays::isHoliday(date), !name.isEmpty());
}

void TestHolidays::outsideTheKnownYears()
{
    // One year before the first and one after the last: the answer is an empty list, not a guess.
    QVERIFY(JapaneseHolidays::ofYear(1999).isEmpty());
    QVERIFY(JapaneseHolidays::ofYear(2100).isEmpty());
    // January 1st is a holiday in every computed year, so only the limit on years can make this
    // false.
    QVERIFY(!JapaneseHolidays::isHoliday(QDate(2100, 1, 1)));
    // A null date is a valid question and is no holiday.
    QVERIFY(!JapaneseHolidays::isHoliday(QDate()));
    QVERIFY(JapaneseHolidays::nameOf(QDate()).isEmpty());
}

QTEST_GUILESS_MAIN(TestHolidays)
#include "tst_holidays.moc"
