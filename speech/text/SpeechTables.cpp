// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechTables.h"

#include "Counters.h"
#include "TextClasses.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kanetoki::speech::tables {
namespace {

// Reads a table a line at a time: parse takes the line and returns what is wrong with it, or an
// empty string. The lines that do not parse, as "file:line: what is wrong", and a missing table.
template<typename Parse> QStringList readTable(const QString& file, Parse parse)
{
    QStringList errors;
    QString error;
    // A line that fails adds its message and the loop goes on, so one bad entry does not cost the
    // rest of the table. What is wrong with the file as a whole goes after the messages for its
    // lines.
    for (const TableLine& line : tableLines(tableText(file, &error))) {
        const QString wrong = parse(line);
        if (!wrong.isEmpty())
            errors << QStringLiteral("%1:%2: ").arg(file).arg(line.number) + wrong;
    }
    if (!error.isEmpty())
        errors << error;
    return errors;
}

// A reading for each of the characters first, first + 1, … (0 to 9, a to z), one a line.
template<std::size_t N> struct CharReadings
{
    // Indexed by the character's distance from first; an empty string stands for a character
    // without a reading.
    std::array<QString, N> readings;
    QStringList errors;
};

template<std::size_t N> CharReadings<N> charReadings(const QString& file, char16_t first, const QString& expected)
{
    CharReadings<N> t;
    t.errors = readTable(file, [&](const TableLine& line) {
        const QString& c = line.fields.value(0);
        // The order of the tests matters: the field count and the length of c are settled before
        // c[0] and fields[1] are touched. With first '0' and N 10, only '0' to '9' pass, which
        // keeps the index below inside the array. A character given twice keeps its later reading.
        if (line.fields.size() != 2 || c.size() != 1 || c[0] < first || c[0].unicode() >= first + N
            || !isReading(line.fields[1]))
            return expected;
        t.readings[c[0].unicode() - first] = line.fields[1];
        return QString();
    });
    for (std::size_t i = 0; i < N; ++i) {
        if (t.readings[i].isEmpty())
            t.errors << QStringLiteral("%1: no reading for %2").arg(file, QChar(char16_t(first + i)));
    }
    return t;
}

const CharReadings<10>& digits()
{
    // Read on the first call and kept until the program ends, so the references handed out stay
    // good. C++ makes the initialisation of such a static safe when several threads ask first. The
    // other tables here are held the same way.
    static const auto table
        = charReadings<10>(QStringLiteral("digits.txt"), u'0', QStringLiteral("expected a digit and its reading"));
    return table;
}

const CharReadings<26>& letters()
{
    static const auto table = charReadings<26>(QStringLiteral("letters.txt"), u'a',
                                               QStringLiteral("expected a lower-case letter and its reading"));
    return table;
}

struct LatinWords
{
    QHash<QString, QString> words;
    QStringList errors;
};

const LatinWords& latinWordTable()
{
    static const LatinWords table = [] {
        LatinWords t;
        t.errors = readTable(QStringLiteral("latin-words.txt"), [&t](const TableLine& line) {
            const QString& w = line.fields.value(0);
            // Both ends must be letters, so a hyphen can only stand inside: e-mail passes, -mail
            // and mail- do not. The test for empty comes first because front() and back() need a
            // character.
            const bool word = !w.isEmpty() && text::isAsciiLetter(w.front()) && text::isAsciiLetter(w.back())
                && std::all_of(w.cbegin(), w.cend(), [](QChar c) { return (c >= u'a' && c <= u'z') || c == u'-'; });
            if (line.fields.size() != 2 || !word || !isReading(line.fields[1]))
                return QStringLiteral("expected a word in lower-case letters and its reading");
            // The first reading stays; the second line is only reported.
            if (t.words.contains(w))
                return QStringLiteral("%1 is listed twice").arg(w);
            t.words.insert(w, line.fields[1]);
            return QString();
        });
        return t;
    }();
    return table;
}

struct Weekdays
{
    QHash<QChar, Weekday> days;
    // The same characters as the keys of days, asked before the hash is searched. The two must be
    // filled together, or a weekday that was read would not be found.
    CharSet kanji;
    QStringList errors;
};

const Weekdays& weekdays()
{
    static const Weekdays table = [] {
        Weekdays t;
        t.errors = readTable(QStringLiteral("weekdays.txt"), [&t](const TableLine& line) {
            const QStringList& f = line.fields;
            if (f.size() != 3 || f[0].size() != 1 || !text::isKanji(f[0][0]) || !isReading(f[1]) || !isReading(f[2]))
                return QStringLiteral("expected a kanji and its two readings");
            t.days.insert(f[0][0], {f[1], f[2]});
            t.kanji.insert(f[0][0]);
            return QString();
        });
        return t;
    }();
    return table;
}

// Six thousand kanji: their readings kept as one text, each kanji pointing into it, rather than as
// thousands of lists of strings.
struct KanjiReadings
{
    struct Entry
    {
        char16_t kanji;
        bool chinese; // the readings are on readings
        // An offset rather than a pointer, because text is still growing, and may move, while the
        // entries are made.
        std::uint32_t at; // the readings in `text`, split by spaces
        std::uint32_t size;
        bool operator<(char16_t k) const { return kanji < k; }
    };
    std::vector<Entry> entries; // sorted by kanji
    QString text;
    QStringList errors;

