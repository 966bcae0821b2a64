// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderImpl.h"
#include "ReadingChooser.h"

#include "SpeechTables.h"
#include "TextClasses.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace kanetoki::speech {
namespace {

QString katakana(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out += (u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E ? QChar(char16_t(u + 0x60)) : c;
    }
    return out;
}

// A word the dictionary has no pronunciation for: its kana as katakana, letters and digits spelled;
// anything else (a rare kanji) is kept so it is not silently lost.
QString fallback(QStringView surface)
{
    QString out;
    for (QChar c : surface) {
        const char16_t u = c.unicode();
        if (text::isAsciiLetter(c))
            out += tables::letterReading(c);
        else if (text::isAsciiDigit(c))
            out += tables::digitReading(u - u'0');
        else if (const QString kanji = text::isKanji(c) ? tables::kanjiReading(c) : QString(); !kanji.isEmpty())
            out += kanji; // a kanji the dictionary does not know as a word
        else
            out += katakana(QStringView(&c, 1));
    }
    return out;
}

bool isMarkOnly(const QString& s)
{
    const QList<uint> codePoints = s.toUcs4();
    return !codePoints.isEmpty() && std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        switch (QChar::category(char32_t(c))) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return false;
        default:
            return true;
        }
    });
}

QChar pauseOf(QStringView surface)
{
    QChar strongest;
    for (QChar c : surface) {
        QChar p = u'、';
        if (c == u'。' || c == u'．' || c == u'.' || c == u'!' || c == u'！' || c == u'…')
            p = u'。';
        else if (c == u'?' || c == u'？')
            p = u'？';
        if (text::pauseStrength(p) > text::pauseStrength(strongest))
            strongest = p;
    }
    return strongest;
}

// A lattice of the reader's for one call, given back to it at the end of the call.
class LatticeLease
{
public:
    LatticeLease(std::mutex& mutex, std::vector<std::unique_ptr<MeCab::Lattice>>& pool, MeCab::Model* model)
        : m_mutex(mutex)
        , m_pool(pool)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_pool.empty()) {
                m_lattice = std::move(m_pool.back());
                m_pool.pop_back();
            }
        }
        if (!m_lattice)
            m_lattice.reset(model->createLattice());
        m_lattice->clear();
    }
    ~LatticeLease()
    {
        if (!m_keep)
            return;
        const std::lock_guard lock(m_mutex);
        m_pool.push_back(std::move(m_lattice));
    }
    // A lattice keeps the memory of the longest text it parsed: after a very long one it is freed.
    void forgetAfterUse() { m_keep = false; }
    LatticeLease(const LatticeLease&) = delete;
    LatticeLease& operator=(const LatticeLease&) = delete;

    MeCab::Lattice* get() const { return m_lattice.get(); }
    MeCab::Lattice* operator->() const { return m_lattice.get(); }

private:
    std::mutex& m_mutex;
    std::vector<std::unique_ptr<MeCab::Lattice>>& m_pool;
    std::unique_ptr<MeCab::Lattice> m_lattice;
    bool m_keep = true;
};

} // namespace

