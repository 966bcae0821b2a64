// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kanetoki::speech {

// One entry of the reader's analysis of a normalised text: a word with what naist-jdic says of it,
// or a pause. The pronunciation is the one the reading holds (what `kanetoki-say --reading` prints),
// so the labels made from an analysis always say what the reading says.
struct Word
{
    QString surface;
    // Part of speech and its three subdivisions (名詞,数,*,*), conjugation type and form (五段・カ行, 連用形).
    QStringList pos;
    QString conjugationType;
    QString conjugationForm;

    QString pronunciation; // katakana and ー as spoken; empty for a pause
    // The dictionary's pronunciation with its devoicing marks (デス’), when it says the same as
    // `pronunciation`; empty otherwise.
    QString marked;

    int accent = -1; // accent nucleus, counted in morae from the start; 0 = flat; -1 = not known
    int moras = 0; // the dictionary's mora count; 0 when not known
    QString chainRule; // how the word changes the accent of the phrase it joins: "C3", "名詞%F1/動詞%F2@0", "*"
    int chainFlag
        = -1; // 1: joins the phrase before it, 0: starts a phrase, -1: left to the rules (the dictionary has none)

    QChar pause; // 、 (short pause), 。 (sentence end) or ？ (question); null for a word

    bool isPause() const { return !pause.isNull(); }
};

using Analysis = QList<Word>;

// The reading an analysis stands for: its pronunciations, with the pause marks between them.
QString readingOf(const Analysis& analysis);

} // namespace kanetoki::speech
