// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormaliserScanner.h"
#include "NumberCodes.h"

#include <algorithm>

#include "NumberWords.h"
#include "TextClasses.h"

#include <array>

// Numbers and counters: 500円, 1,000, 3.14, 1億2000万, 七時, 何分, B1F.

namespace kanetoki::speech {

// ¥500, $20, €3, £4: the currency is said after the number, as it is written with 円.
bool NormaliserScanner::readCurrency()
{
    const Counter* c = CounterTable::instance().withSign(at(m_i));
    if (!c || !text::isAsciiDigit(at(m_i + 1)))
        return false;
    ++m_i;
    m_currency = c;
    readNumber();
    m_currency = nullptr;
    return true;
}

// 何分, 何本, 何回目: 何 before a counter asks "how many", なん, and the counter changes after it as
// after さん (the dictionary reads 何分待つ なにぶん and 何本 なんほん)
bool NormaliserScanner::readHowMany()
{
    if (at(m_i) != u'何')
        return false;
    // Not counts: 何時も is いつも, and 何色 asks what colour far more often than how many colours.
    for (const auto& [written, said] : {std::pair {u"何時も", u"いつも"}, std::pair {u"何色", u"なにいろ"}}) {
        const QStringView w(written);
        if (QStringView(m_s).mid(m_i).startsWith(w)) {
            m_out += QStringView(said);
            m_i += w.size();
            return true;
        }
    }
    qsizetype length = 0;
    const Counter* counter = counterAt(m_i + 1, &length);
    if (!counter || !counter->howMany) // 何つ is いくつ, which nobody writes so
        return false;
    QString reading = numbers::howManyCounted(*counter);
    const qsizetype j = afterCounter(*counter, m_i + 1 + length, &reading);
    m_out += reading;
    m_i = m_numberEnd = j;
    return true;
}

// B1F, B2: the floors below ground, ちか
bool NormaliserScanner::readBasement()
{
    if (at(m_i) != u'B' || text::isAsciiLetter(at(m_i - 1)) || !text::isAsciiDigit(at(m_i + 1)))
        return false;
    const qsizetype d = digitsFrom(m_i + 1);
    const QChar after = at(m_i + 1 + d);
    if (d > 2 || after != u'F' || text::isAsciiLetter(at(m_i + 2 + d)))
        return false;
    m_out += QStringLiteral("チカ");
    ++m_i;
    return true;
}

// A number with no counter: 10, 20, 50 … take a small っ before a loanword that starts with k, s, t
// or p (ジュッセンチ, ニジュッパーセント), as before a counter that does.
QString NormaliserScanner::plainBefore(std::uint64_t n, qsizetype next) const
{
    static const QString geminating = QStringLiteral("カキクケコサシスセソタチツテトパピプペポ");
    if (geminating.contains(at(next))) {
        const QList<numbers::Word> words = numbers::numberWords(n);
        if (const QString g = words.isEmpty() ? QString() : numbers::geminated(words.last(), EndsInTen); !g.isEmpty())
            return numbers::join(words, words.size() - 1) + g;
    }
    return numbers::plainNumber(n);
}

// n and its counter; 3分の1 is a fraction, さんぶんのいち rather than さんぷん
QString NormaliserScanner::counted(std::uint64_t n, const Counter& c, bool afterMonth, qsizetype after) const
{
    const QChar next = at(after + 1);
    if (!c.fraction.isEmpty() && at(after) == u'の' && (text::isAsciiDigit(next) || kanjiNumeral(next) > 0))
        return numbers::plainNumber(n) + c.fraction;
    QString reading = numbers::countedNumber(n, c, afterMonth);
    if (c.sharesReading)
        reading += CounterTable::instance().markOf(c);
    return reading;
}

const Counter* NormaliserScanner::counterAt(qsizetype i, qsizetype* length) const
{
    for (const CounterSpelling& name : CounterTable::instance().spellingsFrom(at(i))) {
        const QChar after = at(i + name.text.size());
        // 第3月曜日: the day of the week, not March
        if (name.counter->notBefore.contains(after) && !after.isNull())
            continue;
        if (QStringView(m_s).mid(i, name.text.size()) == name.text
            && !(text::isAsciiLetter(name.text.back()) && text::isAsciiLetter(after))) {
            *length = name.text.size();
            return name.counter;
        }
    }
    return nullptr;
}

// 1万, 1億2000万, 3万5千: digits mixed with the kanji units, as prices and sizes are written.
// Returns the value and moves *j past it, or leaves *j alone when no kanji unit follows.
std::optional<std::uint64_t> NormaliserScanner::kanjiUnits(std::uint64_t first, qsizetype* j) const
{
    const auto bigRank = [](QChar c) { return c == u'兆' ? 3 : c == u'億' ? 2 : c == u'万' ? 1 : 0; };
    std::uint64_t total = 0;
    std::uint64_t group = first;
    qsizetype k = *j;
    int rank = 4;
    bool any = false;
    while (true) {
        if (at(k) == u'千' && group >= 1 && group <= 9) {
            group *= 1000;
            ++k;
            any = true;
            if (text::isAsciiDigit(at(k)) && digitsFrom(k) <= 3) {
                group += static_cast<std::uint64_t>(valueOf(k, digitsFrom(k)));
                k += digitsFrom(k);
            }
        }
        const int r = bigRank(at(k));
        if (r == 0 || r >= rank || group == 0)
            break;
        static constexpr std::array<std::uint64_t, 4> scale = {1ULL, 1'0000ULL, 1'0000'0000ULL, 1'0000'0000'0000ULL};
        total += group * scale[r];
        rank = r;
        group = 0;
        any = true;
        ++k;
        if (text::isAsciiDigit(at(k)) && digitsFrom(k) <= 4) {
            group = static_cast<std::uint64_t>(valueOf(k, digitsFrom(k)));
            k += digitsFrom(k);
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    *j = k;
    return total + group;
}

bool NormaliserScanner::readNumber()
{
    if (readOverride()) // 100均, after a currency sign too
        return true;
    const bool minus = (at(m_i) == u'-' || at(m_i) == u'−') && text::isAsciiDigit(at(m_i + 1))
        && !text::isAsciiDigit(at(m_i - 1)) && !text::isAsciiLetter(at(m_i - 1));
    const qsizetype start = minus ? m_i + 1 : m_i;
    if (!text::isAsciiDigit(at(start)))
        return false;

    // Digits, with thousands separators where they stand in threes: 1,000円
    QString digits;
    qsizetype j = start;
    const qsizetype first = digitsFrom(j);
    digits += QStringView(m_s).mid(j, first);
    j += first;
    if (first <= 3) {
        while (at(j) == u',' && digitsFrom(j + 1) == 3) {
            digits += QStringView(m_s).mid(j + 1, 3);
            j += 4;
        }
    }

    QString fraction;
    if (at(j) == u'.' && text::isAsciiDigit(at(j + 1))) {
        const qsizetype f = digitsFrom(j + 1);
        fraction = QStringView(m_s).mid(j + 1, f).toString();
        j += 1 + f;
    }

    std::optional<std::uint64_t> mixed;
    if (fraction.isEmpty() && digits.size() <= 4 && !(digits.size() > 1 && digits.startsWith(u'0')))
        mixed = kanjiUnits(digits.toULongLong(), &j);

    qsizetype counterLength = 0;
    const Counter* counter = counterAt(j, &counterLength);
    if (m_currency && !(counter && !counter->sign.isNull())) {
        counter = m_currency; // ¥500 is ゴヒャクエン; ¥500円 keeps its one 円
        counterLength = 0;
    }
    const bool monthBefore = afterMonth(start);

    QString reading = minus ? QStringLiteral("マイナス") : QString();
    QString integral = digits;
    const bool leadingZero = integral.size() > 1 && integral.startsWith(u'0');
    if (leadingZero && (counter || !fraction.isEmpty())) {
        while (integral.size() > 1 && integral.startsWith(u'0'))
            integral.remove(0, 1);
    }

    // 090-1234-5678: groups of digits joined by hyphens are a phone number or a code
    const bool code = !minus && !counter && fraction.isEmpty()
        && ((at(start - 1) == u'-' && text::isAsciiDigit(at(start - 2)))
            || (at(j) == u'-' && text::isAsciiDigit(at(j + 1))));
    // 内線214番 is extension two-one-four, as 内線214 is; other counters count (部屋代8000円).
    const bool named = !minus && (!counter || counter->spellings.contains(QStringLiteral("番"))) && fraction.isEmpty()
        && digits == QStringView(m_s).mid(start, j - start)
        && numbers::readsAsCode(QStringView(m_s).left(start), digits);
    if ((!mixed || named)
        && (code || named || integral.size() > 16 || (integral.size() > 1 && integral.startsWith(u'0')))) {
        // Phone numbers, codes and numbers beyond 兆 are read digit by digit.
        reading += numbers::codeDigits(integral);
        if (!fraction.isEmpty())
            reading += QStringLiteral("テン") + numbers::digitByDigit(fraction);
        if (counter)
            reading += counter->reading;
    } else {
        const std::uint64_t n = mixed ? *mixed : integral.toULongLong();
        if (!fraction.isEmpty()) {
            // 1.5 いってんご: the point geminates 1, 8 and 10
            QString whole = n ? numbers::plainNumber(n) : QStringLiteral("レイ"); // 0.5 れいてんご
            const QList<numbers::Word> words = n ? numbers::numberWords(n) : QList<numbers::Word>();
            if (!words.isEmpty()) {
                const QString g = numbers::geminated(words.last(), EndsInOne | EndsInEight | EndsInTen);
                if (!g.isEmpty())
                    whole = numbers::join(words, words.size() - 1) + g;
            }
            reading += whole + QStringLiteral("テン") + numbers::digitByDigit(fraction);
            if (counter)
                reading += counter->reading;
        } else if (counter && tenths(*counter, start)) {
            reading += numbers::plainNumber(n) + QStringLiteral("ブ");
        } else if (counter) {
            reading += counted(n, *counter, monthBefore, j + counterLength);
        } else {
            reading += plainBefore(n, j);
        }
    }
    if (counter)
        j = afterCounter(*counter, j + counterLength, &reading);

    // 7〜8時: a range reads "から"
    if ((at(j) == u'〜' || at(j) == u'~') && text::isAsciiDigit(at(j + 1))) {
        reading += QStringLiteral("から");
        ++j;
    }
    m_out += reading;
    m_i = m_numberEnd = j;
    return true;
}

// What follows a counted number at j: 3分後, 5分前 after a span of time are ご and まえ (the
// dictionary, seeing katakana before them, picks あと and ぜん), and 中 after one day or one year
// じゅう. Returns where reading goes on.
qsizetype NormaliserScanner::afterCounter(const Counter& counter, qsizetype j, QString* reading) const
{
    if (at(j) == u'後' && counter.span) {
        *reading += QStringLiteral("ゴ");
        ++j;
    } else if (at(j) == u'前' && at(j + 1) == u'後' && counter.span) {
        *reading += QStringLiteral("ゼンゴ"); // 三十分前後: about, not before and after
        j += 2;
    } else if (at(j) == u'前' && counter.span) {
        *reading += QStringLiteral("マエ");
        ++j;
    } else if (at(j) == u'中' && (*reading == QStringLiteral("イチニチ") || *reading == QStringLiteral("イチネン"))) {
        // 1日中, 1年中: all day, all year, the dictionary's words 一日中 and 一年中 (イチニチジュー)
        *reading = *reading == QStringLiteral("イチニチ") ? QStringLiteral("一日中") : QStringLiteral("一年中");
        ++j;
    }
    return j;
}

// 七時, 三十分, 一回, 二人: numbers in kanji before a counter are read as the digits would be;
// the dictionary reads them one character at a time (ナナジ, サンジューフン, イチカイ, ニニン).
// Only a numeral that starts a word: after another kanji it may be part of one (統一, 唯一),
// except after the few that stand before a count (毎日一回, 午後三時, 第一回, 地下一階).
bool NormaliserScanner::readKanjiNumber()
{
    static const QString before = QStringLiteral("毎日週月年朝昼夜前後午第約計各全上下");
    const auto isNumeral = [](QChar c) { return kanjiNumeral(c) >= 0; };
    // Only where a run of numerals starts, or where a number with digits took the numerals before:
    // 1千五百円 is 1千 and then 五百円, as it is once 1千 has become セン and is read again.
    if (!isNumeral(at(m_i)) || (isNumeral(at(m_i - 1)) && m_numberEnd != m_i))
        return false;
    const QChar prev = at(m_i - 1);
    // 一泊二日: straight after a counted number is as good as after 第 or 毎
    if (text::isJapanese(prev) && !text::inKanaBlocks(prev) && !before.contains(prev) && m_numberEnd != m_i)
        return false;
    // 二〇二六: digits in a row; 二千二十六, 三十: with the units 十, 百, 千; 0 for no number (二三)
    const auto sectionValue = [](QStringView run) -> std::uint64_t {
        std::uint64_t value = 0;
        if (run.contains(u'〇')) {
            for (QChar c : run) {
                const int d = kanjiNumeral(c);
                if (d > 9)
                    return 0;
                value = value * 10 + static_cast<std::uint64_t>(d);
            }
            return value;
        }
        std::uint64_t digit = 0;
        bool pending = false;
        int lastUnit = 10000;
        for (QChar c : run) {
            const int d = kanjiNumeral(c);
            if (d <= 9) {
                if (pending)
                    return 0;
                digit = static_cast<std::uint64_t>(d);
                pending = true;
                continue;
            }
            const int unit = d == 10 ? 10 : d == 11 ? 100 : 1000;
            if (unit >= lastUnit)
                return 0;
            value += (pending ? digit : 1) * static_cast<std::uint64_t>(unit);
            lastUnit = unit;
            pending = false;
        }
        return pending ? value + digit : value;
    };
    qsizetype j = m_i;
    while (isNumeral(at(j)))
        ++j;
    std::uint64_t value = sectionValue(QStringView(m_s).mid(m_i, j - m_i));
    // 三千万, 五百万人, 二億三千万円: the big units, each after the numerals it multiplies
    bool big = false;
    {
        std::uint64_t total = 0;
        std::uint64_t lastBig = 0;
        for (;;) {
            const QChar u = at(j);
            const std::uint64_t b = u == u'万' ? 10000ULL
                : u == u'億'                   ? 100000000ULL
                : u == u'兆'                   ? 1000000000000ULL
                                               : 0;
            if (b == 0 || value == 0 || value >= 10000 || (lastBig && b >= lastBig))
                break;
            total += value * b;
            lastBig = b;
            big = true;
            qsizetype k = ++j;
            while (isNumeral(at(k)))
                ++k;
            value = k > j ? sectionValue(QStringView(m_s).mid(j, k - j)) : 0;
            if (value == 0 && k > j)
                break; // numerals after the unit that are no number stay for the next pass
            j = k;
        }
        value += total;
    }
    const QStringView run = QStringView(m_s).mid(m_i, j - m_i);
    if (value == 0)
        return false;

    qsizetype counterLength = 0;
    const Counter* counter = counterAt(j, &counterLength);
    // 十パーセント: loanwords written as units. Only these, and not after katakana: katakana around a
    // kanji numeral may be what this pass made of a number or a letter (6十9, 十P), and the next
    // pass must read it the same.
    static const QStringList units = {
        QStringLiteral("パーセント"), QStringLiteral("センチ"),   QStringLiteral("キロ"),   QStringLiteral("トン"),
        QStringLiteral("ページ"),     QStringLiteral("ポイント"), QStringLiteral("セット"), QStringLiteral("カロリー")};
    const bool unit = std::any_of(units.cbegin(), units.cend(),
                                  [&](const QString& u) { return QStringView(m_s).mid(j).startsWith(u); });
    if ((!counter || !counter->afterKanjiNumerals) && unit && value % 10 == 0
        && !(prev.unicode() >= 0x30A1 && prev.unicode() <= 0x30FF)) {
        const QString reading = plainBefore(value, j);
        if (reading == numbers::plainNumber(value))
            return false;
        m_out += reading;
        m_i = m_numberEnd = j;
        return true;
    }
    // 三百, 八千 standing alone: the dictionary says them a character at a time (サンヒャク, ハチセン).
    // A numeral with 百 or 千 and no kanji after it is a number; before a kanji it may be part of a
    // word (八百屋, 三千院), and after one the dictionary knows it (嘘八百); but not a kanji that this
    // pass writes in katakana (三百何円 サンビャクナンエン), as the next pass, which reads the numeral
    // as this one does, sees katakana there. What follows otherwise does not count: a letter after
    // it becomes katakana or a pause on this pass (五百h, 五百エイチ). Nor does a counter
    // the numerals in kanji are not read with (五百%), nor katakana before it as written: only what
    // this pass made of it (6十 is ロク十, and a pass over ロク十 must not read it anew).
    const bool uncounted = !counter || text::isAsciiLetter(m_s[j + counterLength - 1]) || !counter->afterKanjiNumerals;
    const QChar made = m_out.isEmpty() ? QChar() : m_out.back();
    // 一千 いっせん, as written (一千万円 いっせんまんえん); 千 alone is せん.
    const auto asWritten = [&run](QString reading) {
        if (run.startsWith(QStringLiteral("一千")) && reading.startsWith(QStringLiteral("セン")))
            reading.prepend(QStringLiteral("イッ"));
        return reading;
    };
    if (uncounted && !unit && run.size() >= 2 && (big || run.contains(u'百') || run.contains(u'千'))
        && (!text::isKanji(at(j)) || becomesKatakana(j)) && !(made.unicode() >= 0x30A1 && made.unicode() <= 0x30FF)) {
        m_out += asWritten(plainBefore(value, j));
        m_i = m_numberEnd = j;
        return true;
    }
    if (uncounted || keptForDictionary(*counter, run, j, counterLength))
        return false;
    QString reading = asWritten(tenths(*counter, m_i) ? numbers::plainNumber(value) + QStringLiteral("ブ")
                                                      : counted(value, *counter, afterMonth(m_i), j + counterLength));
    j = afterCounter(*counter, j + counterLength, &reading);
    m_out += reading;
    m_i = m_numberEnd = j;
    return true;
}

// 38度5分, 3割2分: 分 straight after degrees or tenths is a tenth of them (ごぶ), not minutes.
bool NormaliserScanner::tenths(const Counter& c, qsizetype numberStart) const
{
    return m_numberEnd == numberStart && (at(numberStart - 1) == u'度' || at(numberStart - 1) == u'割')
        && c.spellings.contains(QStringLiteral("分"));
}

// 4月1日, and 来月の1日, 今月の一日: the day of a month, not a span of days.
bool NormaliserScanner::afterMonth(qsizetype numberStart) const
{
    if (at(numberStart - 1) == u'月')
        return true;
    return at(numberStart - 1) == u'の' && at(numberStart - 2) == u'月'
        && QStringView(u"今来先翌前毎").contains(at(numberStart - 3));
}

// 十分 alone is mostly "enough" (but 十分前, 十分後, 十分間); 一日 is a day or the first (but 四月一日);
// 一人暮らし and 一足先 the dictionary knows. Zeros before a numeral change nothing (〇一日 is 一日).
bool NormaliserScanner::keptForDictionary(const Counter& c, QStringView run, qsizetype counterAt,
                                          qsizetype counterLength) const
{
    const QChar before = afterMonth(counterAt - run.size()) ? u'月' : at(counterAt - run.size() - 1);
    while (run.size() > 1 && run.front() == u'〇')
        run = run.mid(1);
    const QString written = run + QStringView(m_s).mid(counterAt, counterLength);
    const QChar next = at(counterAt + counterLength);
    for (const KeptSpelling& k : c.keep) {
        const bool same = k.written == written
            || (k.written.size() == written.size() + 1 && k.written.startsWith(written) && k.written.back() == next);
        if (same && !(!next.isNull() && k.unlessAfter.contains(next))
            && !(!before.isNull() && k.unlessBefore.contains(before)))
            return true;
    }
    return false;
}

} // namespace kanetoki::speech
