// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelParts.h"

#include <QStringList>

namespace kanetoki::speech::labels {
namespace {

bool isVoiceless(const QString& consonant)
{
    static const QStringList voiceless
        = {QStringLiteral("k"),  QStringLiteral("ky"), QStringLiteral("s"),  QStringLiteral("sh"), QStringLiteral("t"),
           QStringLiteral("ch"), QStringLiteral("ts"), QStringLiteral("h"),  QStringLiteral("f"),  QStringLiteral("hy"),
           QStringLiteral("p"),  QStringLiteral("py"), QStringLiteral("ty"), QStringLiteral("kw")};
    return voiceless.contains(consonant);
}

} // namespace

// Close vowels (i, u) between voiceless consonants are whispered: シ(I)タ, デス(U)カ. Never twice in a
// row nor on the accent nucleus; not す before s (アクセス制御, 進む); before a pause or a voiced
// sound only where the dictionary marks it (です’). Inside a word the first of two candidates wins;
// where words meet, the later one (連絡+し+て: the し).
void devoice(QList<Group>& groups)
{
    for (Group& g : groups) {
        struct At
        {
            Mora* mora;
            bool nucleus;
            bool lastOfWord;
        };
        QList<At> morae;
        for (Phrase& p : g.phrases) {
            int index = 0;
            for (WordPart& w : p.words) {
                for (qsizetype k = 0; k < w.morae.size(); ++k)
                    morae.append({&w.morae[k], ++index == p.accent, k + 1 == w.morae.size()});
            }
        }
        const auto devoiced = [&](qsizetype i) { return i >= 0 && i < morae.size() && morae[i].mora->devoiced; };
        const auto candidate = [&](qsizetype i) {
            const Mora& m = *morae[i].mora;
            if ((m.vowel != QStringLiteral("i") && m.vowel != QStringLiteral("u")) || !isVoiceless(m.consonant)
                || morae[i].nucleus)
                return false;
            if (devoiced(i - 1) || devoiced(i + 1))
                return false;
            if (i + 1 == morae.size())
                return m.markedDevoiceable;
            const Mora& next = *morae[i + 1].mora;
            if (m.consonant == QStringLiteral("s") && m.vowel == QStringLiteral("u")
                && next.consonant == QStringLiteral("s"))
                return false;
            if (isVoiceless(next.consonant))
                return true;
            return m.markedDevoiceable && morae[i].lastOfWord && !next.consonant.isEmpty();
        };
        for (qsizetype i = 0; i < morae.size(); ++i) {
            if (!morae[i].lastOfWord)
                morae[i].mora->devoiced = candidate(i);
        }
        for (qsizetype i = morae.size() - 1; i >= 0; --i) {
            if (morae[i].lastOfWord)
                morae[i].mora->devoiced = candidate(i);
        }
    }
}

} // namespace kanetoki::speech::labels
