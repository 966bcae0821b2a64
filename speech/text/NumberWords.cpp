// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberWords.h"

#include "SpeechTables.h"

#include <array>
#include <utility>

namespace kanetoki::speech::numbers {

using tables::digitReading;

// Splits n into groups of four digits, largest first, and gives the spoken words in order. A digit
// word has its digit and Unit::None; a multiplier word has digit 0 and its unit, which is how
// endingOf tells them apart. The groups cover sixteen digits, so n must be below
// 1'0000'0000'0000'0000. Zero gives an empty list.
QList<Word> numberWords(std::uint64_t n)
{
    QList<Word> words;
    const std::array<std::pair<std::uint64_t, Unit>, 4> groups = {
        {{1'0000'0000'0000ULL, Unit::Chou}, {1'0000'0000ULL, Unit::Oku}, {1'0000ULL, Unit::Man}, {1ULL, Unit::None}}};
    for (const auto& [size, big] : groups) {
        const int g = static_cast<int>((n / size) % 10000);
        // An empty group says nothing, not even its unit: 1'0000'0005 has オク but no マン. The skip
        // also ensures that words.last() below is a word of the 兆 group itself.
        if (g == 0)
            continue;
        const int th = g / 1000, hu = (g / 100) % 10, te = (g / 10) % 10, on = g % 10;
        if (th) {
            if (th == 3)
                words.append({3, Unit::None, digitReading(3)}),
                    words.append({0, Unit::Thousand, QStringLiteral("ゼン")});
            else if (th == 8)
                words.append({8, Unit::None, QStringLiteral("ハッ")}),
                    words.append({0, Unit::Thousand, QStringLiteral("セン")});
            else {
                // A leading 1 is silent before セン, ヒャク and ジュー, but the ones digit keeps it:
                // 1'1000 is イチ, マン, セン.
                if (th != 1)
                    words.append({th, Unit::None, digitReading(th)});
                words.append({0, Unit::Thousand, QStringLiteral("セン")});
            }
        }
        if (hu) {
            // 300, 600 and 800 change sound on both sides. The changed multiplier keeps
            // Unit::Hundred, so geminated can still shorten it before a counter.
            if (hu == 3)
                words.append({3, Unit::None, digitReading(3)}),
                    words.append({0, Unit::Hundred, QStringLiteral("ビャク")});
            else if (hu == 6)
                words.append({6, Unit::None, QStringLiteral("ロッ")}),
                    words.append({0, Unit::Hundred, QStringLiteral("ピャク")});
            else if (hu == 8)
                words.append({8, Unit::None, QStringLiteral("ハッ")}),
                    words.append({0, Unit::Hundred, QStringLiteral("ピャク")});
            else {
                if (hu != 1)
                    words.append({hu, Unit::None, digitReading(hu)});
                words.append({0, Unit::Hundred, QStringLiteral("ヒャク")});
            }
        }
        if (te) {
            if (te != 1)
                words.append({te, Unit::None, digitReading(te)});
            words.append({0, Unit::Ten, QStringLiteral("ジュー")});
        }
        if (on)
            words.append({on, Unit::None, digitReading(on)});
        if (big == Unit::Man)
            words.append({0, Unit::Man, QStringLiteral("マン")});
        else if (big == Unit::Oku)
            words.append({0, Unit::Oku, QStringLiteral("オク")});
        else if (big == Unit::Chou) {
            // 一兆 いっちょう, 八兆 はっちょう, 十兆 じゅっちょう
            Word& last = words.last();
            // Only the text changes; digit and unit stay. This has to come before the append,
            // which may move the list's storage and leave last dangling.
            if (const QString g = geminated(last, EndsInOne | EndsInEight | EndsInTen); !g.isEmpty())
                last.text = g;
            words.append({0, Unit::Chou, QStringLiteral("チョー")});
        }
    }
    return words;
}

// Joins the first count words; countedNumber leaves out the last one to inflect it separately.
QString join(const QList<Word>& words, qsizetype count)
{
    QString s;
    for (qsizetype i = 0; i < count; ++i)
        s += words[i].text;
    return s;
}

QString plainNumber(std::uint64_t n)
{
    // numberWords has no words for zero, so it is read here.
    if (n == 0)
        return digitReading(0);
    const QList<Word> words = numberWords(n);
    return join(words, words.size());
}

// Expects ASCII digits only, as each is turned into a value by subtracting u'0'.
QString digitByDigit(QStringView digits)
{
    QString s;
    for (QChar d : digits)
        s += digitReading(d.unicode() - u'0');
    return s;
}

QString codeDigits(QStringView digits)
{
    QString s;
    for (QChar d : digits) {
        s += digitReading(d.unicode() - u'0');
        // The one-beat readings of 2 and 5 are drawn out to two beats, wherever they stand in the
        // code.
        if (d == u'2' || d == u'5')
            s += u'ー';
    }
    return s;
}

// Gives at most one flag, which the switch in geminated relies on. 億 and 兆 give 0, so a counter
// after them stays regular.
Endings endingOf(const Word& w)
{
    switch (w.unit) {
    case Unit::Ten:
        return EndsInTen;
    case Unit::Hundred:
        return EndsInHundred;
    case Unit::Thousand:
        return EndsInThousand;
    case Unit::Man:
        return EndsInTenThousand;
    case Unit::None:
        break;
    default:
        return 0;
    }
    switch (w.digit) {
    case 1:
        return EndsInOne;
    case 3:
        return EndsInThree;
    case 4:
        return EndsInFour;
    case 6:
        return EndsInSix;
    case 8:
        return EndsInEight;
    default:
        return 0;
    }
}

// Returns the whole replacement for the word's text, or an empty string where the ending is not
// among those asked for or has no small ッ form.
QString geminated(const Word& w, Endings endings)
{
    switch (endingOf(w) & endings) {
    case EndsInOne:
        return QStringLiteral("イッ");
    case EndsInSix:
        return QStringLiteral("ロッ");
    case EndsInEight:
        return QStringLiteral("ハッ");
    case EndsInTen:
        return QStringLiteral("ジュッ");
    case EndsInHundred:
        return w.text.chopped(1) + u'ッ'; // ヒャッ, ビャッ, ピャッ
    default:
        return {};
    }
}

// Goes from the most specific rule to the most general: whole readings first, then changes at the
// last word, then the plain counter.
QString countedNumber(std::uint64_t n, const Counter& c, bool afterMonth)
{
    if (afterMonth) {
        if (const auto it = c.wholeAfterMonth.constFind(n); it != c.wholeAfterMonth.cend())
            return *it;
    }
    if (const auto it = c.whole.constFind(n); it != c.whole.cend())
        return *it;
    // Must come before words.last(), which needs a non-empty list, but after the whole readings,
    // so that a counter can have its own form for zero.
    if (n == 0)
        return digitReading(0) + c.reading;
    const QList<Word> words = numberWords(n);
    const QString head = join(words, words.size() - 1);
    const Word& last = words.last();
    // The entry covers digit and counter together: for 17 the head is ジュー and lastDigit[7]
    // supplies the rest. 10 ends in a multiplier and passes on.
    if (last.unit == Unit::None && !c.lastDigit[last.digit].isEmpty())
        return head + c.lastDigit[last.digit];
    // With EndsInSix set, 16 becomes ジュー, ロッ and the counter.
    if (const QString g = geminated(last, c.smallTsu); !g.isEmpty())
        return head + g + (c.afterSmallTsu.isEmpty() ? c.reading : c.afterSmallTsu);
    if (endingOf(last) & c.afterN)
        return head + last.text + c.afterNForm;
    return head + last.text + c.reading;
}

// ナン ends in ン, so it takes the counter's form after ン if there is one, whatever endings afterN
// lists.
QString howManyCounted(const Counter& c)
{
    return QStringLiteral("ナン") + (c.afterNForm.isEmpty() ? c.reading : c.afterNForm);
}

} // namespace kanetoki::speech::numbers
