// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProsodyModel.h"

#include <QFile>
#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kanetoki::speech {
namespace {

// Turns a count into a feature value with an open top, so that large counts share one weight: with
// cap 6, 5 gives "5" while 6 and 9 both give "6+". The caps are part of the hashed feature text,
// so a model has to be trained again after one is changed.
QString bucket(int v, int cap)
{
    return v >= cap ? QString::number(cap) + u'+' : QString::number(v);
}

// The word at `i` as the features name it; beyond the analysis or at a pause, a mark of that.
struct View
{
    // Strings throughout, since they go straight into the text of the features. At an edge all
    // nine hold the same mark, so a feature can be joined together without asking whether the word
    // exists.
    QString pos0, pos01, posAll, form, surface, accentKind, moras, rule, flag;
};

// Accepts an index on either side of the analysis, which lets callers ask for `previous - 1` or
// `at + 1` unchecked. Out of range gives "$" in every field, a pause "、"; the two stay apart
// because a breath and the edge of the text may be phrased differently.
View viewOf(const Analysis& analysis, qsizetype i)
{
    View v;
    if (i < 0 || i >= analysis.size() || analysis[i].isPause()) {
        const QString edge = i < 0 || i >= analysis.size() ? QStringLiteral("$") : QStringLiteral("、");
        v.pos0 = v.pos01 = v.posAll = v.form = v.surface = v.accentKind = v.moras = v.rule = v.flag = edge;
        return v;
    }
    const Word& w = analysis[i];
    // An empty part of speech gets a name of its own here, so pos0 is not left blank; the later
    // value(1) gives an empty string where the list is short, and pos01 then ends in a bare comma.
    v.pos0 = w.pos.isEmpty() ? QStringLiteral("未知") : w.pos.value(0);
    v.pos01 = v.pos0 + u',' + w.pos.value(1);
    v.posAll = w.pos.join(u',');
    v.form = w.conjugationType.section(u'・', 0, 0) + u'/' + w.conjugationForm;
    v.surface = w.surface;
    // The order of the tests matters: accent 1 is caught before the comparison with the length, so
    // a one-mora word with accent 1 is "1" and not "end". A negative accent is kept apart from the
    // flat 0, and "end" needs a known length: accent 3 of 3 morae is "end", accent 2 of 3 is
    // "mid".
    if (w.accent < 0)
        v.accentKind = QStringLiteral("?");
    else if (w.accent == 0)
        v.accentKind = QStringLiteral("0");
    else if (w.accent == 1)
        v.accentKind = QStringLiteral("1");
    else if (w.moras > 0 && w.accent >= w.moras)
        v.accentKind = QStringLiteral("end");
    else
        v.accentKind = QStringLiteral("mid");
    // Where the analysis gives no morae, the number of characters in the pronunciation stands in
    // for them; it is only an estimate, as a small kana counts as a character too.
    v.moras = bucket(w.moras > 0 ? w.moras : int(w.pronunciation.size()), 6);
    v.rule = w.chainRule.section(u'/', 0, 0);
    v.flag = QString::number(w.chainFlag);
    return v;
}

// The surface of a word frequent enough to be worth its own weight; other words are named by
// their part of speech alone (the regulariser leaves rare ones near zero anyway, and the model
// stays small).
bool isContentWord(const View& v)
{
    // The marks "$" and "、" match none of these, so an edge or a pause does not count as a content
    // word.
    return v.pos0 == QStringLiteral("名詞") || v.pos0 == QStringLiteral("動詞") || v.pos0 == QStringLiteral("形容詞")
        || v.pos0 == QStringLiteral("副詞");
}

// Goes through an integer and memcpy because the bytes may lie at any alignment and in the other
// byte order; casting the pointer to float would be undefined.
float readFloat(const char* p)
{
    const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

// Reads the part of speech by position with value(), which gives an empty string beyond the end,
// so words with a short or empty list simply fail the tests.
bool isNumberPart(const Word& word)
{
    if (word.pos.value(1) == QStringLiteral("数") || word.pos.value(2) == QStringLiteral("助数詞"))
        return true;
    // Dates and counts the dictionary has whole (五月, 五日, 一人), not words that merely begin with
    // a numeral (一般, 一緒).
    static const QString numerals = QStringLiteral("一二三四五六七八九十百千万〇０１２３４５６７８９0123456789");
    // The reader's own words for counted numbers keep the kana the normaliser wrote (ニジュー+ヨッカ).
    if (word.pos.value(1) != QStringLiteral("副詞可能"))
        return false;
    // Reached only by words marked 副詞可能. 五月 passes through its first character; a word written
    // just as it is pronounced passes through the first test, whatever it begins with.
    return word.surface == word.pronunciation || (!word.surface.isEmpty() && numerals.contains(word.surface.front()));
}

// Either side is enough, so the junction between a number and the word after it is also left to
// the rules. Both indices must lie inside the analysis; they are not checked here.
bool numbersDecide(const Analysis& analysis, qsizetype at, qsizetype previous)
{
    return isNumberPart(analysis[at]) || isNumberPart(analysis[previous]);
}

// One number among the words hands the whole phrase to the rules; an empty phrase gives false.
bool numbersDecide(const Analysis& analysis, const QList<PhraseWord>& words)
{
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const PhraseWord& w) { return isNumberPart(analysis[w.index]); });
}

