// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderImpl.h"

#include "NumberWords.h"
#include "ReadingChooser.h"
#include "SpeechTables.h"
#include "TextClasses.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

namespace kanetoki::speech {
namespace {

// A number's leading part said as a phrase of its own, before the digit that follows a unit
// (ニジュー|ゴフン, ゴセン|ハッピャクエン): its accent, as the voice was trained to say it.
// The longest start of the part the table knows gives it (ニセン of ニセン+ジュー).
int leadingNumberAccent(const QStringList& words, int fallback)
{
    for (qsizetype n = words.size(); n > 0; --n) {
        const auto& alone = tables::numberAccents().alone;
        if (const auto it = alone.constFind(words.mid(0, n).join(QString())); it != alone.cend())
            return *it;
    }
    return fallback;
}

} // namespace

void ReaderImpl::learnNumbers()
{
    // The dictionary's own words for the counted numbers, whatever chooser the thread has.
    const ReadingChooser* previous = ReadingChooser::forThisThread();
    ReadingChooser::setForThisThread(ReadingChooser::dictionaryFirst());
    const auto restore = qScopeGuard([previous] { ReadingChooser::setForThisThread(previous); });
    // The dictionary's word for `written` as the i-th word of `text`.
    const auto entry = [this](const QString& text, int i) {
        const Analysis words = parse(text);
        return i < words.size() ? words[i] : Word();
    };
    for (const Counter& row : CounterTable::instance().rows()) {
        if (row.reading.isEmpty() || !tables::isReading(row.reading))
            continue;
        // The counter as the dictionary has it after a numeral (一時, 一本); a counter written only in
        // Latin letters or as a sign (km, %) by its reading.
        QString spelling;
        for (const QString& s : row.spellings) {
            if (!s.isEmpty() && text::isJapanese(s.front())) {
                spelling = s;
                break;
            }
        }
        // After 三 where the dictionary has 一 and the counter as one word (一番 "the most").
        Word word = spelling.isEmpty() ? entry(row.reading, 0) : entry(QStringLiteral("一") + spelling, 1);
        if (!spelling.isEmpty() && word.surface != spelling)
            word = entry(QStringLiteral("三") + spelling, 1);
        // The dictionary's part of speech stays where it has the counter as a noun after a numeral
        // (時間 is 名詞,副詞可能); else, and for a counter found by its reading, it is a counter suffix.
        if (word.pos.value(0) != QStringLiteral("名詞") || word.pos.value(1) == QStringLiteral("数"))
            word = Word();
        if (word.pos.isEmpty() || spelling.isEmpty())
            word.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("接尾"), QStringLiteral("助数詞"),
                                    QStringLiteral("*")};
        if (word.chainRule.isEmpty() || word.chainRule == QStringLiteral("*"))
            word.chainRule = QStringLiteral("C3"); // as most counters: the nucleus on the number's last mora
        if (row.accent >= 0) {
            word.chainRule = row.accent == 0 ? QStringLiteral("C3") : QStringLiteral("C1");
            word.accent = row.accent;
        }
        word.chainFlag = 1;
        counterWords.insert(&row, word);
        counterSpellings.insert(&row, spelling.isEmpty() ? row.reading : spelling);
        if (!spelling.isEmpty()) {
            const Word half = entry(QStringLiteral("十") + spelling + QStringLiteral("半"), 1);
            if (half.surface == spelling + QStringLiteral("半") && half.pos.value(0) == QStringLiteral("名詞"))
                halfCounterWords.insert(&row, half);
        }

        const QStringList forms = {row.afterSmallTsu, row.afterNForm, row.reading};
        const auto add = [&](const QString& said, std::uint64_t n) {
            for (const QString& form : forms) {
                if (!form.isEmpty() && said.endsWith(form) && said.size() > form.size()) {
                    if (!counted.contains(said))
                        counted.insert(said, {said.chopped(form.size()), form, &row, n});
                    longestCounted = std::max(longestCounted, said.size());
                    return;
                }
            }
        };
        // Hours, minutes and counts, and the round sums prices and distances are written in.
        for (std::uint64_t n = 0; n <= 100; ++n)
            add(numbers::countedNumber(n, row, false), n);
        for (std::uint64_t scale : {100ULL, 1000ULL, 10000ULL}) {
            for (std::uint64_t k = 1; k <= 99; ++k)
                add(numbers::countedNumber(k * scale, row, false), k * scale);
        }
        // Where the dictionary has the counted number as its own words (四月 シガツ, 十二月), its
        // words are the better guide to the accent.
        static const QStringList kanji
            = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),   QStringLiteral("四"),
               QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),   QStringLiteral("八"),
               QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
        for (qsizetype n = 0; n < kanji.size() && !spelling.isEmpty() && !row.apart; ++n) {
            const QString said = numbers::countedNumber(std::uint64_t(n + 1), row, false);
            const Analysis words = parse(kanji[n] + spelling);
            QString joined;
            for (const Word& w : words)
                joined += w.pronunciation;
            if (joined == said && words.size() == 1 && words[0].pos.value(0) == QStringLiteral("名詞"))
                dictionaryCounted.insert(said, {words, &row});
        }
        // The readings the table gives whole (ミッカ, ツイタチ, フタリ) are one word each, as the
        // dictionary's own words for them, with the table's accent where it gives one.
        for (const QHash<std::uint64_t, QString>* readings : {&row.whole, &row.wholeAfterMonth}) {
            for (const QString& said : *readings) {
                if (dictionaryCounted.contains(said) && !row.wholeAccent.contains(said))
                    continue;
                Word w;
                w.surface = w.pronunciation = said;
                w.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("副詞可能"), QStringLiteral("*"),
                                     QStringLiteral("*")};
                w.accent = row.wholeAccent.value(said, 0);
                w.chainRule = QStringLiteral("C3");
                w.chainFlag = 0;
                dictionaryCounted.insert(said, {{w}, &row});
                longestCounted = std::max(longestCounted, said.size());
            }
        }
        if (row.howMany)
            add(numbers::howManyCounted(row), 0);
    }
    for (const QString& numeral :
         {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
          QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十"),
          QStringLiteral("百"), QStringLiteral("何")}) {
        const Word w = entry(numeral, 0);
        if (!w.pronunciation.isEmpty())
            numberWords.insert(numeral == QStringLiteral("何") ? QStringLiteral("ナン") : w.pronunciation, w);
    }
    for (std::uint64_t m = 10; m < 100; m += 10)
        tens.insert(numbers::plainNumber(m), m);
    for (std::uint64_t m = 100; m < 10000; m += 100) {
        const QString said = numbers::plainNumber(m);
        hundreds.insert(said, m);
        longestHundreds = std::max(longestHundreds, said.size());
    }
    after = entry(QStringLiteral("五分後"), 2);
    after.chainRule = QStringLiteral("C2"); // the nucleus on 後 itself: ヒャクネンゴ\ニ
    before = entry(QStringLiteral("五分前"), 2);
    before.chainFlag = 1; // in the span's phrase, as 後 is: スーフンマ\エニ, クジマ\エニ
}

