// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadingChooser.h"

#include "SpeechTables.h"
#include "TextClasses.h"

#include <mecab.h>

#include <algorithm>
#include <cmath>
#include <iterator>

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
    p.remove(u':'); // the parts of a compound kept as one entry (イチバン:ウエ)
    if (p == QStringLiteral("*") || !std::all_of(p.cbegin(), p.cend(), text::isSpokenKatakana))
        return {};
    return p;
}

namespace {

// カ → ガ, ハ → バ and パ: the first kana of a word said voiced inside a compound (色黒 イログロ).
QString voicedForms(QChar plain)
{
    static const QString plainRow = QStringLiteral("カキクケコサシスセソタチツテトハヒフヘホ");
    static const QString voicedRow = QStringLiteral("ガギグゲゴザジズゼゾダヂヅデドバビブベボ");
    static const QString halfVoicedRow = QStringLiteral("パピプペポ");
    const qsizetype i = plainRow.indexOf(plain);
    if (i < 0)
        return {};
    return i >= 15 ? QString(voicedRow[i]) + halfVoicedRow[i - 15] : QString(voicedRow[i]);
}

int morae(const QString& pronunciation)
{
    static const QString small = QStringLiteral("ャュョァィゥェォヮ");
    int n = 0;
    for (QChar c : pronunciation)
        n += !small.contains(c);
    return n;
}

// Whether `reading` is `surface` said kanji by kanji in their Chinese readings (筋 キン, 学校 ガッコー,
// 出発 シュッパツ), as a compound of Chinese words is, rather than in a native reading (筋 スジ,
// 身体 カラダ).
bool saidInChinese(QStringView surface, QStringView reading, QChar before = QChar())
{
    if (surface.isEmpty())
        return reading.isEmpty();
    const QChar c = surface.front() == u'々' ? before : surface.front();
    const bool inside = !before.isNull();
    const bool last = surface.size() == 1;
    const QStringList readings = tables::chineseReadings(c);
    for (const QString& r : readings) {
        QStringList forms = {r};
        if (inside) {
            for (QChar v : voicedForms(r.front()))
                forms << v + r.mid(1);
        }
        if (!last && r.size() > 1 && QStringView(u"ツチクキ").contains(r.back())) {
            for (qsizetype k = 0, n = forms.size(); k < n; ++k)
                forms << forms[k].chopped(1) + u'ッ';
        }
        for (const QString& form : forms) {
            if (reading.startsWith(form) && saidInChinese(surface.mid(1), reading.mid(form.size()), c))
                return true;
        }
    }
    return false;
}

bool allKanji(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return text::isKanji(c); });
}

// Likelihoods in a few steps: the learnt weights are for steps, not for a curve.
QString likelihoodStep(double p)
{
    static const double steps[] = {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.98};
    int i = 0;
    while (i < int(std::size(steps)) && p >= steps[i])
        ++i;
    return QString::number(i);
}

} // namespace

bool readInChinese(const QString& surface, const QString& reading)
{
    return allKanji(surface) && saidInChinese(surface, reading);
}

