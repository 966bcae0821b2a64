// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Counters.h"

#include "TextClasses.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace kanetoki::speech {
namespace {

using tables::isReading;

// "1,6,8,10" → the endings, when every one is among `allowed`.
std::optional<Endings> endings(QStringView list, Endings allowed)
{
    static constexpr std::pair<QStringView, Ending> names[] = {
        {u"1", EndsInOne},       {u"3", EndsInThree},       {u"4", EndsInFour},
        {u"6", EndsInSix},       {u"8", EndsInEight},       {u"10", EndsInTen},
        {u"100", EndsInHundred}, {u"1000", EndsInThousand}, {u"10000", EndsInTenThousand},
    };
    Endings e = 0;
    for (QStringView name : list.split(u',')) {
        const auto it
            = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return n.first == name; });
        // An unknown name, or one outside `allowed`, refuses the whole list. So does an empty
        // list, because split then yields one empty piece that matches no name.
        if (it == std::end(names) || !(it->second & allowed))
            return std::nullopt;
        e |= it->second;
    }
    return e;
}

// A plain decimal number, or nothing when the text is empty, too large for 64 bits or holds more
// than digits. toULongLong alone would also take "+5" or surrounding spaces, hence the check of
// each character.
std::optional<std::uint64_t> number(QStringView s)
{
    bool ok = false;
    const std::uint64_t n = s.toULongLong(&ok);
    if (!ok || s.isEmpty() || !std::all_of(s.cbegin(), s.cend(), text::isAsciiDigit))
        return std::nullopt;
    return n;
}

// Reads one entry of a `keep` field: an optional !X in front, a run of kanji numerals with a
// spelling of this counter, and an optional !Y behind. With the spelling 人, "!X一人!Y" gives
// unlessBefore X, written 一人 and unlessAfter Y.
std::optional<KeptSpelling> keptSpelling(QStringView entry, const QStringList& spellings)
{
    KeptSpelling k;
    // The leading mark has to be taken off first, or the search for the trailing one would find it
    // at position 0 and leave nothing of the entry. Its text runs up to the first kanji numeral.
    if (entry.startsWith(u'!')) {
        qsizetype i = 1;
        while (i < entry.size() && kanjiNumeral(entry[i]) < 0)
            ++i;
        k.unlessBefore = entry.mid(1, i - 1).toString();
        entry = entry.mid(i);
    }
    if (const qsizetype bang = entry.indexOf(u'!'); bang >= 0) {
        k.unlessAfter = entry.mid(bang + 1).toString();
        entry = entry.left(bang);
    }
    qsizetype run = 0;
    while (run < entry.size() && kanjiNumeral(entry[run]) >= 0)
        ++run;
    const QStringView rest = entry.mid(run);
    // After the numerals must come one of the row's own spellings, with at most one more character
    // behind it.
    const bool counted = std::any_of(spellings.cbegin(), spellings.cend(), [&](const QString& s) {
        return rest.startsWith(s) && rest.size() <= s.size() + 1;
    });
    if (run == 0 || entry.startsWith(u'〇') || !counted)
        return std::nullopt;
    k.written = entry.toString();
    return k;
}