// The result must stay the same bit for bit as the training script's, or lookups would miss their
// weights without any error.
std::uint32_t featureHash(const QString& feature)
{
    std::uint32_t h = 2166136261u;
    for (const char c : feature.toUtf8()) {
        // Through unsigned char, since plain char may be signed: a UTF-8 byte above 0x7F would
        // otherwise be widened with its upper bits set and give another hash. The multiplication
        // is meant to wrap at 32 bits.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// Describes one junction as strings of the form "name=values". The name, the order of the values
// and the separators are all hashed, so changing any of them cuts the feature off from its trained
// weight; the order of the list itself carries no meaning, since score() only adds. p2 and n are
// the neighbours in the analysis, so they may be pauses or edges.
QStringList junctionFeatures(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras)
{
    const View p2 = viewOf(analysis, previous - 1);
    const View p = viewOf(analysis, previous);
    const View w = viewOf(analysis, at);
    const View n = viewOf(analysis, at + 1);
    const QString r = ruled ? QStringLiteral("1") : QStringLiteral("0");
    // Words to the next pause or the end: a short tail leans on what comes before it.
    int tail = 0;
    // Counts the word at `at` itself: the last word before a pause gives 1.
    for (qsizetype i = at; i < analysis.size() && !analysis[i].isPause(); ++i)
        ++tail;
    QStringList f;
    f.reserve(48);
    // The rules' answer is itself a feature, alone and combined with others, so the model can
    // learn where to trust the rules and where to go against them.
    f << QStringLiteral("r=") + r;
    f << QStringLiteral("p0|w0=") + p.pos0 + u'|' + w.pos0;
    f << QStringLiteral("p1|w1=") + p.pos01 + u'|' + w.pos01;
    f << QStringLiteral("r|p1|w1=") + r + u'|' + p.pos01 + u'|' + w.pos01;
    f << QStringLiteral("pA|wA=") + p.posAll + u'|' + w.posAll;
    f << QStringLiteral("p2|p1|w1=") + p2.pos01 + u'|' + p.pos01 + u'|' + w.pos01;
    f << QStringLiteral("p1|w1|n1=") + p.pos01 + u'|' + w.pos01 + u'|' + n.pos01;
    f << QStringLiteral("w1|n1=") + w.pos01 + u'|' + n.pos01;
    f << QStringLiteral("pf|w1=") + p.form + u'|' + w.pos01;
    f << QStringLiteral("pf|ws=") + p.form + u'|' + w.surface;
    f << QStringLiteral("ps=") + p.surface;
    f << QStringLiteral("ws=") + w.surface;
    f << QStringLiteral("ns=") + n.surface;
    f << QStringLiteral("ps|ws=") + p.surface + u'|' + w.surface;
    f << QStringLiteral("ps|w1=") + p.surface + u'|' + w.pos01;
    f << QStringLiteral("p1|ws=") + p.pos01 + u'|' + w.surface;
    f << QStringLiteral("ws|n1=") + w.surface + u'|' + n.pos01;
    f << QStringLiteral("ws|ns=") + w.surface + u'|' + n.surface;
    f << QStringLiteral("p2s|ps|ws=") + p2.surface + u'|' + p.surface + u'|' + w.surface;
    f << QStringLiteral("wr=") + w.rule;
    f << QStringLiteral("wf=") + w.flag;
    f << QStringLiteral("r|wf=") + r + u'|' + w.flag;
    f << QStringLiteral("pr|wr=") + p.rule + u'|' + w.rule;
    f << QStringLiteral("wk|w1=") + w.accentKind + u'|' + w.pos01;
    f << QStringLiteral("pk|p1=") + p.accentKind + u'|' + p.pos01;
    f << QStringLiteral("pm|wm=") + p.moras + u'|' + w.moras;
    f << QStringLiteral("wm|w1=") + w.moras + u'|' + w.pos01;
    // The length of the phrase so far is capped differently in the two features: a phrase of 11
    // morae is "10+" beside the part of speech but still "11" beside the rules' answer.
    f << QStringLiteral("ph|w1=") + bucket(phraseMoras, 10) + u'|' + w.pos01;
    f << QStringLiteral("ph|r=") + bucket(phraseMoras, 12) + u'|' + r;
    f << QStringLiteral("tail|w1=") + bucket(tail, 5) + u'|' + w.pos01;
    if (isContentWord(p) && isContentWord(w))
        f << QStringLiteral("pm|wm|p1|w1=") + p.moras + u'|' + w.moras + u'|' + p.pos01 + u'|' + w.pos01;
    return f;
}

// Lists each place the nucleus could take, once, with the features that describe it. Example:
// words of 3 and 2 morae with accents 1 and 0 and ruled 4 give the candidates 4, 0, 1, 3, 2 in
// that order. An empty phrase gives no candidates, and one without morae only the flat one.
QList<AccentCandidate> accentCandidates(const Analysis& analysis, const QList<PhraseWord>& words, int ruled)
{
    QList<AccentCandidate> out;
    if (words.isEmpty())
        return out;
    int moras = 0;
    for (const PhraseWord& pw : words)
        moras += pw.moras;
    // Where the nucleus may fall: the rules' choice, flat, each word's own nucleus where it stands
    // in the phrase, and the end of each word (a word that leans on the next drops after itself).
    QList<int> places = {ruled, 0};
    int start = 0;
    for (const PhraseWord& pw : words) {
        const Word& w = analysis[pw.index];
        // An accent beyond the word's morae in this phrase is passed over, as it would point into
        // the next word. `start` is the number of morae before the word, so accent 2 in a word
        // after 3 morae stands at 5.
        if (w.accent > 0 && w.accent <= pw.moras)
            places << start + w.accent;
        places << start + pw.moras;
        if (pw.moras >= 2)
            places << start + 1;
        start += pw.moras;
    }
    places << 1 << 2;
    for (int a = 3; a < moras; ++a)
        places << a; // what the speaker says is then always among the candidates
    QList<int> seen;
    // Features for the phrase as a whole are gathered once, before the loop over the candidates,
    // because they are the same for each of them.
    const View first = viewOf(analysis, words.front().index);
    const View last = viewOf(analysis, words.back().index);
    const QString count = bucket(int(words.size()), 4);
    // The phrase as written, the surfaces of its content words, and the words after its first.
    QString surfaces, heads, tailWords, posSeq, rules, kinds;
    // With no content word in the phrase both stay 0, so the first word serves as the head in the
    // features further down.
    int lastContentStart = 0, runningStart = 0;
    const View before = viewOf(analysis, words.front().index - 1);
    const View after = viewOf(analysis, words.back().index + 1);
    qsizetype lastContent = 0;
    for (qsizetype k = 0; k < words.size(); ++k) {
        const View v = viewOf(analysis, words[k].index);
        posSeq += v.pos01 + u' ';
        if (isContentWord(v)) {
            lastContent = k;
            lastContentStart = runningStart;
        }
        runningStart += words[k].moras;
        rules += v.rule + u' ';
        kinds += v.accentKind + u' ';
        surfaces += v.surface + u' ';
        // Words without content appear by part of speech only, so phrases that differ just in
        // their particles' surfaces can share these weights.
        heads += (isContentWord(v) ? v.surface : v.pos01) + u' ';
        if (k > 0)
            tailWords += v.surface + u' ';
    }
    // The rules' choice comes first in `places`, and accent() replaces its best only for a higher
    // score, so a tie stays with the rules.
    for (int a : places) {
        a = std::clamp(a, 0, moras);
        if (a == moras)
            a = 0; // a nucleus on the last mora sounds flat inside a phrase; the labels show both alike
        // Compared after clamping and after the last mora has become 0; otherwise the flat
        // candidate could come out several times.
        if (seen.contains(a))
            continue;
        seen << a;
        AccentCandidate c;
        c.accent = a;
        // Which word the nucleus falls in, and where in it.
        QString in = QStringLiteral("flat");
        QString inWord;
        QString where;
        QString fromHead = QStringLiteral("flat"); // where it falls against the last content word
        int offset = 0;
        // Three values: -2 for a flat candidate, 1 when the nucleus falls on the word's own accent
        // from the dictionary, 0 when it falls elsewhere in the word.
        int wordAccent = -2;
        if (a > 0) {
            int s = 0;
            for (qsizetype k = 0; k < words.size(); ++k) {
                // Nuclei count from 1, so a word after s morae covers s + 1 to s + its morae. With
                // words of 3 and 2 morae, a = 3 is the "end" of the first word, and a = 4 the
                // "first" mora of the second with offset 1. In a one-mora word "end" wins over
                // "first".
                if (a <= s + words[k].moras) {
                    const View v = viewOf(analysis, words[k].index);
                    in = QString::number(std::min<qsizetype>(k, 3)) + u'/' + v.pos01;
                    inWord = v.surface;
                    where = a == s + words[k].moras ? QStringLiteral("end")
                                                    : (a == s + 1 ? QStringLiteral("first") : QStringLiteral("mid"));
                    wordAccent = analysis[words[k].index].accent == a - s ? 1 : 0;
                    offset = a - s;
                    fromHead = QString::number(std::clamp(int(k - lastContent), -2, 2)) + u'|' + v.moras + u'|'
                        + QString::number(std::min(offset, 4)) + u'|' + where;
                    break;
                }
                s += words[k].moras;
            }
        }
        QString inPos, inAccent, follows, followsPos;
        if (a > 0) {
            int s = 0;
            for (qsizetype k = 0; k < words.size(); ++k) {
                if (a <= s + words[k].moras) {
                    const Word& w = analysis[words[k].index];
                    inPos = viewOf(analysis, words[k].index).posAll;
                    inAccent = QString::number(w.accent) + u'/' + QString::number(words[k].moras);
                    // Past the last word of the phrase, what follows is the word after the phrase
                    // in the analysis, or the mark of a pause or edge.
                    const View next = k + 1 < words.size() ? viewOf(analysis, words[k + 1].index) : after;
                    follows = next.surface;
                    followsPos = next.posAll + u'|' + next.accentKind + u'|' + next.moras;
                    break;
                }
                s += words[k].moras;
            }
        }
        // The second test matters when the rules put the nucleus on the last mora: with ruled 5 in
        // a phrase of 5 morae, that place was turned into 0 above, so the flat candidate has to
        // count as the rules' choice.
        const QString isRuled = a == std::clamp(ruled, 0, moras) || (ruled >= moras && a == 0) ? QStringLiteral("1")
                                                                                               : QStringLiteral("0");
        c.features << QStringLiteral("ruled=") + isRuled;
        c.features << QStringLiteral("ruled|n=") + isRuled + u'|' + count;
        c.features << QStringLiteral("in=") + in;
        c.features << QStringLiteral("in|where=") + in + u'|' + where;
        c.features << QStringLiteral("own=") + QString::number(wordAccent);
        c.features << QStringLiteral("own|in=") + QString::number(wordAccent) + u'|' + in;
        c.features << QStringLiteral("ruled|in=") + isRuled + u'|' + in + u'|' + where;
        c.features << QStringLiteral("inw|where=") + inWord + u'|' + where;
        c.features << QStringLiteral("first|in=") + first.pos01 + u'|' + first.accentKind + u'|' + in + u'|' + where;
        c.features << QStringLiteral("fs|at=") + first.surface + u'|' + QString::number(std::min(a, 6));
        c.features << QStringLiteral("last|in=") + last.pos01 + u'|' + last.surface + u'|' + in + u'|' + where;
        c.features << QStringLiteral("at|m=") + QString::number(std::min(a, 8)) + u'|' + bucket(moras, 10);
        c.features << QStringLiteral("inw|off=") + inWord + u'|' + QString::number(offset);
        // The full surfaces with the uncapped place, so a phrase seen in training can carry
        // weights for exactly its own nucleus; the broader features cover phrases not seen there.
        c.features << QStringLiteral("words|at=") + surfaces + u'|' + QString::number(a);
        c.features << QStringLiteral("heads|at=") + heads + u'|' + QString::number(a);
        c.features << QStringLiteral("tail|in=") + tailWords + u'|' + in + u'|' + where;
        const QString kind = isRuled + u'|' + in + u'|' + where + u'|' + QString::number(wordAccent);
        const Word& firstWord = analysis[words.front().index];
        c.features << QStringLiteral("fa|fm|at|m=") + QString::number(firstWord.accent) + u'|'
                + QString::number(words.front().moras) + u'|' + QString::number(std::min(a, 8)) + u'|'
                + bucket(moras, 10);
        c.features << QStringLiteral("vs ruled|in=")
                + QString::number(std::clamp(a - std::clamp(ruled, 0, moras), -3, 3)) + u'|' + in;
        c.features << QStringLiteral("head=") + fromHead;
        c.features << QStringLiteral("head|n|ruled=") + fromHead + u'|' + count + u'|' + isRuled;
        c.features << QStringLiteral("seq|kind=") + posSeq + u'|' + kind;
        c.features << QStringLiteral("rules|kind=") + rules + u'|' + kind;
        c.features << QStringLiteral("ruled|own|n=") + isRuled + u'|' + QString::number(wordAccent) + u'|' + count;
        // The dictionary's accents of the phrase's words and the rules' nucleus as values, each
        // with where this candidate stands; what follows and precedes the phrase.
        const QString at = QString::number(std::min(a, 8));
        // The number of morae after the nucleus, capped at 6: in a phrase of 5 morae, a = 4 gives
        // 1. It does not reach 0, because a nucleus on the last mora has already become flat.
        const QString fromEnd = a == 0 ? QStringLiteral("flat") : QString::number(std::min(moras - a, 6));
        c.features << QStringLiteral("kinds|at=") + kinds + u'|' + at;
        c.features << QStringLiteral("kinds|rules|kind=") + kinds + rules + u'|' + kind;
        c.features << QStringLiteral("ruledAt|at|m=") + QString::number(std::min(ruled, 9)) + u'|' + at + u'|'
                + bucket(moras, 10);
        c.features << QStringLiteral("end|last=") + fromEnd + u'|' + last.pos01 + u'|' + last.surface;
        c.features << QStringLiteral("next|kind=") + after.surface + u'|' + after.pos01 + u'|' + kind;
        c.features << QStringLiteral("prev|kind=") + before.pos01 + u'|' + kind;
        c.features << QStringLiteral("fs|ls|at=") + first.surface + u'|' + last.surface + u'|' + at;
        c.features << QStringLiteral("inA|off|acc=") + inPos + u'|' + QString::number(std::min(offset, 5)) + u'|'
                + inAccent;
        // A compound's fall follows its last element: its length and own accent, and the word
        // before it (the end of a short suffix's predecessor, a long element's own nucleus).
        const View head = viewOf(analysis, words[lastContent].index);
        // When the head is the first word of the phrase, its predecessor lies outside, and may be
        // a pause or the edge.
        const View beforeHead = lastContent > 0 ? viewOf(analysis, words[lastContent - 1].index) : before;
        const int headAccent = analysis[words[lastContent].index].accent;
        // Counts from the start of the last content word: if that word begins after 3 morae, a = 4
        // gives 1, its first mora, while a = 3 gives 0, the end of the word before it. Negative
        // values lie further back.
        const QString rel = a == 0 ? QStringLiteral("flat") : QString::number(std::clamp(a - lastContentStart, -3, 6));
        // 0 means the nucleus stands on the head's own accent. For a head that begins after 3
        // morae with accent 2, a = 5 gives 0 and a = 4 gives -1. "-" covers a flat candidate as
        // well as a head that is flat or has no known accent.
        const QString relOwn = a == 0 || headAccent <= 0
            ? QStringLiteral("-")
            : QString::number(std::clamp(a - lastContentStart - headAccent, -3, 3));
        c.features << QStringLiteral("H rel|m|k|b=") + rel + u'|' + head.moras + u'|' + head.accentKind + u'|'
                + beforeHead.pos01;
        c.features << QStringLiteral("H relOwn|m|k=") + relOwn + u'|' + head.moras + u'|' + head.accentKind;
        c.features << QStringLiteral("H rel|hs=") + rel + u'|' + head.surface + u'|' + beforeHead.pos0;
        c.features << QStringLiteral("H rel|hA|bA=") + rel + u'|' + head.posAll + u'|' + beforeHead.posAll;
        c.features << QStringLiteral("H rel|m|bm|bk=") + rel + u'|' + head.moras + u'|' + beforeHead.moras + u'|'
                + beforeHead.accentKind;
        // A verb's or adjective's fall against its own end, by its form and accent.
        const QString relFirst
            = a == 0 ? QStringLiteral("flat") : QString::number(std::clamp(a - words.front().moras, -4, 4));
        c.features << QStringLiteral("F rel|form|k|m=") + relFirst + u'|' + first.pos0 + u'|' + first.form + u'|'
                + first.accentKind + u'|' + first.moras;
        c.features << QStringLiteral("F rel|form|tail=") + relFirst + u'|' + first.form + u'|' + tailWords;
        c.features << QStringLiteral("inw|follow|where=") + inWord + u'|' + follows + u'|' + where;
        c.features << QStringLiteral("follow|in|where=") + follows + u'|' + in + u'|' + where;
        c.features << QStringLiteral("followA|in|where=") + followsPos + u'|' + in + u'|' + where;
        out << c;
    }
    return out;
}

// Sums the bias and the weight of each feature found. A feature unknown to the model adds nothing,
// one listed twice counts twice, and two that hash alike share a weight. With no weights the
// result is the bias alone.
double ProsodyModel::Linear::score(const QStringList& features) const
{
    double sum = bias;
    for (const QString& f : features) {
        const std::uint32_t h = featureHash(f);
        std::uint32_t lo = 0;
        std::uint32_t hi = count;
        // Finds the first stored hash not below h. This relies on the ascending order fromData()
        // has checked; if h is above them all, lo ends at `count`, so the test after the loop must
        // look at lo before it reads.
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (qFromLittleEndian<std::uint32_t>(hashes + 4 * std::size_t(mid)) < h)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < count && qFromLittleEndian<std::uint32_t>(hashes + 4 * std::size_t(lo)) == h)
            sum += double(qFromLittleEndian<std::int16_t>(weights + 2 * std::size_t(lo))) * scale;
    }
    return sum;
}

// The file: "KTPM", version 3, then for the junctions, the accents and the readings each a bias (f32),
// a scale (f32), a count (u32), that many feature hashes (u32) in ascending order and as many weights
// (i16, each times the scale), in the same order; last the FNV-1a of all bytes before it (u32).
// Little-endian throughout. scripts/train-prosody writes it. The hashes lie together, so a lookup's
// search reads only them, and a weight in 16 bits keeps a file of 145 000 weights under 900 kB.
std::variant<std::unique_ptr<ProsodyModel>, QString> ProsodyModel::fromData(const QByteArray& data)
{
    const char* p = data.constData();
    const qsizetype size = data.size();
    // 12 bytes are the magic, the version and the checksum; fewer would put the reads below
    // outside the data.
    if (size < 12 || std::memcmp(p, "KTPM", 4) != 0)
        return QStringLiteral("not a prosody model (no KTPM header)");
    if (qFromLittleEndian<std::uint32_t>(p + 4) != 3)
        return QStringLiteral("prosody model of an unknown version %1").arg(qFromLittleEndian<std::uint32_t>(p + 4));
    std::uint32_t h = 2166136261u;
    // Stops before the last four bytes, which hold the checksum itself.
    for (qsizetype i = 0; i + 4 < size; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    if (qFromLittleEndian<std::uint32_t>(p + size - 4) != h)
        return QStringLiteral("prosody model damaged (checksum mismatch)");
    std::unique_ptr<ProsodyModel> model(new ProsodyModel);
    // The data is stored in the model first and the pointers are then taken from that copy, since
    // the three parts point into m_data for as long as the model lives. QByteArray shares its
    // bytes, so nothing is copied here; with raw data it doesn't own them either, and they must
    // outlive the model.
    model->m_data = data;
    p = model->m_data.constData();
    // Past the magic and the version. From here `at` moves over each part; the smallest layout,
    // three empty parts, ends at 8 + 3 × 12 = 44 and makes 48 bytes with the checksum.
    qsizetype at = 8;
    for (Linear* linear : {&model->m_join, &model->m_accent, &model->m_reading}) {
        if (at + 12 > size - 4)
            return QStringLiteral("prosody model cut short");
        linear->bias = readFloat(p + at);
        linear->scale = readFloat(p + at + 4);
        const std::uint32_t count = qFromLittleEndian<std::uint32_t>(p + at + 8);
        at += 12;
        // Six bytes for each weight, four of hash and two of value. Dividing the room that is
        // left, rather than multiplying the count, keeps a huge count from overflowing. In a file
        // of 108 bytes the first part begins its hashes at 20, which leaves room for (104 - 20) /
        // 6 = 14.
        if (qsizetype(count) > (size - 4 - at) / 6)
            return QStringLiteral("prosody model cut short");
        linear->hashes = p + at;
        linear->weights = p + at + 4 * qsizetype(count);
        linear->count = count;
        // Strictly ascending, so a repeated hash is refused too: the search in score() would find
        // only one of the two weights.
        for (std::uint32_t i = 1; i < count; ++i) {
            if (qFromLittleEndian<std::uint32_t>(linear->hashes + 4 * std::size_t(i))
                <= qFromLittleEndian<std::uint32_t>(linear->hashes + 4 * std::size_t(i - 1)))
                return QStringLiteral("prosody model damaged (weights out of order)");
        }
        at += 6 * qsizetype(count);
        // A NaN would fail every comparison: joins() would split at each junction it decides, and
        // accent() and choose() would keep their starting values. A scale of 0 is allowed.
        if (!std::isfinite(linear->bias) || !std::isfinite(linear->scale) || linear->scale < 0)
            return QStringLiteral("prosody model damaged (bias or scale)");
    }
    if (at != size - 4)
        return QStringLiteral("prosody model damaged (bytes after its weights)");
    // Only the junctions must have weights. Without accents accent() returns the rules' nucleus,
    // and without readings choose() returns the first entry.
    if (model->m_join.count == 0)
        return QStringLiteral("prosody model holds no weights");
    return model;
}

std::variant<std::unique_ptr<ProsodyModel>, QString> ProsodyModel::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    // The model shares the bytes read here, so the file may close on return.
    auto model = fromData(file.readAll());
    if (auto* error = std::get_if<QString>(&model))
        return QStringLiteral("%1: %2").arg(path, *error);
    return model;
}

namespace {

// The built-in model, read where the resource lies rather than copied.
std::variant<std::unique_ptr<ProsodyModel>, QString> builtIn()
{
    const QResource resource(QStringLiteral(":/speech/prosody.model"));
    if (!resource.isValid())
        return QStringLiteral("the built-in prosody model is missing");
    // Raw data refers to the resource's own memory, which has to stay registered while the model
    // is in use; a compressed resource is unpacked into bytes that the array owns.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
        : resource.uncompressedData();
    return ProsodyModel::fromData(data);
}

} // namespace

const ProsodyModel* ProsodyModel::shared()
{
    // A local static, so the first call loads the model and callers on other threads wait for it.
    // A failure is kept as well: later calls return null without trying again, and a change to the
    // environment variable after that has no effect.
    static const std::unique_ptr<ProsodyModel> model = []() -> std::unique_ptr<ProsodyModel> {
        const QString given = qEnvironmentVariable("KANETOKI_PROSODY_MODEL");
        if (given == QStringLiteral("none"))
            return nullptr; // the rules alone, for comparing
        // An unset variable and an empty one both mean the built-in model. A given file that fails
        // to load is not replaced by the built-in one.
        auto loaded = given.isEmpty() ? builtIn() : fromFile(given);
        if (auto* error = std::get_if<QString>(&loaded)) {
            std::fprintf(stderr, "kanetoki: %s; accent phrases follow the rules alone\n", qPrintable(*error));
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<ProsodyModel>>(loaded));
    }();
    return model.get();
}

// Returns the index of the entry with the highest score. A tie goes to the earlier entry because
// the comparison is strict, and an empty list gives 0, so the caller must have an entry before it
// uses the index.
int ProsodyModel::choose(const ReadingContext& context, const QList<QStringList>& entries) const
{
    if (m_reading.count == 0)
        return 0;
    int best = 0;
    double bestScore = -1e30;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const double s = m_reading.score(readingFeatures(context, entries, k));
        if (s > bestScore) {
            bestScore = s;
            best = int(k);
        }
    }
    return best;
}