    // A binary search, so it holds only once entries is sorted. lower_bound gives the first entry
    // not below k, which may be another kanji or the end; hence the second test. Null when the
    // kanji is not in the table.
    const Entry* find(QChar k) const
    {
        const auto it = std::lower_bound(entries.cbegin(), entries.cend(), k.unicode());
        return it != entries.cend() && it->kanji == k.unicode() ? &*it : nullptr;
    }
};

const KanjiReadings& kanjiReadingTable()
{
    static const KanjiReadings table = [] {
        KanjiReadings t;
        t.entries.reserve(6400);
        t.errors = readTable(QStringLiteral("kanji-readings.txt"), [&t](const TableLine& line) {
            const QStringList& f = line.fields;
            const bool on = f.value(1) == QStringLiteral("on");
            const bool kun = f.value(1) == QStringLiteral("kun");
            // An on line may list several readings, a kun line exactly one. The size is tested
            // first, since f[0] and the range from the third field on rely on it.
            if (f.size() < 3 || f[0].size() != 1 || !text::isKanji(f[0][0]) || !(on || (kun && f.size() == 3))
                || !std::all_of(f.cbegin() + 2, f.cend(), [](const QString& r) { return isReading(r); }))
                return QStringLiteral("expected a kanji, on and its readings or kun and one reading");
            const QString readings = f.mid(2).join(u' ');
            // The offset is the length of text before the readings are added, so this must come
            // before the append. If text is 10 long and the readings are two single kana, joined
            // they take 3: this entry gets 10 and 3, and the next one starts at 13.
            t.entries.push_back({f[0][0].unicode(), on, std::uint32_t(t.text.size()), std::uint32_t(readings.size())});
            t.text += readings;
            return QString();
        });
        // Only the entries move; their offsets into text stay right. Being stable, the sort keeps
        // the lines for one kanji in file order, so find() gives the one listed first.
        std::stable_sort(
            t.entries.begin(), t.entries.end(),
            [](const KanjiReadings::Entry& x, const KanjiReadings::Entry& y) { return x.kanji < y.kanji; });
        // Equal kanji are neighbours after the sort, so comparing each with the one before it is
        // enough. The repeats are reported but stay in the table.
        for (std::size_t i = 1; i < t.entries.size(); ++i) {
            if (t.entries[i].kanji == t.entries[i - 1].kanji)
                t.errors << QStringLiteral("kanji-readings.txt: %1 is listed twice").arg(QChar(t.entries[i].kanji));
        }
        t.text.squeeze();
        return t;
    }();
    return table;
}

struct Overrides
{
    // The overrides that begin with a character, longest surface first once the table is built.
    QHash<QChar, QList<ReadingOverride>> byFirst;
    CharSet first;
    QList<WordOverride> words;
    QStringList errors;
};

const Overrides& overrides()
{
    static const Overrides table = [] {
        Overrides t;
        // Needed only while reading, and shared by both kinds of line. It keeps the field as
        // written, so 日本 and +日本 count as two different entries and may both be listed.
        QStringList seen;
        t.errors = readTable(QStringLiteral("reading-overrides.txt"), [&t, &seen](const TableLine& line) {
            const QStringList& f = line.fields;
            if (f.size() == 2 && f[0].contains(u'+')) {
                // Words as the dictionary parts them, each with its reading or * for its own; a
                // word alone is written +日本.
                const QStringList surfaces = f[0].startsWith(u'+') ? QStringList {f[0].mid(1)} : f[0].split(u'+');
                const QStringList readings = f[1].split(u'+');
                // An empty piece, as from two + in a row, is refused. So is a + left inside a
                // word: a line that starts with + is not split, so +A+B would otherwise become the
                // single word A+B.
                const bool ok = surfaces.size() == readings.size()
                    && std::none_of(surfaces.cbegin(), surfaces.cend(),
                                    [](const QString& w) { return w.isEmpty() || w.contains(u'+'); })
                    && std::all_of(readings.cbegin(), readings.cend(),
                                   [](const QString& r) { return r == QStringLiteral("*") || isReading(r); });
                if (!ok)
                    return QStringLiteral("expected words joined by + and as many readings (or *)");
                if (seen.contains(f[0]))
                    return QStringLiteral("%1 is listed twice").arg(f[0]);
                seen << f[0];
                t.words.append({surfaces, readings});
                return QString();
            }
            if (f.size() != 2 || !isReading(f[1]))
                return QStringLiteral("expected a word and its reading");
            // Full-width ＡＢＣ, for one, becomes ABC under NFKC and is refused here.
            if (f[0].normalized(QString::NormalizationForm_KC) != f[0])
                return QStringLiteral("%1 changes under NFKC and would never be found").arg(f[0]);
            if (seen.contains(f[0]))
                return QStringLiteral("%1 is listed twice").arg(f[0]);
            seen << f[0];
            t.byFirst[f[0].front()].append({f[0], f[1]});
            t.first.insert(f[0].front());
            return QString();
        });
        // Longest first, so that whoever takes the first surface that fits gets the longest: one
        // of three characters is tried before one of two. Equal lengths keep their file order.
        for (QList<ReadingOverride>& list : t.byFirst) {
            std::stable_sort(list.begin(), list.end(), [](const ReadingOverride& a, const ReadingOverride& b) {
                return a.surface.size() > b.surface.size();
            });
        }
        return t;
    }();
    return table;
}

} // namespace

