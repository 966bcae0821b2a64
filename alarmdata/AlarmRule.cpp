// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmRule.h"

#include "JapaneseHolidays.h"
#include "Quoted.h"

namespace kanetoki {

namespace {

// The index of a kanji here is its bit in AlarmRule::days (月 is 0, 日 is 6). dayWord and fromWords
// both rely on this order, so changing it would change the meaning of rules already written.
constexpr char16_t dayKanji[] = u"月火水木金土日";

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The named sets are tested before the loop, so 0x1f gives 平日 and not 月火水木金. Any other set is
// spelled from Monday on: 0x15 has bits 0, 2 and 4 and gives 月水金.
QString dayWord(quint8 days)
{
    if (days == AlarmRule::everyDay)
        return s(u"毎日");
    if (days == AlarmRule::weekdays)
        return s(u"平日");
    if (days == AlarmRule::weekend)
        return s(u"土日");
    QString word;
    for (int i = 0; i < 7; ++i) {
        if (days & (1u << i))
            word += QChar(dayKanji[i]);
    }
    return word;
}

bool isWordBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// YYYY-MM-DD, ASCII digits.
bool looksLikeDate(QStringView w)
{
    // The length is tested first, which keeps every index below in range. Only the shape is
    // judged: 2026-02-30 passes here and is refused by fromWords once QDate finds it invalid.
    if (w.size() != 10 || w[4] != u'-' || w[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (w[i] < u'0' || w[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

bool AlarmRule::ringsOn(QDate day) const
{
    // The holiday lookup is made only when its answer can matter, so a one-date rule or one that
    // rings on holidays skips it.
    return ringsOn(day, skipHolidays && !date.isValid() && JapaneseHolidays::isHoliday(day));
}

bool AlarmRule::ringsOn(QDate day, bool holiday) const
{
    if (date.isValid())
        return day == date;
    // This must come before dayBit: dayOfWeek() is 0 for an invalid date, which would make the
    // shift count negative.
    if (!day.isValid()) // no day known: only the day of the week cannot be told
        return true;
    if (!(days & dayBit(day.dayOfWeek())))
        return false;
    return !(skipHolidays && holiday);
}

QString AlarmRule::mark() const
{
    QStringList parts;
    if (date.isValid()) {
        // The year is left out, so unlike words() this text cannot be read back into a rule.
        parts << QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
    } else {
        if (days != everyDay)
            parts << dayWord(days);
        if (skipHolidays)
            parts << s(u"祝休");
    }
    return parts.join(u' ');
}

QString AlarmRule::words() const
{
    if (date.isValid())
        return date.toString(Qt::ISODate);
    QString w = dayWord(days);
    if (skipHolidays)
        w += s(u" 祝休");
    return w;
}

std::optional<AlarmRule> AlarmRule::fromWords(QStringView text, QString* why)
{
    auto fail = [why](const QString& reason) -> std::optional<AlarmRule> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    AlarmRule rule;
    bool haveDays = false;
    bool haveWords = false;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isWordBreak(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isWordBreak(text[i]))
            ++i;
        const QStringView word = text.sliced(start, i - start);
        if (word.isEmpty())
            break;
        haveWords = true;
        if (word == u"祝休") {
            rule.skipHolidays = true;
            continue;
        }
        if (looksLikeDate(word)) {
            const QDate d(word.first(4).toInt(), word.sliced(5, 2).toInt(), word.sliced(8, 2).toInt());
            if (!d.isValid())
                return fail(QStringLiteral("no such date \"%1\"").arg(quoted(word)));
            if (rule.date.isValid())
                return fail(QStringLiteral("two dates"));
            rule.date = d;
            continue;
        }
        quint8 days = 0;
        if (word == u"毎日")
            days = everyDay;
        else if (word == u"平日")
            days = weekdays;
        else if (word == u"土日")
            days = weekend;
        else {
            // Order and repeats do not matter, as each kanji just sets its bit: 金月水 gives 0x10 |
            // 0x01 | 0x04 = 0x15.
            for (QChar c : word) {
                const qsizetype k = QStringView(dayKanji).indexOf(c);
                if (k < 0)
                    return fail(QStringLiteral("unknown word \"%1\"").arg(quoted(word)));
                days |= quint8(1u << k);
            }
        }
        // A flag is needed because rule.days starts as everyDay and cannot show whether a word set
        // it. Days split by a blank, as in "月 水", count as two sets and are refused.
        if (haveDays)
            return fail(QStringLiteral("two sets of days"));
        haveDays = true;
        rule.days = days;
    }
    if (!haveWords)
        return fail(QStringLiteral("no rule before the alarm"));
    // Tested after the loop so that the order of the words makes no difference. Even 毎日 beside a
    // date is refused.
    if (rule.date.isValid() && (haveDays || rule.skipHolidays))
        return fail(QStringLiteral("a date with days or holidays"));
    return rule;
}

} // namespace kanetoki