// One row, or a message saying what is wrong with it.
std::optional<Counter> parseRow(const QStringList& f, QString* error)
{
    Counter c;
    if (f.size() < 2) {
        *error = QStringLiteral("expected spellings and a reading");
        return std::nullopt;
    }
    // A "-" leaves the spellings empty, which the check after the field loop accepts when the row
    // has a sign.
    if (f[0] != QStringLiteral("-")) {
        c.spellings = f[0].split(u',');
        for (const QString& s : c.spellings) {
            if (s.isEmpty() || s.normalized(QString::NormalizationForm_KC) != s) {
                *error = QStringLiteral("the spelling \"%1\" would never be found after NFKC").arg(s);
                return std::nullopt;
            }
        }
    }
    c.reading = f[1];
    if (!isReading(c.reading)) {
        *error = QStringLiteral("the reading \"%1\" is not katakana").arg(c.reading);
        return std::nullopt;
    }
    // The endings that each kind of sound change may list: "ッ:1,6" is accepted, while "ッ:3" makes
    // the row fail.
    constexpr Endings geminating = EndsInOne | EndsInSix | EndsInEight | EndsInTen | EndsInHundred;
    constexpr Endings inN = EndsInThree | EndsInFour | EndsInThousand | EndsInTenThousand;
    for (qsizetype i = 2; i < f.size(); ++i) {
        // Flags are compared with the whole field and the rest by the key before the first =, so
        // "span=1" matches no branch and is refused.
        const QStringView field = f[i];
        const qsizetype eq = field.indexOf(u'=');
        const QStringView key = eq < 0 ? field : field.left(eq);
        const QString value = eq < 0 ? QString() : field.mid(eq + 1).toString();
        bool ok = false;
        if (field == u"span") {
            ok = c.span = true;
        } else if (field == u"apart") {
            ok = c.apart = true;
        } else if (field == u"round-flat") {
            ok = c.roundFlat = true;
        } else if (field == u"no-kanji") {
            c.afterKanjiNumerals = false;
            ok = true;
        } else if (field == u"no-何") {
            c.howMany = false;
            ok = true;
        } else if (key.startsWith(u"ッ:")) {
            // The form after = may be left out here, which leaves afterSmallTsu empty; the ン:
            // field below requires one.
            const auto e = endings(key.mid(2), geminating);
            ok = e && (eq < 0 || isReading(value));
            c.smallTsu = e.value_or(0);
            c.afterSmallTsu = value;
        } else if (key.startsWith(u"ン:")) {
            const auto e = endings(key.mid(2), inN);
            ok = e && isReading(value);
            c.afterN = e.value_or(0);
            c.afterNForm = value;
        } else if (key.startsWith(u'~')) {
            const auto d = number(key.mid(1));
            // The length test refuses "~07", which number() would read as 7. The digit is used as
            // an index only once these checks have passed.
            ok = d && *d <= 9 && key.size() == 2 && isReading(value);
            if (ok)
                c.lastDigit[*d] = value;
        } else if (key.startsWith(u'月') || number(key)) {
            // READING or READING/ACCENT
            const bool afterMonth = key.startsWith(u'月');
            const auto n = number(afterMonth ? key.mid(1) : key);
            const qsizetype slash = value.indexOf(u'/');
            const QString reading = slash < 0 ? value : value.left(slash);
            bool accentOk = true;
            const int accent = slash < 0 ? 0 : value.mid(slash + 1).toInt(&accentOk);
            // "20=ハツカ/0" stores ハツカ for 20 with accent 0. The accent may not exceed the reading's
            // length in characters, and a slash with no number after it is refused.
            ok = n && isReading(reading) && accentOk && accent >= 0 && accent <= reading.size();
            if (ok) {
                (afterMonth ? c.wholeAfterMonth : c.whole).insert(*n, reading);
                // Stored only when written, so a missing accent stays distinct from 0. It is filed
                // under the reading, not the number, and shared by the 月 and plain forms.
                if (slash >= 0)
                    c.wholeAccent.insert(reading, accent);
            }
        } else if (key == u"accent") {
            const auto a = number(value);
            ok = a && *a <= std::uint64_t(c.reading.size());
            c.accent = ok ? int(*a) : -1;
        } else if (key == u"sign") {
            ok = value.size() == 1;
            c.sign = value.isEmpty() ? QChar() : value.front();
        } else if (key == u"fraction") {
            ok = isReading(value);
            c.fraction = value;
        } else if (key == u"not-before") {
            ok = !value.isEmpty();
            c.notBefore = value;
        } else if (key == u"keep") {
            ok = !value.isEmpty();
            // Entries are checked against the spellings read from the first column, so a row with
            // "-" there cannot have a keep field. One bad entry fails the row.
            for (QStringView entry : QStringView(value).split(u',')) {
                const auto k = keptSpelling(entry, c.spellings);
                ok = ok && k;
                if (k)
                    c.keep << *k;
            }
        }
        // Unknown keys end here too, since ok is still false. The row is dropped as a whole, so
        // values already set from a bad field do not get out.
        if (!ok) {
            *error = QStringLiteral("cannot read \"%1\"").arg(field);
            return std::nullopt;
        }
    }
    if (c.spellings.isEmpty() && c.sign.isNull()) {
        *error = QStringLiteral("a counter with no spelling needs a sign");
        return std::nullopt;
    }
    return c;
}

} // namespace

const CounterTable& CounterTable::instance()
{
    // Built once, on first use. The indexes point into m_rows, so the table may be moved out of
    // this lambda but not copied: a copy's pointers would still lead to the old rows.
    static const CounterTable table = [] {
        const QString file = QStringLiteral("counters.txt");
        QString error;
        const QByteArray text = tables::tableText(file, &error);
        CounterTable t(text, file);
        if (!error.isEmpty())
            t.m_errors.prepend(error);
        if (!t.m_errors.isEmpty())
            qWarning().noquote() << "Some counters are left out:" << t.m_errors.join(u'\n');
        return t;
    }();
    return table;
}