Analysis ReaderImpl::parse(const QString& normalisedText)
{
    Analysis out;
    // One lattice per call: the model and tagger are shared, so analyse() may run on any thread.
    LatticeLease lattice(latticesMutex, lattices, model);
    const QByteArray utf8 = normalisedText.toUtf8();
    if (utf8.size() > 16 * 1024)
        lattice.forgetAfterUse();
    lattice->set_sentence(utf8.constData(), static_cast<size_t>(utf8.size()));
    // Every word's likelihood over all paths, not only the best path: the reading chooser weighs it.
    lattice->add_request_type(MECAB_MARGINAL_PROB);
    if (!tagger->parse(lattice.get())) {
        Word word;
        word.surface = normalisedText;
        word.pronunciation = fallback(normalisedText);
        if (!word.pronunciation.isEmpty())
            out.append(word);
        return out;
    }

    const auto lastIsPause = [&out]() { return !out.isEmpty() && out.back().isPause(); };
    const auto addPause = [&out](QChar p) {
        if (out.isEmpty())
            return; // nothing to pause after
        if (out.back().isPause()) {
            if (text::pauseStrength(p) > text::pauseStrength(out.back().pause))
                out.back().pause = p;
            return;
        }
        Word pause;
        pause.pause = p;
        out.append(pause);
    };
    const auto endsInO = [&out]() {
        static const QString oRow = QStringLiteral("オコソトノホモヨロヲゴゾドボポョォ");
        return !out.isEmpty() && !out.back().pronunciation.isEmpty() && oRow.contains(out.back().pronunciation.back());
    };

    // 雨が降りそう: the dictionary takes 降り for 降りる (おりる, get off) whenever 降る's stem comes
    // without its own ending; after "rain/snow が" it is 降る (ふり).
    static const QStringList precipitation
        = {QStringLiteral("雨"),   QStringLiteral("雪"),      QStringLiteral("小雨"), QStringLiteral("大雨"),
           QStringLiteral("大雪"), QStringLiteral("雹"),      QStringLiteral("霰"),   QStringLiteral("霙"),
           QStringLiteral("雷雨"), QStringLiteral("にわか雨")};
    // The table's overrides of words in a row (何+の ナン+ノ), by the index of the word they set. The
    // first word is a word of its own, not the suffix of a compound (数日後から is no 後から アト).
    QHash<int, QString> overridden;
    {
        QHash<int, qsizetype> from; // where the row that set a word's reading starts
        QStringList surfaces;
        QList<bool> suffix; // a compound's suffix
        QList<bool> kanjiNoun; // a noun in kanji, which may be a compound's first part
        QList<bool> sahen; // a noun that makes a verb with する (面接, 研修)
        QList<bool> verb;
        QList<bool> name; // a person's name
        QList<bool> inflects; // a verb or an auxiliary: what may end a clause before a noun
        for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
            if (node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE) {
                surfaces << QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
                const QByteArrayView feature(node->feature);
                const qsizetype comma = feature.indexOf(',');
                suffix << (comma >= 0 && feature.sliced(comma + 1).startsWith(QByteArrayView("接尾")));
                sahen << feature.startsWith(QByteArrayView("名詞,サ変接続"));
                verb << feature.startsWith(QByteArrayView("動詞"));
                name << feature.startsWith(QByteArrayView("名詞,固有名詞,人名"));
                inflects << (feature.startsWith(QByteArrayView("動詞"))
                             || feature.startsWith(QByteArrayView("助動詞")));
                kanjiNoun << (feature.startsWith(QByteArrayView("名詞"))
                              && std::all_of(surfaces.last().cbegin(), surfaces.last().cend(), text::isKanji));
            }
        }
        for (qsizetype i = 0; i < surfaces.size(); ++i) {
            // A row starts on a word of its own: not on a compound's suffix (後+で is not read in
            // 数日後で), nor on the last part of a compound of nouns (市場+で is not read in 株式市場で).
            if (suffix[i] || (i > 0 && kanjiNoun[i - 1] && kanjiNoun[i]))
                continue;
            for (const tables::WordOverride& o : tables::wordOverrides()) {
                if (i + o.surfaces.size() > surfaces.size()
                    || !std::equal(o.surfaces.cbegin(), o.surfaces.cend(), surfaces.cbegin() + i))
                    continue;
                for (qsizetype k = 0; k < o.readings.size(); ++k) {
                    // A row that starts earlier holds its words (牛+の+角 over 角+を); of rows
                    // starting at the same word, the later line in the table wins.
                    const int at = int(i + k + 1);
                    if (o.readings[k] != QStringLiteral("*") && !(overridden.contains(at) && from.value(at) < i)) {
                        overridden.insert(at, o.readings[k]);
                        from.insert(at, i);
                    }
                }
            }
        }
        // A count the normaliser wrote in katakana (ヨンケタ, ニカイ), which the dictionary may have
        // parted (ニ+カイ): its row in the table of counted numbers, for the words from `k` on or the
        // words ending at `k`; null where they are no count.
        const auto katakanaWord = [&](qsizetype k) {
            return k >= 0 && k < surfaces.size() && !surfaces[k].isEmpty()
                && std::all_of(surfaces[k].cbegin(), surfaces[k].cend(), text::isSpokenKatakana);
        };
        const auto countFrom = [&](qsizetype k) -> const Counter* {
            QString said;
            for (qsizetype e = k; e < k + 4 && katakanaWord(e); ++e) {
                said += surfaces[e];
                if (const auto c = counted.constFind(said); c != counted.cend())
                    return c->row;
            }
            return nullptr;
        };
        const auto countEndingAt = [&](qsizetype k) -> const Counter* {
            QString said;
            for (qsizetype e = k; e > k - 4 && katakanaWord(e); --e) {
                said.prepend(surfaces[e]);
                if (const auto c = counted.constFind(said); c != counted.cend())
                    return c->row;
            }
            return nullptr;
        };
        static const QStringList timesInKanji
            = {QStringLiteral("一度"), QStringLiteral("二度"), QStringLiteral("数回"),
               QStringLiteral("数度"), QStringLiteral("何回"), QStringLiteral("何度")};
        const auto timesAt = [&](qsizetype k) {
            const Counter* c = countFrom(k);
            return (c && (c->reading == QStringLiteral("カイ") || c->reading == QStringLiteral("ド")))
                || (k < surfaces.size()
                    && (timesInKanji.contains(surfaces[k])
                        || (k + 1 < surfaces.size() && timesInKanji.contains(surfaces[k] + surfaces[k + 1]))));
        };
        for (qsizetype i = 0; i < surfaces.size(); ++i) {
            const int at = int(i + 1);
            if (overridden.contains(at))
                continue;
            // 面接を行って, 研修を行う: an activity carried out (おこなう), not a place gone to (いく).
            if (i >= 2 && verb[i] && surfaces[i].startsWith(u'行') && surfaces[i - 1] == QStringLiteral("を")
                && sahen[i - 2])
                overridden.insert(at,
                                  (surfaces[i].size() > 1 && surfaces[i][1] == u'な' ? QStringLiteral("オコ") // 行なう
                                                                                     : QStringLiteral("オコナ"))
                                      + katakana(QStringView(surfaces[i]).mid(1)));
            // 年3回, 年二度, 年に一度: a year's (ねん), where a count of times follows.
            if (surfaces[i] == QStringLiteral("年")
                && (timesAt(i + 1)
                    || (i + 1 < surfaces.size() && surfaces[i + 1] == QStringLiteral("に") && timesAt(i + 2))))
                overridden.insert(at, QStringLiteral("ネン"));
            // 十日分, 3日分です: a share (ぶん) after a count read in katakana, or any katakana word, not
            // a reason (わけ).
            if (surfaces[i] == QStringLiteral("分") && katakanaWord(i - 1))
                overridden.insert(at, QStringLiteral("ブン"));
            // 山本家, 田中家: the family (け) after a surname.
            if (surfaces[i] == QStringLiteral("家") && suffix[i] && i >= 1 && name[i - 1])
                overridden.insert(at, QStringLiteral("ケ"));
            // 4年生です: the year's pupil (せい) after a count of years read in katakana, not raw (なま).
            if (surfaces[i] == QStringLiteral("生")) {
                const Counter* c = countEndingAt(i - 1);
                if (c && c->reading == QStringLiteral("ネン"))
                    overridden.insert(at, QStringLiteral("セー"));
            }
            // 下4桁, 上2桁: the lower and upper digits (した, うえ), before a count read in katakana.
            if ((surfaces[i] == QStringLiteral("下") || surfaces[i] == QStringLiteral("上")) && countFrom(i + 1))
                overridden.insert(
                    at, surfaces[i] == QStringLiteral("下") ? QStringLiteral("シタ") : QStringLiteral("ウエ"));
            // 相続人, 申請人, 弁護人: a person who does what the noun says is にん (宇宙人 stays じん).
            if (i >= 1 && suffix[i] && surfaces[i] == QStringLiteral("人") && sahen[i - 1])
                overridden.insert(at, QStringLiteral("ニン"));
            // わからない方は, 該当する方は: the people who (かた), where a clause ends in a verb before
            // 方 and は follows; 行った方がいい and 大きい方は stay ほう.
            if (i >= 1 && inflects[i - 1] && surfaces[i] == QStringLiteral("方") && i + 1 < surfaces.size()
                && surfaces[i + 1] == QStringLiteral("は"))
                overridden.insert(at, QStringLiteral("カタ"));
            // 銀行印, 届出印: a seal (いん), not a mark (しるし).
            if (i >= 1 && kanjiNoun[i - 1] && !suffix[i - 1] && surfaces[i] == QStringLiteral("印"))
                overridden.insert(at, QStringLiteral("イン"));
        }
    }

    int index = 0;
    int rainAt = -2; // index of the last rain or snow word
    int rainSubjectAt = -2; // index of the particle after it
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        ++index;
        // Spaces MeCab skipped before the word are a short pause.
        if (node->rlength > node->length)
            addPause(u'、');
        const QString surface = QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
        // 日本 ニホン or ニッポン, by context; the entry that says our table's reading where it has one
        const QStringList feature = chosenEntry(*lattice.get(), node, out, overridden.value(index));
        const QString pos = feature.value(0);

        // Marks and symbols, whatever MeCab calls them (it types unknown symbols as nouns), are
        // pauses or a lengthening, never words; letters it calls symbols (𠮷) are words.
        if (!surface.isEmpty() && std::all_of(surface.cbegin(), surface.cend(), [](QChar c) {
                return c == u'ー' || c == u'〜' || c == u'~';
            })) {
            if (!out.isEmpty() && !lastIsPause()) {
                // Katakana as written stays as written (ビョ+ー is ビョー, one word for the numbers).
                if (out.back().surface == out.back().pronunciation)
                    out.back().surface += QString(surface.size(), u'ー');
                out.back().pronunciation += QString(surface.size(), u'ー');
                if (!out.back().marked.isEmpty())
                    out.back().marked += QString(surface.size(), u'ー');
            } else
                addPause(u'、');
            continue;
        }
        if (isMarkOnly(surface)) {
            addPause(pauseOf(surface));
            continue;
        }

        Word word;
        word.surface = surface;
        QString spoken;
        QString marked;
        if (node->stat == MECAB_NOR_NODE) {
            word.pos = feature.mid(0, 4);
            word.conjugationType = feature.value(4);
            word.conjugationForm = feature.value(5);
            marked = feature.value(8);
            if (marked.isEmpty() || marked == QStringLiteral("*"))
                marked = feature.value(7);
            // A compound the dictionary keeps as one entry has its parts apart (一番上: イチバン:ウエ,
            // 0/4:0/2): one word, its morae summed, its nucleus the first part's that has one.
            marked.remove(u':');
            int nucleus = 0;
            int moras = 0;
            bool okParts = true;
            for (const QString& part : feature.value(9).split(u':')) {
                const qsizetype slash = part.indexOf(u'/');
                bool okAccent = false;
                bool okMoras = false;
                const int a = slash > 0 ? part.left(slash).toInt(&okAccent) : 0;
                const int m = slash > 0 ? part.mid(slash + 1).toInt(&okMoras) : 0;
                okParts = okParts && okAccent && okMoras;
                if (nucleus == 0 && a > 0)
                    nucleus = moras + a;
                moras += m;
            }
            if (okParts) {
                word.accent = nucleus;
                word.moras = moras;
            }
            word.chainRule = feature.value(10);
            bool okFlag = false;
            const int flag = feature.value(11).toInt(&okFlag);
            word.chainFlag = okFlag ? flag : -1;
        }
        if (std::all_of(surface.cbegin(), surface.cend(), text::isSpokenKatakana)) {
            // Katakana is already said as written; the dictionary's pronunciation of a katakana word
            // only gets in the way of numbers and spellings the normaliser wrote (ヨン read ジョン).
            spoken = surface;
        } else if (node->stat == MECAB_NOR_NODE) {
            QString pron = marked;
            pron.remove(u'’'); // naist-jdic marks devoiced vowels (マス’)
            if (!pron.isEmpty() && pron != QStringLiteral("*")
                && std::all_of(pron.cbegin(), pron.cend(), text::isSpokenKatakana))
                spoken = pron;
        }
        if (const auto it = overridden.constFind(index); it != overridden.cend())
            spoken = *it;
        if (spoken.isEmpty()) {
            // An unknown word MeCab made of marks and letters together (？〳？): the marks in it
            // are still pauses, and the rest is spelled.
            bool spelling = false; // the last entry is this node's spelled run
            for (qsizetype i = 0; i < surface.size(); ++i) {
                const qsizetype n = surface[i].isHighSurrogate() && i + 1 < surface.size() ? 2 : 1;
                const QString one = surface.mid(i, n);
                i += n - 1;
                if (isMarkOnly(one)) {
                    addPause(pauseOf(one));
                    spelling = false;
                    continue;
                }
                const QString said = fallback(one).replace(u'ヲ', u'オ');
                if (said.isEmpty())
                    continue;
                if (!spelling) {
                    out.append(Word {});
                    spelling = true;
                }
                out.back().surface += one;
                out.back().pronunciation += said;
            }
            continue;
        }
        spoken.replace(u'ヲ', u'オ'); // を is said お, particle or not

        if (precipitation.contains(surface))
            rainAt = index;
        else if (rainAt == index - 1 && (surface == QStringLiteral("が") || surface == QStringLiteral("も")))
            rainSubjectAt = index;
        else if (rainSubjectAt == index - 1 && surface == QStringLiteral("降り"))
            spoken = QStringLiteral("フリ");

        // 言う is said ゆう, in という and そういう too.
        for (const QString& say : {QStringLiteral("言う"), QStringLiteral("いう"), QStringLiteral("云う")}) {
            if (surface.endsWith(say)
                && (spoken.endsWith(QStringLiteral("イウ")) || spoken.endsWith(QStringLiteral("ユウ"))))
                spoken = spoken.chopped(2) + QStringLiteral("ユー"); // そういう, という
            else if (surface.startsWith(say) && spoken.startsWith(QStringLiteral("イウ")))
                spoken = QStringLiteral("ユー") + spoken.mid(2); // 言うまでもない
        }

        // The honorific 御 before a native word is お (御願い おねがい, 御土産 おみやげ); before a
        // Chinese one the dictionary's choice stands (御両親 ごりょうしん, 御茶 おちゃ).
        if (!out.isEmpty() && out.back().surface == QStringLiteral("御")
            && out.back().pos.value(0) == QStringLiteral("接頭詞") && out.back().pronunciation == QStringLiteral("ゴ")
            && std::any_of(surface.cbegin(), surface.cend(), [](QChar c) { return text::isKanji(c); })
            && !readInChinese(surface, spoken) && !overridden.contains(index - 1)) {
            out.back().pronunciation = QStringLiteral("オ");
            out.back().marked.clear();
        }

        // The volitional う after an o sound is a long vowel: しよう しよー, 行こう いこー.
        if (pos == QStringLiteral("助動詞") && surface == QStringLiteral("う") && endsInO())
            spoken = QStringLiteral("ー");
        word.pronunciation = spoken;
        QString plain = marked;
        plain.remove(u'’');
        if (plain == spoken)
            word.marked = marked;
        out.append(word);
    }

    // No pause begins the reading; only a sentence end or a question may end it.
    while (!out.isEmpty() && out.back().isPause() && out.back().pause == u'、')
        out.removeLast();
    if (std::all_of(out.cbegin(), out.cend(), [](const Word& w) { return w.isPause(); }))
        out.clear();
    return out;
}

} // namespace kanetoki::speech