bool ProsodyModel::joins(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras,
                         int) const
{
    if (numbersDecide(analysis, at, previous))
        return ruled;
    // In a logistic regression a score of 0 is a probability of one half, so the model splits only
    // when a new phrase is the likelier; an exact 0 joins.
    return m_join.score(junctionFeatures(analysis, at, previous, ruled, phraseMoras)) <= 0; // > 0: a new phrase
}

// Scores each candidate on its own and takes the highest. It starts from the rules' nucleus, which
// is therefore the answer for a phrase without words, where there are no candidates.
int ProsodyModel::accent(const Analysis& analysis, const QList<PhraseWord>& words, int ruled, int) const
{
    if (!hasAccents() || numbersDecide(analysis, words))
        return ruled;
    const QList<AccentCandidate> candidates = accentCandidates(analysis, words, ruled);
    int best = ruled;
    double bestScore = -1e30;
    for (const AccentCandidate& c : candidates) {
        const double s = m_accent.score(c.features);
        if (s > bestScore) {
            bestScore = s;
            best = c.accent;
        }
    }
    // The candidates list a nucleus on the last mora as 0, so the length is needed to recognise
    // it: with ruled 5 in 5 morae and 0 as the best, 5 is returned.
    int moras = 0;
    for (const PhraseWord& w : words)
        moras += w.moras;
    if (best == 0 && ruled >= moras)
        return ruled; // the same to hear, and the rules' nucleus on the last mora keeps it voiced
    return best;
}