QStringList readingFeatures(const ReadingContext& c, const QList<QStringList>& entries, qsizetype k)
{
    const QStringList& entry = entries[k];
    const QString said = entryPronunciation(entry);
    const QString w = c.surface + u'=' + said;
    const QString first = k == 0 ? QStringLiteral("1") : QStringLiteral("0");
    QStringList f = {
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
    // What holds for words never seen in training: how likely MeCab finds the entry, whether it is
    // another entry's reading voiced as in a compound, and how long it is said for its characters
    // (a kanji read in one or two morae is mostly its Chinese reading, longer its native one),
    // beside kanji or not.
    if (k < c.likelihoods.size()) {
        const double p = c.likelihoods[k];
        double best = 0;
        for (qsizetype j = 0; j < c.likelihoods.size(); ++j) {
            if (j != k)
                best = std::max(best, c.likelihoods[j]);
        }
        const QString step = likelihoodStep(p);
        const QString ahead = p > best ? QStringLiteral("+") : QStringLiteral("-");
        f << QStringLiteral("p=") + step << QStringLiteral("p|first=") + step + u'|' + first
          << QStringLiteral("p|ahead=") + step + ahead << QStringLiteral("p|pos=") + step + u'|' + posOf(entry)
          << QStringLiteral("margin=") + likelihoodStep(std::abs(p - best)) + ahead;
    }
    bool voiced = false;
    for (qsizetype j = 0; j < entries.size() && !said.isEmpty(); ++j) {
        const QString other = entryPronunciation(entries[j]);
        if (j != k && other.size() == said.size() && other.mid(1) == said.mid(1)
            && voicedForms(other[0]).contains(said[0]))
            voiced = true;
    }
    const QString pk = allKanji(c.previousSurface) ? QStringLiteral("K") : QStringLiteral("-");
    const QString nk = allKanji(c.nextSurface) ? QStringLiteral("K") : QStringLiteral("-");
    if (allKanji(c.surface) && !said.isEmpty()) {
        // Chinese or native, beside kanji or not: a one-kanji word right after a kanji word is
        // mostly the end of a compound said in Chinese (骨格筋 キン).
        const QString chinese = saidInChinese(c.surface, said) ? QStringLiteral("C") : QStringLiteral("N");
        bool otherChinese = false;
        for (qsizetype j = 0; j < entries.size(); ++j) {
            if (j != k && saidInChinese(c.surface, entryPronunciation(entries[j])))
                otherChinese = true;
        }
        const QString pair = chinese + (otherChinese ? QStringLiteral("C") : QStringLiteral("N"));
        const QString size = QString::number(std::min<qsizetype>(c.surface.size(), 3));
        f << QStringLiteral("zh=") + pair << QStringLiteral("zh|pk|nk=") + pair + pk + nk
          << QStringLiteral("zh|size|pk|nk=") + pair + size + pk + nk
          << QStringLiteral("zh|pos|pk|nk=") + pair + posOf(entry) + pk + nk
          << QStringLiteral("zh|pp|np=") + pair + c.previousPos + u'|' + c.nextPos
          << QStringLiteral("zh|ps=") + pair + c.previousSurface << QStringLiteral("zh|ns=") + pair + c.nextSurface;
    }
    const QString v = voiced ? QStringLiteral("1") : QStringLiteral("0");
    f << QStringLiteral("voiced|pp=") + v + u'|' + c.previousPos << QStringLiteral("voiced|pk=") + v + pk
      << QStringLiteral("voiced|pk|s=") + v + pk + u'|' + c.surface;
    if (allKanji(c.surface)) {
        const int perChar = std::min(3, (morae(said) + int(c.surface.size()) - 1) / int(c.surface.size()));
        const QString shape
            = QString::number(c.surface.size() > 2 ? 3 : c.surface.size()) + u'/' + QString::number(perChar);
        f << QStringLiteral("shape|pk|nk=") + shape + pk + nk
          << QStringLiteral("shape|pos|pk|nk=") + shape + posOf(entry) + pk + nk
          << QStringLiteral("shape|pp|np=") + shape + c.previousPos + u'|' + c.nextPos;
    }
    return f;
}

namespace {

// The dictionary's other words at `node`'s place and of its length: the nodes that begin where it
// does, its leading spaces included.
QList<const mecab_node_t*> otherEntries(const MeCab::Lattice& lattice, const mecab_node_t* node)
{
    QList<const mecab_node_t*> out;
    const size_t at = size_t(node->surface - lattice.sentence()) - (node->rlength - node->length);
    for (const mecab_node_t* n = lattice.begin_nodes(at); n; n = n->bnext) {
        if (n != node && n->length == node->length && n->stat == MECAB_NOR_NODE)
            out << n;
    }
    return out;
}

} // namespace

QStringList chosenEntry(const MeCab::Lattice& lattice, const mecab_node_t* node, const Analysis& before,
                        const QString& wanted)
{
    const QStringList own = QString::fromUtf8(node->feature).split(u',');
    if (!wanted.isEmpty()) {
        // Our table's reading: with the entry that says it, else with MeCab's own word.
        if (node->stat == MECAB_NOR_NODE && entryPronunciation(own) != wanted) {
            for (const mecab_node_t* n : otherEntries(lattice, node)) {
                QStringList entry = QString::fromUtf8(n->feature).split(u',');
                if (entryPronunciation(entry) == wanted)
                    return entry;
            }
        }
        return own;
    }
    const ReadingChooser* chooser = ReadingChooser::active();
    if (!chooser || chooser == ReadingChooser::dictionaryFirst() || node->stat != MECAB_NOR_NODE
        || own.value(1) == QStringLiteral("数") || own.value(2) == QStringLiteral("助数詞"))
        return own;
    const QString surface = QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
    if (std::all_of(surface.cbegin(), surface.cend(), text::isSpokenKatakana))
        return own; // katakana is said as written
    QList<QStringList> entries = {own};
    QList<double> likelihoods = {node->prob};
    QStringList said = {entryPronunciation(own)};
    if (said.front().isEmpty())
        return own;
    for (const mecab_node_t* n : otherEntries(lattice, node)) {
        const QStringList entry = QString::fromUtf8(n->feature).split(u',');
        const QString p = entryPronunciation(entry);
        if (p.isEmpty())
            continue;
        if (const qsizetype same = said.indexOf(p); same >= 0) {
            likelihoods[same] += n->prob; // one reading, however many entries say it
            continue;
        }
        entries << entry;
        likelihoods << n->prob;
        said << p;
    }
    if (entries.size() < 2)
        return own;
    ReadingContext context;
    context.surface = surface;
    if (lattice.has_request_type(MECAB_MARGINAL_PROB))
        context.likelihoods = likelihoods;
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
