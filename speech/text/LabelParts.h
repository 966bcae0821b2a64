// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The label maker's own parts: a text's morae, words, accent phrases and breath groups, between
// the phrasing (Labels.cpp) and the whispered vowels (Devoicing.cpp).

#include "Analysis.h"

#include <QList>
#include <QString>

namespace kanetoki::speech::labels {

struct Mora
{
    QString consonant; // empty for a vowel alone, ン and ッ
    QString vowel; // a i u e o, or N / cl for ン / ッ
    bool devoiced = false;
    bool markedDevoiceable = false; // the dictionary put ’ after it
};

struct WordPart
{
    const Word* word = nullptr;
    QList<Mora> morae;
    QString pos, type, form;
};

struct Phrase
{
    QList<WordPart> words;
    int moras = 0;
    int accent = 0; // 0 = flat
    bool question = false;
};

struct Group
{
    QList<Phrase> phrases;
    int moras = 0;
};

// Marks the close vowels that are whispered.
void devoice(QList<Group>& groups);

} // namespace kanetoki::speech::labels