// Here rather than beside the interface: the learnt model is the chooser the reader asks unless a
// thread set its own.
namespace {
// Each thread starts with null and sees only its own setting. The pointer doesn't own its chooser,
// which must live until it is replaced.
thread_local const ReadingChooser* t_chooser = nullptr;
} // namespace

// Can be null, when the thread has set none and shared() has no model, so the caller has to check.
const ReadingChooser* ReadingChooser::active()
{
    return t_chooser ? t_chooser : ProsodyModel::shared();
}

// Only what this thread has set, without falling back on the model, so a caller can keep the value
// and put it back through setForThisThread() later.
const ReadingChooser* ReadingChooser::forThisThread()
{
    return t_chooser;
}

// Null removes the thread's own chooser, and active() falls back to the learnt model.
void ReadingChooser::setForThisThread(const ReadingChooser* chooser)
{
    t_chooser = chooser;
}

// Gives the same answer as a model without reading weights: the first entry. The object is static
// and holds no state, so threads can share it and callers must not delete it.
const ReadingChooser* ReadingChooser::dictionaryFirst()
{
    class First : public ReadingChooser
    {
    public:
        int choose(const ReadingContext&, const QList<QStringList>&) const override { return 0; }
    };
    static const First first;
    return &first;
}

} // namespace kanetoki::speech
