// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Counters.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

// Numbers in words, as they are said: alone (サンビャク), counted (サンボン, ヨッカ), asked after
// (ナンボン). Katakana, not hiragana: MeCab passes katakana through unchanged, whereas hiragana such
// as "はっぽん" could be split into the particle は and read ワ.
namespace kanetoki::speech::numbers {

constexpr std::uint64_t kLargestNumber = 9999'9999'9999'9999ULL; // up to 兆

enum class Unit
{
    None,
    Ten,
    Hundred,
    Thousand,
    Man,
    Oku,
    Chou
};

// One word of a number: a digit used as a multiplier or on its own, or a unit.
struct Word
{
    int digit = 0; // 1..9 when this is a digit word
    Unit unit = Unit::None;
    QString text;
};

// The words of n (0 < n ≤ kLargestNumber), with the sound changes inside the number already made
// (サンビャク, ハッセン, イッチョー); a counter may still change the last word.
QList<Word> numberWords(std::uint64_t n);
QString join(const QList<Word>& words, qsizetype count);
QString plainNumber(std::uint64_t n);
QString digitByDigit(QStringView digits);
// A phone number or a code as one says it, digit by digit with the one-mora digits drawn out to
// two, in the rhythm of the others: 090-1234-5678 ゼロキューゼロ イチニーサンヨン ゴーロクナナハチ.
QString codeDigits(QStringView digits);

// The ending a counter looks at (サン for 3, ジュー for 10), 0 for one that changes nothing.
Endings endingOf(const Word& w);
// The last word with a small っ (イッ, ジュッ, ヒャッ), where its ending is among `endings`; else empty.
QString geminated(const Word& w, Endings endings);

// n followed by its counter, with the sound change the counter brings to the last word.
QString countedNumber(std::uint64_t n, const Counter& c, bool afterMonth);
// 何 before a counter: なん, with the counter as after a number ending in ん (なんぼん, なんぷん).
QString howManyCounted(const Counter& c);

} // namespace kanetoki::speech::numbers
