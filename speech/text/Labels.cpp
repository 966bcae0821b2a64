// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Labels.h"

#include "LabelParts.h"
#include "ProsodyModel.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace kanetoki::speech {
namespace {

using labels::Group;
using labels::Mora;
using labels::Phrase;
using labels::WordPart;

// ---- morae and phonemes -------------------------------------------------------------------------

struct KanaMora
{
    // Compared with the start of the text still to be read; its length, one or two kana, is how
    // far the reader then moves on.
    const char16_t* kana;
    // Empty for a vowel alone, ン and ッ; such a mora gives one phone in the labels instead of two.
    const char* consonant;
    // Goes into the labels as the phone's name, so ン is N and ッ is cl; neither can be lengthened
    // by ー.
    const char* vowel;
};

// Two-kana morae come first so the longest match wins.
const KanaMora kMorae[] = {
    {u"ウォ", "w", "o"},  {u"ウィ", "w", "i"},  {u"ウェ", "w", "e"},  {u"イェ", "y", "e"},  {u"ヴァ", "v", "a"},
    {u"ヴィ", "v", "i"},  {u"ヴェ", "v", "e"},  {u"ヴォ", "v", "o"},  {u"ヴュ", "by", "u"}, {u"キャ", "ky", "a"},
    {u"キュ", "ky", "u"}, {u"キェ", "ky", "e"}, {u"キョ", "ky", "o"}, {u"ギャ", "gy", "a"}, {u"ギュ", "gy", "u"},
    {u"ギェ", "gy", "e"}, {u"ギョ", "gy", "o"}, {u"クァ", "kw", "a"}, {u"グァ", "gw", "a"}, {u"シャ", "sh", "a"},
    {u"シュ", "sh", "u"}, {u"シェ", "sh", "e"}, {u"ショ", "sh", "o"}, {u"スィ", "s", "i"},  {u"ジャ", "j", "a"},
    {u"ジュ", "j", "u"},  {u"ジェ", "j", "e"},  {u"ジョ", "j", "o"},  {u"ズィ", "z", "i"},  {u"チャ", "ch", "a"},
    {u"チュ", "ch", "u"}, {u"チェ", "ch", "e"}, {u"チョ", "ch", "o"}, {u"ツァ", "ts", "a"}, {u"ツィ", "ts", "i"},
    {u"ツェ", "ts", "e"}, {u"ツォ", "ts", "o"}, {u"ティ", "t", "i"},  {u"トゥ", "t", "u"},  {u"テュ", "ty", "u"},
    {u"ヂャ", "j", "a"},  {u"ヂュ", "j", "u"},  {u"ヂョ", "j", "o"},  {u"ディ", "d", "i"},  {u"ドゥ", "d", "u"},
    {u"デュ", "dy", "u"}, {u"ニャ", "ny", "a"}, {u"ニュ", "ny", "u"}, {u"ニェ", "ny", "e"}, {u"ニョ", "ny", "o"},
    {u"ヒャ", "hy", "a"}, {u"ヒュ", "hy", "u"}, {u"ヒェ", "hy", "e"}, {u"ヒョ", "hy", "o"}, {u"ファ", "f", "a"},
    {u"フィ", "f", "i"},  {u"フェ", "f", "e"},  {u"フォ", "f", "o"},  {u"フュ", "hy", "u"}, {u"ビャ", "by", "a"},
    {u"ビュ", "by", "u"}, {u"ビェ", "by", "e"}, {u"ビョ", "by", "o"}, {u"ピャ", "py", "a"}, {u"ピュ", "py", "u"},
    {u"ピェ", "py", "e"}, {u"ピョ", "py", "o"}, {u"ミャ", "my", "a"}, {u"ミュ", "my", "u"}, {u"ミェ", "my", "e"},
    {u"ミョ", "my", "o"}, {u"リャ", "ry", "a"}, {u"リュ", "ry", "u"}, {u"リェ", "ry", "e"}, {u"リョ", "ry", "o"},
    {u"ア", "", "a"},     {u"イ", "", "i"},     {u"ウ", "", "u"},     {u"エ", "", "e"},     {u"オ", "", "o"},
    {u"カ", "k", "a"},    {u"キ", "k", "i"},    {u"ク", "k", "u"},    {u"ケ", "k", "e"},    {u"コ", "k", "o"},
    {u"ガ", "g", "a"},    {u"ギ", "g", "i"},    {u"グ", "g", "u"},    {u"ゲ", "g", "e"},    {u"ゴ", "g", "o"},
    {u"サ", "s", "a"},    {u"シ", "sh", "i"},   {u"ス", "s", "u"},    {u"セ", "s", "e"},    {u"ソ", "s", "o"},
    {u"ザ", "z", "a"},    {u"ジ", "j", "i"},    {u"ズ", "z", "u"},    {u"ゼ", "z", "e"},    {u"ゾ", "z", "o"},
    {u"タ", "t", "a"},    {u"チ", "ch", "i"},   {u"ツ", "ts", "u"},   {u"テ", "t", "e"},    {u"ト", "t", "o"},
    {u"ダ", "d", "a"},    {u"ヂ", "j", "i"},    {u"ヅ", "z", "u"},    {u"デ", "d", "e"},    {u"ド", "d", "o"},
    {u"ナ", "n", "a"},    {u"ニ", "n", "i"},    {u"ヌ", "n", "u"},    {u"ネ", "n", "e"},    {u"ノ", "n", "o"},
    {u"ハ", "h", "a"},    {u"ヒ", "h", "i"},    {u"フ", "f", "u"},    {u"ヘ", "h", "e"},    {u"ホ", "h", "o"},
    {u"バ", "b", "a"},    {u"ビ", "b", "i"},    {u"ブ", "b", "u"},    {u"ベ", "b", "e"},    {u"ボ", "b", "o"},
    {u"パ", "p", "a"},    {u"ピ", "p", "i"},    {u"プ", "p", "u"},    {u"ペ", "p", "e"},    {u"ポ", "p", "o"},
    {u"マ", "m", "a"},    {u"ミ", "m", "i"},    {u"ム", "m", "u"},    {u"メ", "m", "e"},    {u"モ", "m", "o"},
    {u"ヤ", "y", "a"},    {u"ユ", "y", "u"},    {u"ヨ", "y", "o"},    {u"ラ", "r", "a"},    {u"リ", "r", "i"},
    {u"ル", "r", "u"},    {u"レ", "r", "e"},    {u"ロ", "r", "o"},    {u"ワ", "w", "a"},    {u"ヰ", "", "i"},
    {u"ヱ", "", "e"},     {u"ヲ", "", "o"},     {u"ン", "", "N"},     {u"ッ", "", "cl"},    {u"ヴ", "v", "u"},
    {u"ヵ", "k", "a"},    {u"ヶ", "k", "e"},    {u"ァ", "", "a"},     {u"ィ", "", "i"},     {u"ゥ", "", "u"},
    {u"ェ", "", "e"},     {u"ォ", "", "o"},     {u"ャ", "y", "a"},    {u"ュ", "y", "u"},    {u"ョ", "y", "o"},
    {u"ヮ", "w", "a"},
};

// Splits a pronunciation into morae; ’ marks the mora before it as one the dictionary would devoice,
// ー lengthens the vowel before it (the previous word's, when a word starts with it).
QList<Mora> moraeOf(QStringView text, const QString& previousVowel)
{
    QList<Mora> out;
    // Starts from the vowel the caller carries over, so that a word beginning with ー has something
    // to lengthen.
    QString lastVowel = previousVowel;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'’') {
            // A mark with no mora before it in this word is dropped; it does not reach back into
            // the previous word.
            if (!out.isEmpty())
                out.back().markedDevoiceable = true;
            ++i;
            continue;
        }
        if (c == u'ー') {
            // After ン, ッ or no vowel at all, ー adds nothing. Otherwise it is a mora of its own
            // without a consonant: コーヒー gives k-o, o, h-i, i, four morae. lastVowel stays as it
            // is, so a second ー lengthens the same vowel again.
            if (lastVowel == QStringLiteral("a") || lastVowel == QStringLiteral("i") || lastVowel == QStringLiteral("u")
                || lastVowel == QStringLiteral("e") || lastVowel == QStringLiteral("o"))
                out.append(Mora {QString(), lastVowel});
            ++i;
            continue;
        }
        bool found = false;
        for (const KanaMora& m : kMorae) {
            const QStringView kana(m.kana);
            // The first entry that fits is taken. For キャ that is ky-a, one mora; were キ listed
            // earlier, the word would come out as k-i and y-a, one mora too long, and the accents
            // counted in morae would shift.
            if (text.mid(i).startsWith(kana)) {
                out.append(Mora {QString::fromLatin1(m.consonant), QString::fromLatin1(m.vowel)});
                lastVowel = out.back().vowel;
                i += kana.size();
                found = true;
                break;
            }
        }
        if (!found)
            ++i; // not katakana: nothing to say for it
    }
    return out;
}

