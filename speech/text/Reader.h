// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Analysis.h"
#include "Normaliser.h"

#include <QString>

#include <memory>
#include <variant>

namespace kanetoki::speech {

struct ReaderImpl;

// Reads normalised Japanese text with MeCab and returns its pronunciation in katakana, as spoken:
// particles は/へ/を come out as ワ/エ/オ and long vowels as ー (コーヒー, オハヨー).
//
// The output holds only katakana, ー, ッ and these marks, which the synthesiser renders as pauses:
//   、  short pause (commas, ・, spaces between words, the gap after an alarm's time)
//   。  sentence end (。, ！, …)
//   ？  sentence end spoken as a question
// Runs of pauses are collapsed to one, and none starts or ends the reading except a final 。 or ？.
// A text with nothing to say (empty, or only punctuation such as "、") reads as an empty string.
//
// The dictionary is found at run time where Debian installs it; open() returns a message naming the
// missing package when it is not there.
class Reader
{
public:
    static std::variant<std::unique_ptr<Reader>, QString> open(); // QString = error message

    // A given dictionary, for measuring one against the other; open() picks the better one.
    enum class Dictionary
    {
        NaistJdic,
        Ipadic
    };
    static std::variant<std::unique_ptr<Reader>, QString> open(Dictionary which);
    // The same dictionary from another directory (a copy, a test fixture).
    static std::variant<std::unique_ptr<Reader>, QString> open(Dictionary which, const QString& directory);
    ~Reader();

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QString read(const QString& normalisedText) const; // katakana pronunciation, pauses kept as 、 or 。
    QString reading(const QString& text) const { return read(normalise(text)); }

    // The words behind read(): readingOf(analyse(t)) == read(t). What the label maker works from.
    // The normaliser's counter marks (see normalise()) choose the counter word where two read alike.
    Analysis analyse(const QString& normalisedText) const;

    // Which dictionary was loaded (its directory), for diagnostics.
    QString dictionaryPath() const;

private:
    explicit Reader(std::unique_ptr<ReaderImpl> impl);
    std::unique_ptr<ReaderImpl> m_impl;
};

} // namespace kanetoki::speech
