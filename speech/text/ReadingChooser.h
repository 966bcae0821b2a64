// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Analysis.h"

#include <QList>
#include <QString>
#include <QStringList>

struct mecab_node_t;
namespace MeCab {
class Lattice;
} // namespace MeCab

namespace kanetoki::speech {

// Where the dictionary has several entries for a word as written (日本 ニホン/ニッポン, 他 ホカ/タ,
// 後 アト/ノチ/ゴ), the word and its neighbours, and each entry's fields (part of speech ...,
// pronunciation, accent), the dictionary's own choice first.
struct ReadingContext
{
    QString surface;
    QString previousSurface; // empty at the start or after a pause
    QString previousPos; // 名詞,一般
    QString nextSurface; // empty at the end
    QString nextPos;
    // How likely MeCab finds each entry here, all paths through the sentence weighed (0 to 1), in
    // the order of the entries; empty where it was not asked.
    QList<double> likelihoods;
};

// Chooses one of the entries; 0 keeps the dictionary's choice. Our tables (overrides, numbers and
// counters) are applied after and before it and always win.
class ReadingChooser
{
public:
    virtual ~ReadingChooser() = default;
    virtual int choose(const ReadingContext& context, const QList<QStringList>& entries) const = 0;

    // The chooser the reader asks: one set for this thread (training, tests), else the learnt model.
    static const ReadingChooser* active();
    static const ReadingChooser* forThisThread();
    static void setForThisThread(const ReadingChooser* chooser);
    // The dictionary's first choice, with no other entry looked at (nor its pages of the dictionary
    // read): what the reader learns its counters from.
    static const ReadingChooser* dictionaryFirst();
};

// The features the learnt model sees for entry k of `entries` (docs/PROSODY.md); entry 0 is the
// dictionary's choice.
QStringList readingFeatures(const ReadingContext& context, const QList<QStringList>& entries, qsizetype k);

// Whether a word all in kanji is said in its kanji's Chinese readings (学校 ガッコー, 身体 シンタイ),
// with the voicing and gemination compounds make; false for a native reading (身体 カラダ) and for a
// word with kana in it.
bool readInChinese(const QString& surface, const QString& reading);

// The entry's pronunciation as the reader says it (devoicing marks dropped); empty when it has none.
QString entryPronunciation(const QStringList& entry);

// The fields of the word MeCab chose at `node`, or of another entry of the same surface there when
// the active chooser prefers it. `before`: the words read so far. `wanted`: the reading our tables
// give the word, if any: an entry that says it wins, so the word keeps that entry's accent.
QStringList chosenEntry(const MeCab::Lattice& lattice, const mecab_node_t* node, const Analysis& before,
                        const QString& wanted = {});

} // namespace kanetoki::speech