const QString& digitReading(int digit)
{
    static const QString none;
    return digit >= 0 && digit <= 9 ? digits().readings[digit] : none;
}

// Capitals share the lower-case readings: Q is 16 places after A, as q is after a. Any other
// character, full-width letters included, gets the empty string.
const QString& letterReading(QChar letter)
{
    static const QString none;
    const char16_t u = letter.unicode();
    if (u >= u'a' && u <= u'z')
        return letters().readings[u - u'a'];
    if (u >= u'A' && u <= u'Z')
        return letters().readings[u - u'A'];
    return none;
}

// The first reading listed, whether on or kun; empty for a kanji not in the table. Working on a
// view copies only the reading that is returned.
QString kanjiReading(QChar kanji)
{
    const KanjiReadings& table = kanjiReadingTable();
    const KanjiReadings::Entry* e = table.find(kanji);
    return e ? QStringView(table.text).mid(e->at, e->size).split(u' ').front().toString() : QString();
}

// Empty for a kanji listed with a kun reading as well as for one not listed. saidInChinese() then
// has nothing to try, so a word with such a kanji does not count as said in Chinese.
QStringList chineseReadings(QChar kanji)
{
    const KanjiReadings& table = kanjiReadingTable();
    const KanjiReadings::Entry* e = table.find(kanji);
    if (!e || !e->chinese)
        return {};
    return table.text.mid(e->at, e->size).split(u' ');
}

const QHash<QString, QString>& latinWords()
{
    return latinWordTable().words;
}

// Points into the table, so the caller does not own it; null when the character is not a weekday's
// kanji.
const Weekday* weekday(QChar kanji)
{
    const Weekdays& table = weekdays();
    if (!table.kanji.contains(kanji))
        return nullptr;
    const auto& days = table.days;
    const auto it = days.constFind(kanji);
    return it == days.cend() ? nullptr : &*it;
}