std::uint64_t ReaderImpl::plainValue(QStringView said) const
{
    // Its hundreds and thousands, its tens, its digit, each where it has one.
    std::uint64_t value = 0;
    qsizetype i = 0;
    for (qsizetype n = std::min(longestHundreds, said.size()); n >= 2; --n) {
        if (const auto h = hundreds.constFind(said.mid(i, n).toString()); h != hundreds.cend()) {
            value += *h;
            i += n;
            break;
        }
    }
    for (qsizetype n = std::min<qsizetype>(5, said.size() - i); n >= 2; --n) {
        if (const auto t = tens.constFind(said.mid(i, n).toString()); t != tens.cend()) {
            value += *t;
            i += n;
            break;
        }
    }
    for (std::uint64_t d = 1; d <= 9 && i < said.size(); ++d) {
        if (said.mid(i) == numbers::plainNumber(d)) {
            value += d;
            i = said.size();
        }
    }
    return i == said.size() && value > 0 && numbers::plainNumber(value) == said ? value : 0;
}

qsizetype ReaderImpl::bigUnitLength(const QString& run, qsizetype from) const
{
    for (const QString& unit : {QStringLiteral("チョー"), QStringLiteral("オク"), QStringLiteral("マン")}) {
        for (qsizetype at = run.indexOf(unit, from + 1); at > from && at - from <= 16; at = run.indexOf(unit, at + 1)) {
            if (plainValue(QStringView(run).mid(from, at - from)) > 0)
                return at - from + unit.size();
        }
    }
    return 0;
}