// ---- parts of speech as the voice's context codes -----------------------------------------------

QString posCode(const QStringList& pos)
{
    // Keyed by the first two levels of the part of speech joined with a comma, and looked up
    // before the coarser table below.
    static const QHash<QString, QString> byPos1 = {
        {QStringLiteral("名詞,サ変接続"), QStringLiteral("03")},
        {QStringLiteral("名詞,代名詞"), QStringLiteral("04")},
        {QStringLiteral("名詞,数"), QStringLiteral("05")},
        {QStringLiteral("名詞,接尾"), QStringLiteral("15")},
        {QStringLiteral("名詞,固有名詞"), QStringLiteral("18")},
        {QStringLiteral("名詞,形容動詞語幹"), QStringLiteral("19")},
        {QStringLiteral("名詞,非自立"), QStringLiteral("22")},
        {QStringLiteral("動詞,非自立"), QStringLiteral("17")},
        {QStringLiteral("動詞,接尾"), QStringLiteral("15")},
        {QStringLiteral("形容詞,接尾"), QStringLiteral("15")},
        {QStringLiteral("助詞,副助詞"), QStringLiteral("11")},
        {QStringLiteral("助詞,接続助詞"), QStringLiteral("12")},
        {QStringLiteral("助詞,格助詞"), QStringLiteral("13")},
        {QStringLiteral("助詞,終助詞"), QStringLiteral("14")},
        {QStringLiteral("助詞,係助詞"), QStringLiteral("24")},
    };
    // The fallback by the first level alone, for second levels that have no code of their own.
    static const QHash<QString, QString> byPos = {
        {QStringLiteral("形容詞"), QStringLiteral("01")}, {QStringLiteral("名詞"), QStringLiteral("02")},
        {QStringLiteral("副詞"), QStringLiteral("06")},   {QStringLiteral("連体詞"), QStringLiteral("07")},
        {QStringLiteral("接続詞"), QStringLiteral("08")}, {QStringLiteral("感動詞"), QStringLiteral("09")},
        {QStringLiteral("助動詞"), QStringLiteral("10")}, {QStringLiteral("接頭詞"), QStringLiteral("16")},
        {QStringLiteral("動詞"), QStringLiteral("20")},   {QStringLiteral("助詞"), QStringLiteral("23")},
    };
    if (pos.isEmpty())
        return QStringLiteral("02"); // a spelled word is a noun
    // value() gives an empty string for a missing level, so a one-level 名詞 makes the key "名詞,",
    // which is not in the table, and ends at 02 through the fallback. 助詞 with 格助詞 is found at once
    // as 13.
    const QString key = pos.value(0) + u',' + pos.value(1);
    if (const auto it = byPos1.constFind(key); it != byPos1.cend())
        return *it;
    return byPos.value(pos.value(0), QStringLiteral("xx"));
}