// In file order, not sorted by length as the plain overrides are.
const QList<WordOverride>& wordOverrides()
{
    return overrides().words;
}

const QList<ReadingOverride>& readingOverridesFrom(QChar c)
{
    static const QList<ReadingOverride> none;
    const Overrides& table = overrides();
    if (!table.first.contains(c))
        return none;
    const auto& byFirst = table.byFirst;
    const auto it = byFirst.constFind(c);
    return it == byFirst.cend() ? none : *it;
}

const CharSet& readingOverrideFirsts()
{
    return overrides().first;
}

namespace {

struct Emoji
{
    // Keyed by the first UTF-16 unit, not the whole character: 🙆 is D83D DE46 and is filed under
    // D83D, together with the other emoji that share that high surrogate.
    QHash<QChar, QList<EmojiName>> byFirst;
    CharSet first;
    QStringList errors;
};

const Emoji& emoji()
{
    static const Emoji table = [] {
        Emoji t;
        t.errors = readTable(QStringLiteral("emoji.txt"), [&t](const TableLine& line) {
            if (line.fields.size() != 2)
                return QStringLiteral("expected an emoji and its name");
            // The normaliser takes joiners and variation selectors out before it reads (🙆‍♂️ is 🙆♂).
            QString key = line.fields[0];
            key.remove(QChar(0x200D)).remove(QChar(0xFE0F)).remove(QChar(0xFE0E));
            // Spellings that differ only in the characters taken out become one key; the first
            // name is kept and no error is given. An empty key has to be caught before front() is
            // called.
            if (key.isEmpty()
                || std::any_of(t.byFirst[key.front()].cbegin(), t.byFirst[key.front()].cend(),
                               [&](const EmojiName& e) { return e.emoji == key; }))
                return QString(); // the same emoji once more, or nothing left of it
            t.byFirst[key.front()].append({key, line.fields[1]});
            t.first.insert(key.front());
            return QString();
        });
        for (QList<EmojiName>& list : t.byFirst) {
            // Longest first, so a sequence is met before a shorter emoji that it begins with.
            // Sizes are in UTF-16 units.
            std::stable_sort(list.begin(), list.end(),
                             [](const EmojiName& a, const EmojiName& b) { return a.emoji.size() > b.emoji.size(); });
        }
        return t;
    }();
    return table;
}

} // namespace

const QList<EmojiName>& emojiFrom(QChar c)
{
    static const QList<EmojiName> none;
    const Emoji& table = emoji();
    if (!table.first.contains(c))
        return none;
    // There is no test for the end here: it relies on first and byFirst having been given the same
    // characters when the table was read.
    return table.byFirst.find(c).value();
}

const CharSet& emojiFirsts()
{
    return emoji().first;
}

namespace {
struct NumberAccentTable
{
    NumberAccents accents;
    QStringList errors;
};

const NumberAccentTable& numberAccentTable()
{
    static const NumberAccentTable table = [] {
        NumberAccentTable t;
        t.errors = readTable(QStringLiteral("number-accents.txt"), [&](const TableLine& line) {
            const QString& kind = line.fields.value(0);
            const QString& word = line.fields.value(1);
            bool ok = false;
            const int accent = line.fields.value(2).toInt(&ok);
            // The accent runs from 0 to the length of the reading, so a reading of three
            // characters takes 0 to 3. A missing or non-numeric field leaves ok false and is
            // refused too.
            if (line.fields.size() != 3 || !ok || !isReading(word) || accent < 0 || accent > word.size()
                || (kind != QStringLiteral("part") && kind != QStringLiteral("alone")))
                return QStringLiteral("expected part or alone, a reading and its accent");
            (kind == QStringLiteral("part") ? t.accents.part : t.accents.alone).insert(word, accent);
            return QString();
        });
        return t;
    }();
    return table;
}
} // namespace

const NumberAccents& numberAccents()
{
    return numberAccentTable().accents;
}

// Asking for the errors also reads whichever tables have not been used yet. An empty list means
// that no table had anything to report.
QStringList tableErrors()
{
    return digits().errors + letters().errors + latinWordTable().errors + kanjiReadingTable().errors + weekdays().errors
        + overrides().errors + emoji().errors + CounterTable::instance().errors() + numberAccentTable().errors;
}

} // namespace kanetoki::speech::tables