// Words the reader took as written in katakana that are wholly counted numbers (シチジサンジュップン)
// become the number and counter words the dictionary has for them (七+時, 三十+分), with its
// accents and parts of speech; the pronunciation stays exactly as it was.
void ReaderImpl::splitNumbers(Analysis& words, QList<const Counter*> marks)
{
    const auto asWritten
        = [](const Word& w) { return !w.isPause() && !w.pronunciation.isEmpty() && w.surface == w.pronunciation; };
    // A numeral and its counter in kanji that the table reads as a whole (一+日 イチニチ) are its
    // one word, as when written in katakana.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const Word& numeral = words[i];
        const Word& counter = words[i + 1];
        if (numeral.pos.value(1) != QStringLiteral("数") || counter.pos.value(2) != QStringLiteral("助数詞")
            || (i > 0 && words[i - 1].pos.value(1) == QStringLiteral("数")) // 三十+一日 is no 一日
            || !std::all_of(numeral.surface.cbegin(), numeral.surface.cend(),
                            [](QChar c) { return kanjiNumeral(c) > 0; }))
            continue;
        const auto it = dictionaryCounted.constFind(numeral.pronunciation + counter.pronunciation);
        if (it == dictionaryCounted.cend() || it->words.size() != 1 || !it->row
            || !it->row->wholeAccent.contains(it->words[0].pronunciation))
            continue;
        Word whole = it->words[0];
        whole.surface = numeral.surface + counter.surface;
        words[i] = whole;
        words.removeAt(i + 1);
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!asWritten(words[i]))
            continue;
        qsizetype end = i;
        QString run;
        QList<qsizetype> boundaries; // where each word of the run ends in it
        while (end < words.size() && asWritten(words[end])) {
            run += words[end++].pronunciation;
            boundaries << run.size();
        }
        // The dictionary may take the end of a counted number with the kana after it as a word
        // (サン+カゲ+ツご+と): the katakana of that word join the run, and the kana are read again,
        // unless the counted numbers do not end with those katakana.
        qsizetype kanaAfter = 0;
        qsizetype kanaReadAgain = 0;
        Word cut; // the word as the dictionary had it
        if (end < words.size() && !words[end].isPause()) {
            const QString& next = words[end].surface;
            while (kanaAfter < next.size() && text::isSpokenKatakana(next[kanaAfter]))
                ++kanaAfter;
            if (kanaAfter > 0 && kanaAfter < next.size() && text::inHiraganaBlock(next[kanaAfter])) {
                cut = words[end];
                Word head;
                head.surface = head.pronunciation = next.left(kanaAfter);
                const Analysis tail = parse(next.mid(kanaAfter));
                words[end] = head;
                for (qsizetype k = 0; k < tail.size(); ++k)
                    words.insert(end + 1 + k, tail[k]);
                kanaReadAgain = tail.size();
                run += words[end++].pronunciation;
                boundaries << run.size();
            } else {
                kanaAfter = 0;
            }
        }
        Analysis split;
        qsizetype p = 0;
        const Counter* lastRow = nullptr; // of the counted number that ends the split, unless 後 or 前 does
        bool endsInCounter = false; // the split ends in the counter word (ジ, not ミッカ nor 後)
        // 後 or 前 after a span of time.
        const auto takeSpan = [&](const Counter* row) {
            for (const Word* span : {&after, &before}) {
                if (row->span && !span->pronunciation.isEmpty() && run.mid(p).startsWith(span->pronunciation)) {
                    split << *span;
                    p += span->pronunciation.size();
                    lastRow = nullptr;
                    endsInCounter = false;
                    return;
                }
            }
        };
        while (p < run.size()) {
            // The longest counted number here, the dictionary's own words first where as long.
            const CountedWords* found = nullptr;
            const WholeCounted* whole = nullptr;
            for (qsizetype length = std::min(longestCounted, run.size() - p); length >= 2 && !found && !whole;
                 --length) {
                const QString key = run.mid(p, length);
                if (const auto it = dictionaryCounted.constFind(key); it != dictionaryCounted.cend())
                    whole = &*it;
                else if (const auto c = counted.constFind(key); c != counted.cend())
                    found = &*c;
            }
            // A counted number under a hundred after hundreds or thousands (ニセン+ニジューロクネン),
            // where longer than the counted number found (センジューゴエン, not センジ).
            CountedWords joined;
            qsizetype foundLength = found ? found->number.size() + found->counter.size() : 0;
            for (const Word& w : whole ? whole->words : Analysis())
                foundLength += w.pronunciation.size();
            for (qsizetype length = std::min(longestHundreds, run.size() - p); length >= 2 && found != &joined;
                 --length) {
                const auto h = hundreds.constFind(run.mid(p, length));
                if (h == hundreds.cend())
                    continue;
                for (qsizetype rest = std::min(longestCounted, run.size() - p - length); rest >= 2; --rest) {
                    const auto c = counted.constFind(run.mid(p + length, rest));
                    if (c == counted.cend() || c->value == 0 || c->value >= 100)
                        continue;
                    if (length + rest > foundLength
                        && numbers::countedNumber(*h + c->value, *c->row, false) == run.mid(p, length + rest)) {
                        joined = {run.mid(p, length) + c->number, c->counter, c->row, *h + c->value};
                        found = &joined;
                        whole = nullptr;
                    }
                    break;
                }
            }
            // Tens before a digit the counter reads whole (ジュー+ヨッカ, ニジュー+ヨッカ): ジュー alone
            // is one word with it (ジューヨッカ), tens with a digit are a word and phrase of their own.
            if (found) // after the hundreds too
                foundLength = found->number.size() + found->counter.size();
            {
                const WholeCounted* tensWhole = nullptr;
                for (auto t = tens.cbegin(); t != tens.cend() && !tensWhole; ++t) {
                    if (!QStringView(run).mid(p).startsWith(t.key()))
                        continue;
                    for (qsizetype length = std::min(longestCounted, run.size() - p - t.key().size()); length >= 2;
                         --length) {
                        const auto w = dictionaryCounted.constFind(run.mid(p + t.key().size(), length));
                        if (w == dictionaryCounted.cend() || !w->row || w->words.size() != 1)
                            continue;
                        const auto digit = std::find(w->row->whole.cbegin(), w->row->whole.cend(), w.key());
                        if (digit == w->row->whole.cend() || digit.key() >= 10 || t.key().size() + length <= foundLength
                            || numbers::countedNumber(*t + digit.key(), *w->row, false)
                                != run.mid(p, t.key().size() + length))
                            continue;
                        // As the dictionary has them: 二十 a noun of its own, 十四日 one word.
                        Word tail = w->words[0];
                        const QList<numbers::Word> parts = numbers::numberWords(*t);
                        QStringList texts;
                        for (const numbers::Word& part : parts)
                            texts << part.text;
                        // ジュー keeps its own accent in the word (ジュ\ーヨッカ).
                        const int ownAccent = numberWords.value(texts.front()).accent;
                        const int tensAccent = texts.size() == 1 ? ownAccent : leadingNumberAccent(texts, ownAccent);
                        if (texts.size() == 1) {
                            tail.accent = tensAccent;
                            tail.surface = tail.pronunciation = t.key() + tail.pronunciation;
                        } else {
                            Word tensWord = tail;
                            tensWord.surface = tensWord.pronunciation = t.key();
                            tensWord.accent = tensAccent;
                            split << tensWord;
                        }
                        split << tail;
                        p += t.key().size() + length;
                        tensWhole = &*w;
                        break;
                    }
                }
                if (tensWhole) {
                    lastRow = tensWhole->row;
                    endsInCounter = false;
                    takeSpan(tensWhole->row);
                    continue;
                }
            }
            // A number no counter follows (302号室, 345型, 1234), where it ends a word of the run and
            // no counted number found here does (センニヒャク+サンジ of センニヒャクサンジューヨン): its
            // numerals, phrased as a counted number's are (サンビャク|ニ, not サン|ビャクニ).
            CountedWords plainWords;
            qsizetype foundEnd = p + (found ? found->number.size() + found->counter.size() : 0);
            for (const Word& w : whole ? whole->words : Analysis())
                foundEnd += w.pronunciation.size();
            if ((!found && !whole) || !boundaries.contains(foundEnd)) {
                for (qsizetype length = std::min<qsizetype>(20, run.size() - p); length >= 4 && length > foundEnd - p;
                     --length) {
                    const std::uint64_t value
                        = boundaries.contains(p + length) ? plainValue(QStringView(run).mid(p, length)) : 0;
                    if (value > 10) {
                        plainWords = {run.mid(p, length), QString(), nullptr, value};
                        found = &plainWords;
                        whole = nullptr;
                        break;
                    }
                }
            }
            // Where another counter reads the same, the one the normaliser marked (ニカイ is 二階
            // here, not 二回): the first mark left for this reading.
            CountedWords markedWords;
            if (const Counter* current = whole ? whole->row
                    : found                    ? found->row
                                               : nullptr;
                current && current->sharesReading) {
                const auto m = std::find_if(marks.cbegin(), marks.cend(),
                                            [&](const Counter* c) { return c->reading == current->reading; });
                if (m != marks.cend()) {
                    const Counter* chosen = *m;
                    marks.erase(m);
                    QString said;
                    for (const Word& w : whole ? whole->words : Analysis())
                        said += w.pronunciation;
                    const auto c = whole ? counted.constFind(said) : counted.cend();
                    if (chosen != current && (found || c != counted.cend())) {
                        markedWords = found ? *found : *c;
                        markedWords.row = chosen;
                        found = &markedWords;
                        whole = nullptr;
                    }
                }
            }
            const Counter* row = whole ? whole->row : found ? found->row : nullptr;
            if (whole) {
                split << whole->words;
                for (const Word& w : whole->words)
                    p += w.pronunciation.size();
            }
            if (!found && !whole) {
                // Ten thousands or more that no counted number starts with (イチマン of
                // イチマンニセンサンビャクヨンジューゴエン): a phrase of their own, and the rest read on.
                const qsizetype big = bigUnitLength(run, p);
                if (big == 0)
                    break;
                Word numeral;
                numeral.surface = numeral.pronunciation = run.mid(p, big);
                numeral.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("数"), QStringLiteral("*"),
                                           QStringLiteral("*")};
                numeral.chainRule = QStringLiteral("C3");
                numeral.chainFlag = 0;
                numeral.accent = leadingNumberAccent({numeral.pronunciation}, 0);
                split << numeral;
                p += big;
                lastRow = nullptr;
                endsInCounter = false;
                continue;
            }
            if (found) {
                // The number as its numerals (三+十), and a digit after a unit starting a phrase of its
                // own (二十|一時, 五千|五百円): each part before the last stands alone.
                QList<QStringList> phrases = {{found->number}};
                if (found->value > 10) {
                    const QList<numbers::Word> parts = numbers::numberWords(found->value);
                    QStringList texts;
                    QString before;
                    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
                        texts << parts[k].text;
                        before += parts[k].text;
                    }
                    if (found->number.startsWith(before) && found->number.size() > before.size()) {
                        texts << found->number.mid(before.size()); // the last numeral as the counter changes it
                        phrases = {{}};
                        // A ten, hundred or thousand said alone, not as a multiple (十, not 三十).
                        const auto bare = [&](qsizetype k) {
                            const numbers::Unit u = parts[k].unit;
                            return (u == numbers::Unit::Ten || u == numbers::Unit::Hundred
                                    || u == numbers::Unit::Thousand)
                                && (k == 0 || parts[k - 1].unit != numbers::Unit::None);
                        };
                        for (qsizetype k = 0; k < parts.size(); ++k) {
                            // Each multiple of a unit after a unit starts a phrase (サンビャク|ヨンジュー|ゴ,
                            // ニセン|ジューネン), but what follows a unit said alone joins it: ジュークジ
                            // and センキューヒャク are said as one, as ジューゴフン.
                            const bool starts = parts[k].digit > 0
                                || (parts[k].unit != numbers::Unit::None && k > 0
                                    && parts[k - 1].unit != numbers::Unit::None);
                            if (k > 0 && starts && parts[k - 1].unit != numbers::Unit::None && !bare(k - 1)
                                && found->counter != QStringLiteral("ガツ")) // 十二月 is one name
                                phrases.append(QStringList());
                            phrases.back() << texts[k];
                        }
                    }
                }
                for (qsizetype ph = 0; ph < phrases.size(); ++ph) {
                    const bool last = ph + 1 == phrases.size();
                    for (qsizetype k = 0; k < phrases[ph].size(); ++k) {
                        const QString& said = phrases[ph][k];
                        Word numeral = numberWords.value(said);
                        if (numeral.pronunciation.isEmpty()) {
                            numeral.chainRule = QStringLiteral("C3");
                            numeral.accent = 0;
                        }
                        numeral.accent = tables::numberAccents().part.value(said, numeral.accent);
                        numeral.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("数"), QStringLiteral("*"),
                                                   QStringLiteral("*")}; // 何 too, before a counter
                        numeral.surface = numeral.pronunciation = said;
                        numeral.marked.clear();
                        numeral.chainFlag = k == 0 ? 0 : 1;
                        if (!last) {
                            // A part standing alone has the accent the voice knows for it (ニ\ジュー).
                            if (k == 0)
                                numeral.accent = leadingNumberAccent(phrases[ph], numeral.accent);
                            else
                                numeral.chainRule
                                    = QStringLiteral("C5"); // the accent stays where the first part put it
                        } else if (k > 0) {
                            // Before a counter the counter places the nucleus; a number with none
                            // falls where its last numeral does (ジューヨ\ン, ニジューサ\ン).
                            numeral.chainRule = found->row ? QStringLiteral("C3") : QStringLiteral("C1");
                        }
                        split << numeral;
                        p += said.size();
                    }
                }
                if (found->row) {
                    Word counter = counterWords.value(found->row);
                    counter.surface = counter.pronunciation = found->counter;
                    counter.marked.clear();
                    if (found->row->roundFlat && found->value >= 100) {
                        const numbers::Unit last = numbers::numberWords(found->value).back().unit;
                        if (last != numbers::Unit::None && last != numbers::Unit::Ten)
                            counter.chainRule = QStringLiteral("C4"); // flat
                    }
                    // A last phrase said as a count the table gives whole is accented as that count
                    // (サンジュー|イチニチ as イチニチ, イチニ\チ).
                    const auto whole
                        = found->row->wholeAccent.constFind(phrases.back().join(QString()) + found->counter);
                    if (phrases.size() > 1 && whole != found->row->wholeAccent.cend()) {
                        // Its first numeral carries the count's nucleus, and the words after it keep it.
                        const qsizetype first = split.size() - phrases.back().size();
                        split[first].accent = *whole;
                        for (qsizetype k = first + 1; k < split.size(); ++k)
                            split[k].chainRule = QStringLiteral("C5");
                        counter.chainRule = QStringLiteral("C5");
                    }
                    split << counter;
                    p += found->counter.size();
                }
            }
            lastRow = row;
            endsInCounter = found != nullptr && found->row;
            if (row)
                takeSpan(row);
        }
        // The counted numbers must end where a word of the run ends (ニジュッパーセント|オフ); the words
        // after them stay.
        while (p > 0 && !boundaries.contains(p)) {
            p -= split.back().pronunciation.size();
            split.removeLast();
        }
        if (kanaAfter > 0 && p != run.size()) {
            --end;
            words.remove(end, 1 + kanaReadAgain);
            words.insert(end, cut);
            run.chop(kanaAfter);
            boundaries.removeLast();
        }
        if (p > 0) {
            const qsizetype replaced = boundaries.indexOf(p) + 1;
            // 後 after a span of time, which the dictionary took together with the kana after it
            // as one unknown word (ゴに): 後, then those kana read again.
            if (p == run.size() && end < words.size() && lastRow && words[end].pos.isEmpty()
                && words[end].surface.size() > 1 && words[end].surface.front() == u'ゴ'
                && text::inHiraganaBlock(words[end].surface[1])) {
                const Analysis tail = parse(words[end].surface.mid(1));
                if (!after.pronunciation.isEmpty() && !tail.isEmpty()) {
                    words.removeAt(end);
                    split << after;
                    for (qsizetype k = 0; k < tail.size(); ++k)
                        words.insert(end + k, tail[k]);
                }
            }
            // The counter with 半 after it as the dictionary's one word (ハチ+ジハン).
            const auto half = lastRow ? halfCounterWords.constFind(lastRow) : halfCounterWords.cend();
            if (p == run.size() && end < words.size() && endsInCounter && half != halfCounterWords.cend()
                && words[end].surface == QStringLiteral("半")) {
                Word merged = *half;
                merged.surface = merged.pronunciation = split.back().pronunciation + words[end].pronunciation;
                merged.marked.clear();
                merged.chainFlag = 1;
                split.back() = merged;
                words.removeAt(end);
            } else if (p == run.size() && endsInCounter && lastRow) {
                besideNumber(words, end, QStringLiteral("三") + counterSpellings.value(lastRow));
            } else if (p == run.size() && lastRow) {
                nounAfterCount(words, end); // after a count read whole (ミッカ, ヒトバン): 3日水を ミズ
            }
            besideNumber(words, i);
            words.remove(i, replaced);
            for (qsizetype k = 0; k < split.size(); ++k)
                words.insert(i + k, split[k]);
            end += split.size() - replaced;
        } else if (i > 0 && words[i - 1].pos.value(2) == QStringLiteral("人名")) {
            // Katakana read as written (a fraction, ヨンブンノイッポン) after a word the dictionary
            // took for a name beside them (大根 オーネ): the word as it finds it before a numeral.
            besideNumber(words, i);
        }
        i = end - 1;
    }
}

