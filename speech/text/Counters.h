// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TableFile.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace kanetoki::speech {

// A numeral of numbers written in kanji: its value for 〇 to 九, 10 for 十, 11 for 百, 12 for 千;
// -1 for any other character.
inline int kanjiNumeral(QChar c)
{
    switch (c.unicode()) {
    case u'〇':
        return 0;
    case u'一':
        return 1;
    case u'二':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    case u'十':
        return 10;
    case u'百':
        return 11;
    case u'千':
        return 12;
    default:
        return -1;
    }
}

// The last word of a number, where a counter after it may change it or be changed by it.
enum Ending : unsigned
{
    EndsInOne = 1u << 0, // イチ
    EndsInThree = 1u << 1, // サン
    EndsInFour = 1u << 2, // ヨン
    EndsInSix = 1u << 3, // ロク
    EndsInEight = 1u << 4, // ハチ
    EndsInTen = 1u << 5, // ジュー
    EndsInHundred = 1u << 6, // ヒャク
    EndsInThousand = 1u << 7, // セン
    EndsInTenThousand = 1u << 8, // マン
};
using Endings = unsigned;

// Written so after numerals in kanji, a counter is left to the dictionary (一人暮らし).
struct KeptSpelling
{
    QString written; // numerals, counter and maybe the character after it
    QString unlessAfter; // not kept when one of these follows
    QString unlessBefore; // not kept when one of these precedes
};

// One counter, a line of speech/text/data/counters.txt (its header says what each field means).
struct Counter
{
    QStringList spellings;
    QString reading;
    Endings smallTsu = 0;
    QString afterSmallTsu; // empty: the reading stays
    Endings afterN = 0;
    QString afterNForm; // also after 何
    QHash<std::uint64_t, QString> whole;
    QHash<std::uint64_t, QString> wholeAfterMonth;
    // The accent nucleus of a whole reading said as one word (フタリ 3), by the reading; 0 = flat.
    // Only where the table gives one: a whole reading not here is flat, or the dictionary's word.
    QHash<QString, int> wholeAccent;
    std::array<QString, 10> lastDigit;
    QChar sign;
    // The accent of the counted number, where the dictionary's word for the counter does not give it:
    // 0 on the number's last mora, N on the counter's N-th mora (ヶ月間: サンカゲツ\カン, 4); -1: the
    // dictionary's.
    int accent = -1;
    bool span = false;
    bool apart = false; // numbers and this counter are never the dictionary's one word (一時)
    bool roundFlat = false; // after hundreds, thousands or more with no tens or digits it is flat (センエン)
    QString fraction;
    QString notBefore;
    bool afterKanjiNumerals = true;
    bool howMany = true;
    QList<KeptSpelling> keep;
    // Another row written in Japanese reads the same (回 and 階, カイ): the normaliser marks which one
    // it read, as the katakana alone cannot tell the reader.
    bool sharesReading = false;
};

struct CounterSpelling
{
    QString text;
    const Counter* counter;
};

class CounterTable
{
public:
    // The table compiled in, read once.
    static const CounterTable& instance();
    // A table from the text of a counters file, for tests; `file` names it in the errors.
    CounterTable(const QByteArray& utf8, const QString& file);
    CounterTable(const CounterTable&) = delete;
    CounterTable& operator=(const CounterTable&) = delete;
    CounterTable(CounterTable&&) = default; // the rows keep their places

    // The spellings beginning with c, longest first.
    const QList<CounterSpelling>& spellingsFrom(QChar c) const;
    // The counter one of whose spellings this is; an empty counter (no reading) when there is none.
    const Counter& spelled(const QString& spelling) const;
    // The currency written as this sign before a number, or null.
    const Counter* withSign(QChar sign) const;
    const std::vector<Counter>& rows() const { return m_rows; }
    // The mark the normaliser writes after the reading of a counter that shares it (a character of
    // the private use area, which the normaliser passes on as it stands and the reader takes out),
    // and the counter of a mark: null for any other character.
    QChar markOf(const Counter& row) const;
    const Counter* marked(QChar c) const;
    const QStringList& errors() const { return m_errors; }

private:
    std::vector<Counter> m_rows; // not changed once read: the spellings point into it
    QHash<QChar, QList<CounterSpelling>> m_byFirst;
    tables::CharSet m_firsts;
    tables::CharSet m_signs;
    QHash<QString, const Counter*> m_bySpelling;
    QStringList m_errors;
};

} // namespace kanetoki::speech
