// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Analysis.h"
#include "Counters.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <mecab.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What the reader's parts share: Reader.cpp opens the dictionary, ReaderWords.cpp reads MeCab's
// words and their pronunciation, ReaderNumbers.cpp turns the counted numbers the normaliser wrote in
// katakana into the dictionary's words, which the label maker takes.
namespace kanetoki::speech {

// A number and its counter as the normaliser says them (サンジュッ+プン), for the words the labels
// need: the normaliser writes them in katakana, which the dictionary cannot take apart.
struct CountedWords
{
    QString number;
    QString counter;
    const Counter* row = nullptr;
    std::uint64_t value = 0; // 0 for 何
};

// The reader's dictionary and what it learnt from it when it opened.
struct ReaderImpl
{
    MeCab::Model* model = nullptr;
    MeCab::Tagger* tagger = nullptr;
    QString dictionary;
    std::unique_ptr<QTemporaryDir> tempDir; // holds a dicrc directory made for this run only
    // Lattices of earlier calls, kept for the next ones: a lattice made and freed for every call
    // gave its memory back to the system each time, to be faulted in again on the next.
    std::mutex latticesMutex;
    std::vector<std::unique_ptr<MeCab::Lattice>> lattices;

    // Made once when the reader opens: every counted number up to 100 (and 何) by its reading, and
    // the dictionary's entries for the counters, the digits and 後/前 after a span of time.
    QHash<QString, CountedWords> counted;
    struct WholeCounted
    {
        Analysis words;
        const Counter* row = nullptr;
    };
    // 四月, 十二月: counted numbers the dictionary has as words; ミッカ, フタリ: those the counter
    // table reads as a whole, as one word with the accent the table gives.
    QHash<QString, WholeCounted> dictionaryCounted;
    QHash<const Counter*, Word> halfCounterWords; // 時半: the counter and 半 as the dictionary's one word
    qsizetype longestCounted = 0;
    // The hundreds a longer number begins with (ニセン of ニセンニジューロクネン), by their reading.
    QHash<QString, std::uint64_t> hundreds;
    qsizetype longestHundreds = 0;
    QHash<QString, std::uint64_t> tens; // ジュー, ニジュー ... before a whole reading (ニジュー+ヨッカ)
    QHash<const Counter*, Word> counterWords;
    QHash<const Counter*, QString> counterSpellings; // as written after a numeral in kanji (時, キロ)
    QHash<QString, Word> numberWords; // by reading: イチ, サン, ナン...
    Word after; // 後 (ゴ)
    Word before; // 前 (マエ)

    Analysis parse(const QString& text); // any thread: the lattices are shared under their mutex
    void learnNumbers();
    void splitNumbers(Analysis& words, QList<const Counter*> marks);
    void besideNumber(Analysis& words, qsizetype at, const QString& counted = QString());
    // How long the ten thousands or more that a number said in `run` begins with at `from` are
    // (イチマン of イチマンニセンサンビャクヨンジューゴエン), up to and with their unit; 0 for none.
    qsizetype bigUnitLength(const QString& run, qsizetype from) const;
    // The number under ten thousand said as `said` (ニセンサンビャクヨンジューゴ); 0 where it is none.
    std::uint64_t plainValue(QStringView said) const;
    bool nounAfterCount(Analysis& words, qsizetype at);

    ~ReaderImpl()
    {
        lattices.clear();
        delete tagger;
        delete model;
    }
};

} // namespace kanetoki::speech