// The code of the first entry whose prefix begins the value, or xx when none does. Where two
// prefixes could both fit, the order of the list would decide.
QString codeByPrefix(const QString& value, const QList<std::pair<QString, QString>>& prefixes)
{
    for (const auto& [prefix, code] : prefixes) {
        if (value.startsWith(prefix))
            return code;
    }
    return QStringLiteral("xx");
}

// Dictionary types carry more detail after the class, so the start is enough: 五段・カ行イ音便 gives 1. A
// word that does not conjugate matches nothing and gets xx.
QString conjugationTypeCode(const QString& type)
{
    static const QList<std::pair<QString, QString>> prefixes = {
        {QStringLiteral("五段"), QStringLiteral("1")},   {QStringLiteral("四段"), QStringLiteral("1")},
        {QStringLiteral("ラ変"), QStringLiteral("1")},   {QStringLiteral("一段"), QStringLiteral("3")},
        {QStringLiteral("上二"), QStringLiteral("3")},   {QStringLiteral("下二"), QStringLiteral("3")},
        {QStringLiteral("サ変"), QStringLiteral("4")},   {QStringLiteral("カ変"), QStringLiteral("5")},
        {QStringLiteral("不変化"), QStringLiteral("6")}, {QStringLiteral("文語"), QStringLiteral("6")},
        {QStringLiteral("形容詞"), QStringLiteral("7")}, {QStringLiteral("特殊"), QStringLiteral("7")},
    };
    return codeByPrefix(type, prefixes);
}

// Works like the types: 連用タ接続 and 連用形 both give 1. 文語基本 needs its own entry because the match is
// at the start, where 基本 would not be found.
QString conjugationFormCode(const QString& form)
{
    static const QList<std::pair<QString, QString>> prefixes = {
        {QStringLiteral("未然"), QStringLiteral("0")},     {QStringLiteral("連用"), QStringLiteral("1")},
        {QStringLiteral("基本"), QStringLiteral("2")},     {QStringLiteral("文語基本"), QStringLiteral("2")},
        {QStringLiteral("体言接続"), QStringLiteral("3")}, {QStringLiteral("仮定"), QStringLiteral("4")},
        {QStringLiteral("命令"), QStringLiteral("5")},     {QStringLiteral("ガル接続"), QStringLiteral("6")},
    };
    return codeByPrefix(form, prefixes);
}

// ---- words, accent phrases, breath groups -------------------------------------------------------