// A kanji after a count that the dictionary, beside the katakana, took for a suffix in its Chinese
// or voiced reading, where a particle follows it: a noun of its own (2回薬を飲む クスリ, not the
// ヤク of 胃腸薬; 3回手を洗う テ), said as the dictionary says it alone. Not the suffixes that do
// follow a count (3日後に, 2人分を, 3年生が, 2日間の …).
bool ReaderImpl::nounAfterCount(Analysis& words, qsizetype at)
{
    static const QString countSuffixes = QStringLiteral(
        "目分用間後前生児型式号位組色代世語中内毎強弱余半頃程版巻部形戦勝敗差連面着期次回度様殿宛越置末");
    if (at + 1 >= words.size())
        return false;
    const Word& word = words[at];
    const Word& next = words[at + 1];
    if (word.surface.size() != 1 || !text::isKanji(word.surface.front()) || word.pos.value(1) != QStringLiteral("接尾")
        || countSuffixes.contains(word.surface.front()) || next.pos.value(0) != QStringLiteral("助詞"))
        return false;
    const Analysis alone = parse(word.surface + next.surface);
    if (alone.size() != 2 || alone.front().surface != word.surface
        || alone.front().pos.value(0) != QStringLiteral("名詞") || alone.front().pos.value(1) == QStringLiteral("接尾")
        || alone.front().pronunciation == word.pronunciation)
        return false;
    words[at] = alone.front();
    return true;
}