// Collects the good rows first and builds the indexes afterwards, because these keep pointers to
// rows and m_rows must have stopped growing by then. A bad row adds a message and the rest still
// load.
CounterTable::CounterTable(const QByteArray& utf8, const QString& file)
{
    const QList<tables::TableLine> lines = tables::tableLines(utf8);
    m_rows.reserve(size_t(lines.size()));
    QSet<QString> spellings;
    tables::CharSet signs;
    for (const tables::TableLine& line : lines) {
        QString error;
        std::optional<Counter> row = parseRow(line.fields, &error);
        if (row) {
            for (const QString& s : row->spellings) {
                if (spellings.contains(s))
                    error = QStringLiteral("%1 is already a counter").arg(s);
            }
            if (!row->sign.isNull() && signs.contains(row->sign))
                error = QStringLiteral("%1 is already a sign").arg(row->sign);
        }
        // parseRow sets a message whenever it returns no row, so past this check the row is there.
        if (!error.isEmpty()) {
            m_errors << QStringLiteral("%1:%2: %3").arg(file).arg(line.number).arg(error);
            continue;
        }
        // Entered only once the row is accepted, so a refused row does not block its spellings or
        // sign for a later one.
        for (const QString& s : row->spellings)
            spellings.insert(s);
        if (!row->sign.isNull())
            signs.insert(row->sign);
        m_rows.push_back(std::move(*row));
    }
    for (const Counter& row : m_rows) {
        for (const QString& s : row.spellings) {
            // front() needs a non-empty spelling, which parseRow has made sure of.
            m_byFirst[s.front()].append({s, &row});
            m_firsts.insert(s.front());
            m_bySpelling.insert(s, &row);
        }
    }
    for (const Counter& row : m_rows) {
        if (!row.sign.isNull())
            m_signs.insert(row.sign);
    }
    // A unit written only in Latin letters (km) is the same word as its katakana name (キロ): only
    // counters written in Japanese can mean two things by one reading.
    const auto inJapanese = [](const Counter& row) {
        return std::any_of(row.spellings.cbegin(), row.spellings.cend(),
                           [](const QString& s) { return !s.isEmpty() && text::isJapanese(s.front()); });
    };
    // Each row is compared with every other, so when two Japanese counters have the same reading
    // both get the flag, each on its own turn.
    for (Counter& row : m_rows) {
        for (const Counter& other : m_rows) {
            if (&other != &row && !row.reading.isEmpty() && other.reading == row.reading && inJapanese(row)
                && inJapanese(other))
                row.sharesReading = true;
        }
    }
    for (QList<CounterSpelling>& list : m_byFirst) {
        // Longest first, so that with both 時 and 時間 in the table a search taking the first match
        // finds 時間. Equal lengths keep the table's order.
        std::stable_sort(list.begin(), list.end(), [](const CounterSpelling& a, const CounterSpelling& b) {
            return a.text.size() > b.text.size();
        });
    }
    // The counters the readers of dates and times name; without them those read as plain numbers.
    for (const QString& needed : {QStringLiteral("時"), QStringLiteral("分"), QStringLiteral("秒"),
                                  QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")}) {
        if (!m_bySpelling.contains(needed))
            m_errors << QStringLiteral("%1: no counter %2").arg(file, needed);
    }
}

const QList<CounterSpelling>& CounterTable::spellingsFrom(QChar c) const
{
    // The shared empty list lets the function return a reference when no spelling starts with c.
    static const QList<CounterSpelling> none;
    if (!m_firsts.contains(c))
        return none;
    const auto it = m_byFirst.constFind(c);
    return it == m_byFirst.cend() ? none : *it;
}

const Counter& CounterTable::spelled(const QString& spelling) const
{
    // An unknown spelling gives this blank counter, so the result can be read without a null
    // check. It is not a row of the table and must not be passed to markOf.
    static const Counter none;
    return *m_bySpelling.value(spelling, &none);
}

namespace {
// Unicode's private use area, 6400 code points with no characters assigned, so one can stand for a
// row within a text.
constexpr char16_t kFirstMark = 0xE000;
constexpr char16_t kLastMark = 0xF8FF;
} // namespace

QChar CounterTable::markOf(const Counter& row) const
{
    // The mark is the row's position: the third row gives 0xE002. The subtraction needs a
    // reference to a row inside m_rows, not to a copy of one.
    return QChar(char16_t(kFirstMark + (&row - m_rows.data())));
}

const Counter* CounterTable::marked(QChar c) const
{
    // The reverse of markOf. With three rows 0xE002 gives the last one, while 0xE003, though in
    // the private range, gives null.
    if (c.unicode() < kFirstMark || c.unicode() > kLastMark || size_t(c.unicode() - kFirstMark) >= m_rows.size())
        return nullptr;
    return &m_rows[c.unicode() - kFirstMark];
}

const Counter* CounterTable::withSign(QChar sign) const
{
    // Rows without a sign hold a null one, so a null argument must not reach the loop, where it
    // would match the first of them.
    if (sign.isNull() || !m_signs.contains(sign))
        return nullptr;
    // The constructor refuses a sign already in use, so the first match is the only one.
    for (const Counter& row : m_rows) {
        if (row.sign == sign)
            return &row;
    }
    return nullptr;
}

} // namespace kanetoki::speech