// Whether a word continues the accent phrase of the word before it: particles, auxiliaries and
// suffixes lean on what precedes them, a prefix on what follows it, and nouns make compounds,
// except with nouns used as adverbs (今日, 全て) and adjectival stems (可能).
bool joinsPrevious(const Word& w, const Word* previous)
{
    // There is no previous word at the start of the text or straight after a pause, and so nothing
    // to lean on.
    if (!previous)
        return false;
    const QString pos = w.pos.value(0);
    const QString pos1 = w.pos.value(1);
    const QString prevPos = previous->pos.value(0);
    const QString prevPos1 = previous->pos.value(1);
    // Tested before the chain flag, so a flag on the word after 第 cannot part the two.
    if (previous->surface == QStringLiteral("第") && prevPos == QStringLiteral("接頭詞"))
        return true; // 第一回, as 第二 (the speaker's 第１次); 約 stays apart (約|三十分)
    // A negative flag means nothing is known, and the part-of-speech rules below decide. Any other
    // value settles it: 1 joins, the rest start a phrase.
    if (w.chainFlag >= 0) // the dictionary or the reader knows (the parts of a number)
        return w.chainFlag == 1;
    if (prevPos == QStringLiteral("接頭詞"))
        return true;
    if (pos == QStringLiteral("助詞") || pos == QStringLiteral("助動詞") || pos1 == QStringLiteral("接尾")
        || pos == QStringLiteral("フィラー"))
        return true;
    if (pos == QStringLiteral("動詞")) {
        if (prevPos == QStringLiteral("動詞"))
            return true; // し続ける, 起きてる
        // An independent verb joins an adjective in its continuative form, as in 高く+なる; after
        // other words that reach this test it starts a phrase of its own.
        return pos1 == QStringLiteral("自立") && prevPos == QStringLiteral("形容詞")
            && previous->conjugationForm.startsWith(QStringLiteral("連用"));
    }
    if (pos == QStringLiteral("形容詞") && pos1 == QStringLiteral("非自立")) {
        if (prevPos == QStringLiteral("動詞"))
            return true; // 分かりやすい
        return prevPos == QStringLiteral("助詞") && prevPos1 == QStringLiteral("接続助詞")
            && (previous->surface == QStringLiteral("て") || previous->surface == QStringLiteral("で")); // てほしい
    }
    // 前 after a count is in its phrase, as 後 is (九時前, 数分前: クジマ\エ, スーフンマ\エ).
    if (w.surface == QStringLiteral("前")
        && (previous->pos.value(2) == QStringLiteral("助数詞") || previous->pos.value(1) == QStringLiteral("数")))
        return true;
    // Suffixes have already joined above, so what is left here are nouns that might form a
    // compound. Both sides must be of a listed kind: heads for the word before, tails for this
    // one.
    if (pos == QStringLiteral("名詞") && prevPos == QStringLiteral("名詞")) {
        static const QStringList heads
            = {QStringLiteral("一般"),     QStringLiteral("サ変接続"),      QStringLiteral("数"),
               QStringLiteral("固有名詞"), QStringLiteral("代名詞"),        QStringLiteral("非自立"),
               QStringLiteral("接尾"),     QStringLiteral("ナイ形容詞語幹")};
        static const QStringList tails
            = {QStringLiteral("一般"),     QStringLiteral("サ変接続"),       QStringLiteral("非自立"),
               QStringLiteral("固有名詞"), QStringLiteral("ナイ形容詞語幹"), QStringLiteral("数")};
        if (!heads.contains(prevPos1) || !tails.contains(pos1))
            return false;
        // A suffix closes its compound: the noun after it starts a phrase, unless it is a
        // dependent one (非自立).
        if (prevPos1 == QStringLiteral("接尾"))
            return pos1 == QStringLiteral("非自立");
        // Numerals join into a number, but a digit after a unit starts a phrase (十|二時, 二千|二十|六年).
        if (pos1 == QStringLiteral("数") && prevPos1 == QStringLiteral("数"))
            return !(QStringLiteral("十百千万億兆").contains(previous->surface)
                     && QStringLiteral("一二三四五六七八九").contains(w.surface));
        // A numeral after a noun that is not a numeral starts a phrase. The other way round, a
        // noun after a numeral, falls through and joins.
        if (pos1 == QStringLiteral("数"))
            return false;
        return true;
    }
    return false;
}

// The chain rule a word applies after the words before it in its phrase: "名詞%F1/動詞%F2@0" chooses
// by the part of speech of the word before it.
QString ruleFor(const Word& w, const Word& previous)
{
    // With "名詞%F1/動詞%F2@0" the word takes F1 after a noun and F2@0 after a verb. After a particle
    // neither fits, and as there is no alternative without a condition the result is empty, which
    // applyRule treats as no change.
    const QStringList alternatives = w.chainRule.split(u'/');
    // Auxiliaries conjugate like verbs, and choose as verbs do (しれませ+ん, しなけれ+ば).
    QString previousPos = previous.pos.value(0);
    if (previousPos == QStringLiteral("助動詞"))
        previousPos = QStringLiteral("動詞");
    // The first alternative without a condition. It is returned after the whole list has been
    // tried, so a matching conditional one wins even when it stands later.
    QString plain;
    for (const QString& a : alternatives) {
        const qsizetype percent = a.indexOf(u'%');
        if (percent < 0) {
            if (plain.isEmpty())
                plain = a;
            continue;
        }
        if (a.left(percent) == previousPos)
            return a.mid(percent + 1);
    }
    return plain;
}

// Moves the phrase's accent for a word about to join it, and adds the word's morae to the count.
// It must run before the word is appended, once for the word, since the rules count from the
// phrase's length without it. Accents count morae from 1 at the start of the phrase; 0 is flat.
void applyRule(Phrase& phrase, const WordPart& part, const Word& previous)
{
    const Word& w = *part.word;
    const int moras = int(part.morae.size());
    // A negative accent counts as flat here. The upper bound keeps the sums below small whatever
    // the dictionary holds.
    const int wordAccent = std::clamp(w.accent, 0, 1000);
    const QString rule = ruleFor(w, previous);
    // The number after @ moves the nucleus from the end of the phrase so far: F4@-1 after four
    // morae puts it on the third. Without @, or with text that is no number, the shift is 0.
    const qsizetype at = rule.indexOf(u'@');
    const QString name = at < 0 ? rule : rule.left(at);
    const int shift = at < 0 ? 0 : rule.mid(at + 1).toInt();
    const int m1 = phrase.moras;
    if (name == QStringLiteral("F2")) {
        // F2 gives an accent to a flat phrase and leaves one that has an accent alone: F2@0 after
        // three flat morae puts the nucleus on the third.
        if (phrase.accent == 0)
            phrase.accent = m1 + shift;
    } else if (name == QStringLiteral("F3")) {
        // An accent the dictionary places past the end of the phrase so far (行か 5/2) stays.
        if (phrase.accent != 0 && phrase.accent <= m1)
            phrase.accent = m1 + shift;
    } else if (name == QStringLiteral("F4")) {
        // F4 replaces whatever accent the phrase had.
        phrase.accent = m1 + shift;
    } else if (name == QStringLiteral("F5")) {
        phrase.accent = 0;
    } else if (name == QStringLiteral("C1")) {
        // The joining word's own nucleus wins, counted on from the phrase so far: accent 2 after
        // three morae becomes 5. With a flat word it falls on the last mora before the word.
        phrase.accent = m1 + wordAccent;
    } else if (name == QStringLiteral("C2")) {
        // The nucleus goes to the first mora of the joining word. This can pass the phrase's
        // length until that word's morae are added at the end.
        phrase.accent = m1 + 1;
    } else if (name == QStringLiteral("C3")) {
        // The nucleus goes to the last mora before the joining word.
        phrase.accent = m1;
    } else if (name == QStringLiteral("C4")) {
        phrase.accent = 0;
    } else if (name == QStringLiteral("P1")) {
        // Unlike C1, a flat word makes the whole phrase flat.
        phrase.accent = wordAccent == 0 ? 0 : m1 + wordAccent;
    } else if (name == QStringLiteral("P2")) {
        // Differs from P1 for a flat word, which here puts the nucleus on its first mora.
        phrase.accent = wordAccent == 0 ? m1 + 1 : m1 + wordAccent;
    }
    // F1, C5 and anything unknown leave the accent where it is.
    phrase.moras += moras;
}

