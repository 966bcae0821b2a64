// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadingChooser.h"

#include "TextClasses.h"

#include <mecab.h>

#include <algorithm>

namespace kanetoki::speech {
namespace {

QString posOf(const QStringList& entry)
{
    return entry.value(0) + u',' + entry.value(1);
}

} // namespace

QString entryPronunciation(const QStringList& entry)
{
    QString p = entry.value(8);
    if (p.isEmpty() || p == QStringLiteral("*"))
        p = entry.value(7);
    p.remove(u'’');
    if (p == QStringLiteral("*") || !std::all_of(p.cbegin(), p.cend(), text::isSpokenKatakana))
        return {};
    return p;
}

QStringList readingFeatures(const ReadingContext& c, const QStringList& entry, bool dictionarysChoice)
{
    const QString said = entryPronunciation(entry);
    const QString w = c.surface + u'=' + said;
    const QString first = dictionarysChoice ? QStringLiteral("1") : QStringLiteral("0");
    return {
        QStringLiteral("first=") + first,
        QStringLiteral("first|pos=") + first + u'|' + posOf(entry),
        QStringLiteral("w=") + w,
        QStringLiteral("w|pos=") + w + u'|' + posOf(entry),
        QStringLiteral("w|ns=") + w + u'|' + c.nextSurface,
        QStringLiteral("w|np=") + w + u'|' + c.nextPos,
        QStringLiteral("w|ps=") + w + u'|' + c.previousSurface,
        QStringLiteral("w|pp=") + w + u'|' + c.previousPos,
        QStringLiteral("w|pp|np=") + w + u'|' + c.previousPos + u'|' + c.nextPos,
        QStringLiteral("pos|np=") + posOf(entry) + u'|' + c.nextPos,
        QStringLiteral("pos|pp=") + posOf(entry) + u'|' + c.previousPos,
        QStringLiteral("form|ns=") + entry.value(5) + u'|' + c.nextSurface,
    };
}

QStringList chosenEntry(const MeCab::Lattice& lattice, const mecab_node_t* node, const Analysis& before)
{
    const QStringList own = QString::fromUtf8(node->feature).split(u',');
    const ReadingChooser* chooser = ReadingChooser::active();
    if (!chooser || node->stat != MECAB_NOR_NODE || own.value(1) == QStringLiteral("数")
        || own.value(2) == QStringLiteral("助数詞"))
        return own;
    const QString surface = QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
    if (std::all_of(surface.cbegin(), surface.cend(), text::isSpokenKatakana))
        return own; // katakana is said as written
    QList<QStringList> entries = {own};
    QStringList said = {entryPronunciation(own)};
    if (said.front().isEmpty())
        return own;
    // The nodes that begin where this one does, its leading spaces included.
    const size_t at = size_t(node->surface - lattice.sentence()) - (node->rlength - node->length);
    for (const mecab_node_t* n = lattice.begin_nodes(at); n; n = n->bnext) {
        if (n == node || n->length != node->length || n->stat != MECAB_NOR_NODE)
            continue;
        const QStringList entry = QString::fromUtf8(n->feature).split(u',');
        const QString p = entryPronunciation(entry);
        if (p.isEmpty() || said.contains(p))
            continue;
        entries << entry;
        said << p;
    }
    if (entries.size() < 2)
        return own;
    ReadingContext context;
    context.surface = surface;
    if (!before.isEmpty() && !before.back().isPause()) {
        context.previousSurface = before.back().surface;
        context.previousPos = before.back().pos.value(0) + u',' + before.back().pos.value(1);
    }
    if (node->next && node->next->stat != MECAB_EOS_NODE) {
        context.nextSurface = QString::fromUtf8(node->next->surface, static_cast<qsizetype>(node->next->length));
        context.nextPos = posOf(QString::fromUtf8(node->next->feature).split(u','));
    }
    const int k = chooser->choose(context, entries);
    return entries.value(k, own);
}

} // namespace kanetoki::speech
