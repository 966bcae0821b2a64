// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TableFile.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The word tables of the speech text stages, kept as text files in speech/text/data and compiled in as
// resources. Each is read once, on first use. A line that does not parse is left out and reported by
// tableErrors(), which the tests require to be empty; nothing at run time depends on a table being
// whole.
namespace kanetoki::speech::tables {

const QString& digitReading(int digit); // 0..9
const QString& letterReading(QChar letter); // a..z or A..Z; empty for anything else
const QHash<QString, QString>& latinWords(); // lower case → reading
// One reading of a kanji (腔 コー) for where the dictionary leaves it unknown; empty if none.
QString kanjiReading(QChar kanji);
// A kanji's Chinese (on) readings (筋 キン; 人 ジン, ニン); empty for a kanji with none or not listed.
QStringList chineseReadings(QChar kanji);

struct Weekday
{
    QString full; // (月) ゲツヨービ
    QString inRun; // 月・水 ゲツ、スイ
};
const Weekday* weekday(QChar kanji); // null for a kanji that is no day

struct ReadingOverride
{
    QString surface;
    QString reading;
};
// The overrides whose surface begins with c, longest first.
const QList<ReadingOverride>& readingOverridesFrom(QChar c);
// The characters some override begins with.
const CharSet& readingOverrideFirsts();

// Overrides of the reader's words: a run of words as the dictionary parts them (何+の) and the
// reading of each (ナン+ノ), "*" keeping the dictionary's. Written with + in the same table.
struct WordOverride
{
    QStringList surfaces;
    QStringList readings;
};
const QList<WordOverride>& wordOverrides();

// Emoji and their Japanese short names (🎂 バースデーケーキ), from Unicode CLDR at build time.
struct EmojiName
{
    QString emoji;
    QString name;
};
// The emoji beginning with c (a high surrogate for most), longest first.
const QList<EmojiName>& emojiFrom(QChar c);
const CharSet& emojiFirsts();

// The accents of number words in counted numbers (number-accents.txt), by the word: as a part
// before its counter (イッ of イッコ) and as a leading part said alone (ニジュー of ニジュー|ゴフン).
// 0 is flat; a word not in the table has none here.
struct NumberAccents
{
    QHash<QString, int> part;
    QHash<QString, int> alone;
};
const NumberAccents& numberAccents();

// Every line of every table that does not parse, as "file:line: what is wrong".
QStringList tableErrors();

} // namespace kanetoki::speech::tables