// A count's nucleus that its rules put on ン, ッ or a long vowel falls on the mora before it, which
// carries it: サ\ンジ, ジュ\ージ, サンジュ\ップン (the rules gave サン\ジ, ジュー\ジ). Other words keep theirs.
void nucleusOffSpecialMora(Phrase& phrase)
{
    // One flat list of the phrase's morae, because the accent counts across words; the word is
    // kept beside its mora to tell whether it belongs to a number.
    QList<std::pair<const Mora*, const Word*>> morae;
    for (const WordPart& part : phrase.words) {
        for (const Mora& m : part.morae)
            morae.append({&m, part.word});
    }
    // From counting at 1 to an index at 0. Below 1 are the flat phrase and a nucleus on the first
    // mora, which has no mora before it to move to.
    const qsizetype i = phrase.accent - 1;
    if (i < 1 || i >= morae.size() || !isNumberPart(*morae[i].second))
        return;
    const Mora& m = *morae[i].first;
    // A long vowel shows as a mora without consonant whose vowel repeats the one before. サンジュップン
    // has ッ as its fourth mora, so a nucleus of 4 becomes 3, on ジュ. The move is by a single mora.
    if (m.vowel == u"N" || m.vowel == u"cl" || (m.consonant.isEmpty() && morae[i - 1].first->vowel == m.vowel))
        --phrase.accent;
}

// Turns the words into phrases and breath groups in one pass: words gather in `phrase`, phrases in
// `current`, groups in `groups`, and a pause closes all that is open. `pausesAfter` gets one entry
// for each group, in the same order. The parts point to the words of `analysis`, which must
// outlive the result. Nothing is returned when no word has a sound.
std::optional<QList<Group>> build(const Analysis& analysis, QList<QChar>* pausesAfter, const PhraseChooser* chooser)
{
    QList<Group> groups;
    Group current;
    Phrase phrase;
    // The last word that was added to a phrase as a word of its own, which the joining rules look
    // at; null after a pause.
    const Word* previous = nullptr;
    QString lastVowel;
    int uttered = 0; // morae before the word at hand, for the chooser

    // Finishes the open phrase and moves it into the current group; does nothing when there is
    // none. It must run before the next word is added to `uttered`, as the chooser's position is
    // worked out from that count.
    const auto closePhrase = [&]() {
        if (phrase.words.isEmpty())
            return;
        // An accent of 5 in a phrase that closes after two morae becomes 2. It can be cut only
        // now, because words joining later might have reached it, and it comes before the next
        // step, which ignores a nucleus past the end.
        phrase.accent = std::min(phrase.accent, phrase.moras); // a nucleus promised to words that never came
        nucleusOffSpecialMora(phrase);
        if (chooser) {
            // The chooser gets the words as indices into the analysis with their mora counts; the
            // pointer difference is an index because part.word points into that same list.
            QList<PhraseWord> words;
            for (const WordPart& part : phrase.words)
                words.append({part.word - analysis.constData(), int(part.morae.size())});
            // The chooser starts from the accent the rules found, and its answer is held within
            // the phrase. `uttered` already includes this phrase, so taking the phrase's morae off
            // gives those before it.
            phrase.accent
                = std::clamp(chooser->accent(analysis, words, phrase.accent, uttered - phrase.moras), 0, phrase.moras);
        }
        current.moras += phrase.moras;
        current.phrases.append(phrase);
        phrase = Phrase {};
    };
    // A pause with no sounding word since the last one adds neither a group nor an entry, so of
    // several pauses in a row the first is the one kept.
    const auto closeGroup = [&](QChar pause) {
        closePhrase();
        if (current.phrases.isEmpty())
            return;
        // The question belongs to the last phrase of the group; the phrases before it stay
        // unmarked.
        if (pause == u'？')
            current.phrases.back().question = true;
        groups.append(current);
        pausesAfter->append(pause);
        current = Group {};
    };

    for (const Word& w : analysis) {
        if (w.isPause()) {
            closeGroup(w.pause);
            previous = nullptr;
            continue;
        }
        WordPart part;
        part.word = &w;
        // The form with the dictionary's ’ marks is preferred, since the plain pronunciation would
        // lose what moraeOf records for devoicing.
        part.morae = moraeOf(w.marked.isEmpty() ? QStringView(w.pronunciation) : QStringView(w.marked), lastVowel);
        // A word with nothing to say is passed over without touching `previous`, so the words on
        // both sides of it meet as neighbours.
        if (part.morae.isEmpty())
            continue;
        lastVowel = part.morae.back().vowel;
        // A word said as a long vowel only (the volitional う of 行こう) lengthens the word before it.
        if (!phrase.words.isEmpty()
            && std::all_of(w.pronunciation.cbegin(), w.pronunciation.cend(), [](QChar c) { return c == u'ー'; })) {
            // The morae go into the word before, which keeps its part of speech and accent: 行こ+う
            // becomes one word of three morae, i, k-o, o. `previous` stays on that word, so what
            // follows is joined by its rules.
            phrase.words.back().morae.append(part.morae);
            phrase.moras += int(part.morae.size());
            uttered += int(part.morae.size());
            continue;
        }
        part.pos = posCode(w.pos);
        part.type = conjugationTypeCode(w.conjugationType);
        part.form = conjugationFormCode(w.conjugationForm);
        // The rules' own verdict. The first word after a pause, or of the text, has no phrase to
        // join and starts one.
        bool starts = phrase.words.isEmpty() || !joinsPrevious(w, previous);
        // The chooser is told what the rules would do and has the last word. `previous` is set
        // here: a phrase that holds words has set it, and a pause clears both.
        if (chooser && !phrase.words.isEmpty())
            starts = !chooser->joins(analysis, &w - analysis.constData(), previous - analysis.constData(), !starts,
                                     phrase.moras, uttered);
        if (starts) {
            // The old phrase has to be closed before its count and accent are overwritten for the
            // new one.
            closePhrase();
            phrase.moras = int(part.morae.size());
            // Taken as the dictionary gives it, even past the word's end, since words that join
            // later may reach it; closePhrase cuts what is left over.
            phrase.accent = std::clamp(w.accent, 0, 1000);
        } else {
            applyRule(phrase, part, *previous);
        }
        phrase.words.append(part);
        uttered += int(part.morae.size());
        previous = &w;
    }
    // The end of the text closes the last group as a pause would, with a null character as its
    // mark.
    closeGroup(QChar());
    if (groups.isEmpty())
        return std::nullopt;
    return groups;
}

