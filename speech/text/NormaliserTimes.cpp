// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormaliserScanner.h"

#include "NumberWords.h"
#include "SpeechTables.h"
#include "TextClasses.h"

#include <utility>

// Times and dates: 7:30, 12/25, 2026-12-25, AM 7:30.

namespace kanetoki::speech {
namespace {

using numbers::countedNumber;

const Counter& counter(const QString& spelling)
{
    return CounterTable::instance().spelled(spelling);
}

// am and pm, after the time or before it, as the words the dictionary has (ゴゼン in katakana would
// run into the time after it as one word)
constexpr std::pair<QStringView, QStringView> kMeridians[]
    = {{u"a.m.", u"午前"}, {u"p.m.", u"午後"}, {u"am", u"午前"}, {u"pm", u"午後"}};

} // namespace

// Dates as schedules write them: 12/25, 2026/12/25, 2026-12-25. Month and day must be real
// (1-12, 1-31), and no digit or slash may run on; anything else stays a number.
bool NormaliserScanner::readDate()
{
    // R6.4.1, H30.3.31: a year of 令和, 平成 or 昭和 before the month and day
    static constexpr std::pair<char16_t, QStringView> eras[] = {{u'R', u"令和"}, {u'H', u"平成"}, {u'S', u"昭和"}};
    QStringView era;
    qsizetype from = m_i;
    for (const auto& [letter, name] : eras) {
        if (at(m_i) == QChar(letter) && !text::isAsciiLetter(at(m_i - 1)) && text::isAsciiDigit(at(m_i + 1)))
            era = name;
    }
    if (!era.isEmpty())
        ++from;
    if (!text::isAsciiDigit(at(from)) || text::isAsciiDigit(at(from - 1)) || at(from - 1) == u'/'
        || at(from - 1) == u'.')
        return false;
    const qsizetype first = digitsFrom(from);
    const QChar sep = at(from + first);
    if (sep != u'/' && sep != u'-' && sep != u'.')
        return false;
    int year = -1, month = 0, day = 0;
    qsizetype j = from;
    if (!era.isEmpty()) {
        // the era's year, then month and day, all with dots
        if (sep != u'.' || first > 2)
            return false;
        year = valueOf(j, first);
        j += first + 1;
        const qsizetype md = digitsFrom(j);
        if (md < 1 || md > 2 || at(j + md) != sep)
            return false;
        month = valueOf(j, md);
        j += md + 1;
    } else if (first == 4) {
        year = valueOf(j, 4);
        j += 5;
        const qsizetype md = digitsFrom(j);
        if (md < 1 || md > 2 || at(j + md) != sep)
            return false;
        month = valueOf(j, md);
        j += md + 1;
    } else if (first <= 2 && (sep == u'/' || sep == u'.')) {
        month = valueOf(j, first);
        j += first + 1;
    } else {
        return false;
    }
    const qsizetype dd = digitsFrom(j);
    if (dd < 1 || dd > 2)
        return false;
    day = valueOf(j, dd);
    j += dd;
    if (text::isAsciiDigit(at(j)) || at(j) == u'/' || (sep == u'-' && at(j) == u'-') || (sep == u'.' && at(j) == u'.'))
        return false;
    // 3.15(金): with dots, a month and day only before the day of the week in brackets, as a
    // notice writes them; 3.15 alone is a number.
    if (sep == u'.' && year < 0 && !(at(j) == u'(' && tables::weekday(at(j + 1)) && at(j + 2) == u')'))
        return false;
    // 小さじ1/2, 1と1/2, 1/4個: in a recipe's amounts a fraction, 2分の1 (にぶんのいち), not a date.
    if (year < 0 && month < day && day <= 10) {
        qsizetype counterLength = 0;
        const Counter* after = counterAt(j, &counterLength);
        const QStringView before = QStringView(m_s).left(m_i);
        if (before.endsWith(u"さじ") || before.endsWith(u"カップ")
            || (before.endsWith(u'と') && m_i >= 2 && text::isAsciiDigit(at(m_i - 2)))
            || (after && !after->span && !after->spellings.contains(QStringLiteral("日")))) {
            m_out += numbers::plainNumber(static_cast<std::uint64_t>(day)) + QStringLiteral("ブンノ");
            if (after && counterLength > 0) {
                m_out += counted(static_cast<std::uint64_t>(month), *after, false, j + counterLength);
                j += counterLength;
            } else {
                m_out += numbers::plainNumber(static_cast<std::uint64_t>(month));
            }
            m_i = m_numberEnd = j;
            return true;
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || (sep == u'-' && (first != 4 || dd != 2)))
        return false;
    if (!era.isEmpty())
        m_out += era;
    if (year >= 0)
        m_out += countedNumber(static_cast<std::uint64_t>(year), counter(QStringLiteral("年")), false);
    m_out += countedNumber(static_cast<std::uint64_t>(month), counter(QStringLiteral("月")), false);
    m_out += countedNumber(static_cast<std::uint64_t>(day), counter(QStringLiteral("日")), true);
    m_i = m_numberEnd = j;
    return true;
}

// H:MM or HH:MM, optionally :SS and am/pm: "7:30", "07:30", "12:00".
bool NormaliserScanner::readTime()
{
    if (!text::isAsciiDigit(at(m_i)) || text::isAsciiDigit(at(m_i - 1)))
        return false;
    const qsizetype hd = digitsFrom(m_i);
    if (hd > 2 || at(m_i + hd) != u':' || digitsFrom(m_i + hd + 1) != 2)
        return false;
    const int hour = valueOf(m_i, hd);
    const int minute = valueOf(m_i + hd + 1, 2);
    qsizetype end = m_i + hd + 3;
    int second = -1;
    if (at(end) == u':' && digitsFrom(end + 1) == 2) {
        second = valueOf(end + 1, 2);
        end += 3;
    }
    if (text::isAsciiDigit(at(end)) || hour > 23 || minute > 59 || second > 59)
        return false;

    QString meridian;
    qsizetype after = end;
    while (at(after) == u' ')
        ++after;
    for (const auto& [latin, kana] : kMeridians) {
        if (hour <= 12 && QStringView(m_s).mid(after, latin.size()).compare(latin, Qt::CaseInsensitive) == 0
            && !text::isAsciiLetter(at(after + latin.size()))) {
            meridian = kana.toString();
            end = after + latin.size();
            break;
        }
    }

    m_out += meridian + countedNumber(static_cast<std::uint64_t>(hour), counter(QStringLiteral("時")), false);
    if (minute != 0 || second > 0)
        m_out += countedNumber(static_cast<std::uint64_t>(minute), counter(QStringLiteral("分")), false);
    if (second > 0)
        m_out += countedNumber(static_cast<std::uint64_t>(second), counter(QStringLiteral("秒")), false);
    // 10:00-11:00: a hyphen between two times is a range, as a wave dash is
    if ((at(end) == u'-' || at(end) == u'–' || at(end) == u'—') && isTimeAt(end + 1)) {
        m_out += QStringLiteral("から");
        ++end;
    }
    m_i = m_numberEnd = end;
    return true;
}

// Whether H:MM or HH:MM starts at i.
bool NormaliserScanner::isTimeAt(qsizetype i) const
{
    const qsizetype hd = digitsFrom(i);
    return hd >= 1 && hd <= 2 && at(i + hd) == u':' && digitsFrom(i + hd + 1) == 2;
}

// AM 7:30, pm3時: am and pm written before the time, as on tickets and in English. Reads the
// prefix only; the time after it is read as usual.
bool NormaliserScanner::readMeridianBefore()
{
    if (text::isAsciiLetter(at(m_i - 1)))
        return false;
    for (const auto& [latin, kana] : kMeridians) {
        if (QStringView(m_s).mid(m_i, latin.size()).compare(latin, Qt::CaseInsensitive) != 0
            || text::isAsciiLetter(at(m_i + latin.size())))
            continue;
        qsizetype j = m_i + latin.size();
        while (at(j) == u' ')
            ++j;
        const qsizetype hd = digitsFrom(j);
        if (!isTimeAt(j) && !(hd >= 1 && hd <= 2 && at(j + hd) == u'時'))
            return false;
        if (valueOf(j, hd) > 12)
            return false;
        m_out += kana;
        m_i = j;
        return true;
    }
    return false;
}

} // namespace kanetoki::speech