// The words beside a counted number written in katakana, where the dictionary takes them for what
// they are not beside katakana: the word before it (毎日 the newspaper, と joining nouns, before
// サンカイ, ニジ) is the word it finds, with the words before it, before a numeral; and the noun
// after it (目 the eye, ご+と) is the one it finds after the number and its counter in kanji (五本+目
// the suffix, 三ヶ月+ごと); each only where it says the same. With `counted` (三本), the words from
// `at` on; else the word before `at`.
void ReaderImpl::besideNumber(Analysis& words, qsizetype at, const QString& counted)
{
    const auto plain = [](const Word& w) { return !w.isPause() && !w.pos.isEmpty() && w.surface != w.pronunciation; };
    if (counted.isEmpty()) {
        qsizetype from = at;
        QString before;
        while (from > 0 && plain(words[from - 1]))
            before.prepend(words[--from].surface);
        if (from == at)
            return;
        Word& last = words[at - 1];
        // A particle alone, with nothing before it, is no guide (が before 三 is a conjunction).
        if (at - from == 1 && last.pos.value(0) != QStringLiteral("名詞"))
            return;
        const Analysis again = parse(before + QStringLiteral("三"));
        QString surfaces;
        for (const Word& w : again) {
            if (surfaces.size() + w.surface.size() == before.size()) {
                // The same reading; or a common noun where, beside the katakana, the dictionary took
                // the word for a name (大根 オーネ before ヨンブンノイッポン).
                const bool name = last.pos.value(1) == QStringLiteral("固有名詞")
                    && last.pos.value(2) == QStringLiteral("人名") && w.pos.value(0) == QStringLiteral("名詞")
                    && w.pos.value(1) != QStringLiteral("固有名詞");
                if (w.surface == last.surface && (w.pronunciation == last.pronunciation || name))
                    last = w;
                return;
            }
            surfaces += w.surface;
            if (surfaces.size() >= before.size())
                return;
        }
        return;
    }
    if (nounAfterCount(words, at))
        return;
    qsizetype to = at;
    QString rest;
    while (to < words.size() && plain(words[to]))
        rest += words[to++].surface;
    if (to == at)
        return;
    const Analysis again = parse(counted + rest);
    qsizetype first = 0;
    for (qsizetype length = 0; first < again.size() && length < counted.size(); ++first)
        length += again[first].surface.size();
    if (first >= again.size() || again[first].pos.value(0) != QStringLiteral("名詞"))
        return;
    // The original words that make up the noun found.
    const Word& noun = again[first];
    QString surface, said;
    qsizetype k = at;
    while (k < to && surface.size() < noun.surface.size()) {
        surface += words[k].surface;
        said += words[k++].pronunciation;
    }
    // The same reading; or a noun of its own where, beside the katakana, the dictionary took the
    // word for a suffix (三回+歯 is ハ, not the パ of 出っ歯). With a particle after it the word was
    // already read alone above, and that reading stands (3回火を ヒ, not the カ of 火曜).
    const bool particleAfter = at + 1 < words.size() && words[at + 1].pos.value(0) == QStringLiteral("助詞");
    const bool ownNoun = k == at + 1 && !particleAfter && words[at].pos.value(1) == QStringLiteral("接尾")
        && noun.pos.value(1) != QStringLiteral("接尾");
    if (surface != noun.surface || (said != noun.pronunciation && !ownNoun))
        return;
    words.remove(at, k - at);
    words.insert(at, noun);
}

} // namespace kanetoki::speech