// ---- the labels ---------------------------------------------------------------------------------

struct Phone
{
    // A consonant, a vowel (upper case when whispered), N, cl, or pau and sil for silence.
    QString name;
    // Where it stands; -1 for sil and pau.
    int group = -1, phrase = -1, word = -1, mora = -1;
    // The closing sil has it as well, naming the last group; the opening sil keeps -1, which is
    // how the labels tell the two apart.
    int pauseIndex = -1; // for pau: the index of the group before it
};

// Also takes truth values, which come out as 1 or 0.
QString num(int v)
{
    return QString::number(v);
}

} // namespace

QStringList makeLabels(const Analysis& analysis)
{
    return makeLabels(analysis, ProsodyModel::shared());
}

// Builds the groups, marks the whispered vowels, lists the phones from the opening to the closing
// sil, then writes one label for each phone. Without a chooser the rules alone decide phrases and
// accents. Text with no sound gives an empty list, not even a sil.
QStringList makeLabels(const Analysis& analysis, const PhraseChooser* chooser)
{
    QList<QChar> pauses;
    const auto built = build(analysis, &pauses, chooser);
    if (!built)
        return {};
    QList<Group> groups = *built;
    // Has to come before the phones are listed, as their names depend on the marks it sets.
    devoice(groups);

    // Flat indices of phrases and words across the utterance.
    struct PhraseRef
    {
        int group, index;
    };
    QList<PhraseRef> allPhrases;
    // Pointers into `groups`, which must therefore not be changed from here on.
    QList<const WordPart*> allWords;
    // Where each group begins, counted from 0 over the whole utterance: groups of 7 and 4 morae
    // give first morae 0 and 7.
    QList<int> firstPhraseOfGroup, firstMoraOfGroup;
    int totalMoras = 0;
    // Flat numbers make neighbours a matter of adding or taking 1, also across a pause. With two
    // phrases in the first group, the first phrase of the second group is 2.
    QList<QList<int>> phraseIndex; // [group][phrase] -> flat
    QList<QList<QList<int>>> wordIndex; // [group][phrase][word] -> flat
    for (int g = 0; g < groups.size(); ++g) {
        firstPhraseOfGroup.append(int(allPhrases.size()));
        firstMoraOfGroup.append(totalMoras);
        totalMoras += groups[g].moras;
        phraseIndex.append(QList<int>());
        wordIndex.append(QList<QList<int>>());
        for (int p = 0; p < groups[g].phrases.size(); ++p) {
            phraseIndex[g].append(int(allPhrases.size()));
            allPhrases.append({g, p});
            wordIndex[g].append(QList<int>());
            for (const WordPart& w : groups[g].phrases[p].words) {
                wordIndex[g][p].append(int(allWords.size()));
                allWords.append(&w);
            }
        }
    }

    QList<Phone> phones;
    phones.append(Phone {QStringLiteral("sil")});
    for (int g = 0; g < groups.size(); ++g) {
        for (int p = 0; p < groups[g].phrases.size(); ++p) {
            int moraInPhrase = 0;
            const Phrase& phrase = groups[g].phrases[p];
            for (int w = 0; w < phrase.words.size(); ++w) {
                for (const Mora& m : phrase.words[w].morae) {
                    // Counted from 1 through all words of the phrase, not anew for each word, as
                    // the accent is. A consonant and its vowel share the number.
                    ++moraInPhrase;
                    if (!m.consonant.isEmpty())
                        phones.append(Phone {m.consonant, g, p, w, moraInPhrase});
                    QString vowel = m.vowel;
                    if (m.devoiced)
                        vowel = vowel.toUpper();
                    phones.append(Phone {vowel, g, p, w, moraInPhrase});
                }
            }
        }
        // A pau stands between two groups; after the last one the closing sil takes its place.
        if (g + 1 < groups.size()) {
            Phone pau {QStringLiteral("pau")};
            pau.pauseIndex = g;
            phones.append(pau);
        }
    }
    Phone end {QStringLiteral("sil")};
    // Makes the closing sil look back at the last group, just as a pau looks at the group before
    // it.
    end.pauseIndex = int(groups.size()) - 1;
    phones.append(end);

    const QString xx = QStringLiteral("xx");
    const auto phraseOf
        = [&](int flat) -> const Phrase& { return groups[allPhrases[flat].group].phrases[allPhrases[flat].index]; };
    // A flat phrase is shown with its length as the accent: four flat morae show 4, the same as a
    // nucleus on the fourth.
    const auto accentShown = [](const Phrase& p) { return p.accent == 0 ? p.moras : p.accent; };
    // The codes of a word by its flat number; -1, used for a missing neighbour, gives xx three
    // times.
    const auto wordCodes = [&](int flat) {
        if (flat < 0 || flat >= allWords.size())
            return std::tuple {xx, xx, xx};
        const WordPart* w = allWords[flat];
        return std::tuple {w->pos, w->type, w->form};
    };

    QStringList labels;
    for (int i = 0; i < phones.size(); ++i) {
        const Phone& ph = phones[i];
        const auto name = [&](int k) { return k >= 0 && k < phones.size() ? phones[k].name : xx; };
        // The phone with two neighbours on either side, xx beyond the ends: for カ the first label
        // starts xx^xx-sil+k=a.
        QString label = name(i - 2) + u'^' + name(i - 1) + u'-' + ph.name + u'+' + name(i + 1) + u'=' + name(i + 2);

        const bool silence = ph.group < 0;
        // The word, phrase and group this phone is in, or (for a pause) those around it.
        int prevWord = -1, thisWord = -1, nextWord = -1;
        int prevPhrase = -1, thisPhrase = -1, nextPhrase = -1;
        int prevGroup = -1, thisGroup = -1, nextGroup = -1;
        if (!silence) {
            thisWord = wordIndex[ph.group][ph.phrase][ph.word];
            // For the first word this comes to -1, which already means none; the same holds for
            // phrases and groups below. Words and phrases before and after are taken across
            // pauses.
            prevWord = thisWord - 1;
            nextWord = thisWord + 1 < allWords.size() ? thisWord + 1 : -1;
            thisPhrase = phraseIndex[ph.group][ph.phrase];
            prevPhrase = thisPhrase - 1;
            nextPhrase = thisPhrase + 1 < allPhrases.size() ? thisPhrase + 1 : -1;
            thisGroup = ph.group;
            prevGroup = thisGroup - 1;
            nextGroup = thisGroup + 1 < groups.size() ? thisGroup + 1 : -1;
        } else if (ph.pauseIndex < 0) { // the opening sil
            nextWord = allWords.size() > 1 ? 0 : -1; // the voice was trained without a lone word's context here
            nextPhrase = 0;
            nextGroup = 0;
        } else {
            // A pause has no word, phrase or group of its own, so it describes the last ones
            // before it and the first ones after it. After the closing sil there is nothing, and
            // the next ones stay -1.
            const int g = ph.pauseIndex;
            prevGroup = g;
            nextGroup = g + 1 < groups.size() ? g + 1 : -1;
            prevPhrase = phraseIndex[g].back();
            nextPhrase = nextGroup >= 0 ? phraseIndex[nextGroup].front() : -1;
            // Matches the opening sil: a lone word is not shown as context at the closing one
            // either.
            prevWord = allWords.size() > 1 || nextGroup >= 0 ? wordIndex[g].back().back() : -1;
            nextWord = nextGroup >= 0 ? wordIndex[nextGroup].front().front() : -1;
        }

        // A: the mora in its accent phrase.
        if (silence) {
            label += QStringLiteral("/A:xx+xx+xx");
        } else {
            const Phrase& p = groups[ph.group].phrases[ph.phrase];
            // Distance from the nucleus, place from the front, place from the back. In a phrase of
            // five morae with accent 3, the first mora gives -2+1+5 and the last 2+5+1.
            label += QStringLiteral("/A:") + num(ph.mora - accentShown(p)) + u'+' + num(ph.mora) + u'+'
                + num(p.moras - ph.mora + 1);
        }
        // B, C, D: the words.
        {
            const auto [bp, bt, bf] = wordCodes(prevWord);
            label += QStringLiteral("/B:") + bp + u'-' + bt + u'_' + bf;
            const auto [cp, ct, cf] = wordCodes(silence ? -1 : thisWord);
            label += QStringLiteral("/C:") + cp + u'_' + ct + u'+' + cf;
            const auto [dp, dt, df] = wordCodes(nextWord);
            label += QStringLiteral("/D:") + dp + u'+' + dt + u'_' + df;
        }
        // E, F, G: the accent phrases.
        const auto sameGroup = [&](int a, int b) { return allPhrases[a].group == allPhrases[b].group; };
        // The last field is 1 when the phrase before is in the same breath group and 0 when a
        // pause lies between; a silence has no phrase of its own to compare and writes xx.
        if (prevPhrase >= 0) {
            const Phrase& p = phraseOf(prevPhrase);
            label += QStringLiteral("/E:") + num(p.moras) + u'_' + num(accentShown(p)) + u'!' + num(p.question)
                + QStringLiteral("_xx-") + (silence ? xx : num(sameGroup(prevPhrase, thisPhrase)));
        } else {
            label += QStringLiteral("/E:xx_xx!xx_xx-xx");
        }
        if (!silence) {
            const Phrase& p = groups[ph.group].phrases[ph.phrase];
            const Group& g = groups[ph.group];
            // Morae of the group's earlier phrases, which give the place of this phrase within the
            // group.
            int moraBefore = 0;
            for (int k = 0; k < ph.phrase; ++k)
                moraBefore += g.phrases[k].moras;
            // Places count from 1, from the front and from the back. For the second of two phrases
            // with 4 and 3 morae, neither a question, accent 1: 3_1#0_xx@2_1|5_3.
            label += QStringLiteral("/F:") + num(p.moras) + u'_' + num(accentShown(p)) + u'#' + num(p.question)
                + QStringLiteral("_xx@") + num(ph.phrase + 1) + u'_' + num(int(g.phrases.size()) - ph.phrase) + u'|'
                + num(moraBefore + 1) + u'_' + num(g.moras - moraBefore);
        } else {
            label += QStringLiteral("/F:xx_xx#xx_xx@xx_xx|xx_xx");
        }
        // The next phrase, with the same fields as the one before it has in E but other
        // separators.
        if (nextPhrase >= 0) {
            const Phrase& p = phraseOf(nextPhrase);
            label += QStringLiteral("/G:") + num(p.moras) + u'_' + num(accentShown(p)) + u'%' + num(p.question)
                + QStringLiteral("_xx_") + (silence ? xx : num(sameGroup(nextPhrase, thisPhrase)));
        } else {
            label += QStringLiteral("/G:xx_xx%xx_xx_xx");
        }
        // H, I, J: the breath groups.
        if (prevGroup >= 0)
            label += QStringLiteral("/H:") + num(int(groups[prevGroup].phrases.size())) + u'_'
                + num(groups[prevGroup].moras);
        else
            label += QStringLiteral("/H:xx_xx");
        if (!silence) {
            const Group& g = groups[thisGroup];
            // Size of the group, then its place among the groups, the phrases and the morae, each
            // from both ends. After a group of two phrases and 7 morae, a last group of one phrase
            // and 4 morae gives 1-4@2+1&3-1|8+4.
            label += QStringLiteral("/I:") + num(int(g.phrases.size())) + u'-' + num(g.moras) + u'@'
                + num(thisGroup + 1) + u'+' + num(int(groups.size()) - thisGroup) + u'&'
                + num(firstPhraseOfGroup[thisGroup] + 1) + u'-'
                + num(int(allPhrases.size()) - firstPhraseOfGroup[thisGroup]) + u'|'
                + num(firstMoraOfGroup[thisGroup] + 1) + u'+' + num(totalMoras - firstMoraOfGroup[thisGroup]);
        } else {
            label += QStringLiteral("/I:xx-xx@xx+xx&xx-xx|xx+xx");
        }
        if (nextGroup >= 0)
            label += QStringLiteral("/J:") + num(int(groups[nextGroup].phrases.size())) + u'_'
                + num(groups[nextGroup].moras);
        else
            label += QStringLiteral("/J:xx_xx");
        // Totals of the utterance, the same in all its labels and written for silences too.
        label += QStringLiteral("/K:") + num(int(groups.size())) + u'+' + num(int(allPhrases.size())) + u'-'
            + num(totalMoras);
        labels.append(label);
    }
    return labels;
}

// Cuts the labels into pieces that each end with their pause: sil a pau i sil becomes "sil a pau"
// and "i sil". The labels are made for the whole text first, so those of a piece still describe
// its neighbours and the totals. No labels give no pieces.
QList<QStringList> makeLabelChunks(const Analysis& analysis)
{
    QList<QStringList> chunks;
    QStringList chunk;
    for (const QString& label : makeLabels(analysis)) {
        chunk.append(label);
        // The phone itself stands between the first - and the next +, as makeLabels writes it; a
        // change to that layout must be followed here.
        const qsizetype dash = label.indexOf(u'-');
        const qsizetype plus = label.indexOf(u'+', dash);
        const QStringView phone = QStringView(label).mid(dash + 1, plus - dash - 1);
        // The size test keeps the opening sil from becoming a piece of its own; it stays with the
        // group after it.
        if ((phone == u"pau" || phone == u"sil") && chunk.size() > 1) {
            chunks.append(chunk);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty())
        chunks.append(chunk);
    return chunks;
}

} // namespace kanetoki::speech
