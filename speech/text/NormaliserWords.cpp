// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormaliserScanner.h"

#include "Normaliser.h"

#include "SpeechTables.h"
#include "TextClasses.h"

#include <algorithm>

// Words: the reading overrides, the days of the week, Latin words and letters.

namespace kanetoki::speech {
namespace {

QString latinReading(QStringView word)
{
    const QString lower = word.toString().toLower();
    if (const auto it = tables::latinWords().constFind(lower); it != tables::latinWords().cend())
        return *it;
    QString s;
    for (QChar c : lower)
        s += tables::letterReading(c);
    return s;
}

} // namespace

// A word the dictionary reads wrong here, from the table of reading overrides; the longest that
// matches wins. A word beginning with a digit or a numeral in kanji does not start inside a number
// written the same way, and reads as a number: a count may follow it (一杯三百円).
bool NormaliserScanner::readOverride()
{
    const QChar c = at(m_i);
    if (!m_overrideFirsts.contains(c) || (text::isAsciiDigit(c) && text::isAsciiDigit(at(m_i - 1)))
        || (kanjiNumeral(c) >= 0 && kanjiNumeral(at(m_i - 1)) >= 0))
        return false;
    for (const tables::ReadingOverride& o : tables::readingOverridesFrom(c)) {
        if (QStringView(m_s).mid(m_i, o.surface.size()) != o.surface)
            continue;
        m_out += o.reading;
        m_i += o.surface.size();
        if (text::isAsciiDigit(c) || kanjiNumeral(c) >= 0)
            m_numberEnd = m_i;
        return true;
    }
    return false;
}

// (月), (火・木), (祝) after a date: the day of the week in full.
bool NormaliserScanner::readWeekdays()
{
    if (at(m_i) != u'(')
        return false;
    QStringList names;
    qsizetype j = m_i + 1;
    while (true) {
        const tables::Weekday* day = tables::weekday(at(j));
        if (!day)
            return false;
        names += day->full;
        ++j;
        if (at(j) == u')')
            break;
        if (at(j) != u'・' && at(j) != u'、' && at(j) != u',')
            return false;
        ++j;
    }
    addPause(Mark::Short);
    m_out += names.join(u'、');
    m_i = j + 1;
    // (金)は: a particle follows straight on; before anything else a pause, as the bracket gave
    if (!at(m_i).isNull() && !text::inHiraganaBlock(at(m_i)))
        addPause(Mark::Short);
    return true;
}

// 月〜金, 月・水・金, 月水金: days of the week as single kanji in a run joined by ・ or a wave dash,
// or side by side, as timetables write them (the dictionary reads 月 つき and 水 みず). A last day followed by 曜
// (月〜金曜日) is left for the dictionary.
bool NormaliserScanner::readWeekdayRun()
{
    // After a kanji the day may be part of a word (今月, 毎月), but not after 週 (毎週月・木). What this
    // pass wrote before counts, as the next pass will see it (千月 is センガツ then).
    const QChar before = m_out.isEmpty() ? QChar() : m_out.back();
    if (!tables::weekday(at(m_i)) || (text::isKanji(before) && before != u'週'))
        return false;
    const auto isJoin = [](QChar c) { return c == u'・' || c == u'〜' || c == u'~'; };
    qsizetype j = m_i; // the last day of the run
    while (isJoin(at(j + 1)) && tables::weekday(at(j + 2)))
        j += 2;
    // 月水金, 火木: days side by side, as schedules write them too; 日 only as the dictionary has it
    // (土日, 月日 are its words).
    if (j == m_i && at(m_i) != u'日') {
        while (tables::weekday(at(j + 1)) && at(j + 1) != u'日')
            ++j;
    }
    if (j == m_i || (text::isKanji(at(j + 1)) && at(j + 1) != u'曜' && !becomesKatakana(j + 1)))
        return false;
    const qsizetype end = at(j + 1) == u'曜' ? j : j + 1;
    for (qsizetype k = m_i; k < end; ++k) {
        if (isJoin(at(k)))
            m_out += at(k) == u'・' ? QStringLiteral("、") : QStringLiteral("から");
        else
            m_out += tables::weekday(at(k))->inRun;
    }
    m_i = end;
    return true;
}

// An emoji is said by its Japanese short name, set apart by pauses (おめでとう🎂).
bool NormaliserScanner::readEmoji()
{
    const QChar c = at(m_i);
    if (!tables::emojiFirsts().contains(c))
        return false;
    for (const tables::EmojiName& e : tables::emojiFrom(c)) {
        if (!QStringView(m_s).mid(m_i).startsWith(e.emoji))
            continue;
        const QString name = normalise(e.name);
        if (name.isEmpty())
            return false;
        if (!m_out.isEmpty())
            addPause(Mark::Short);
        m_out += name;
        addPause(Mark::Short);
        m_i += e.emoji.size();
        return true;
    }
    return false;
}

bool NormaliserScanner::readLatin()
{
    if (!text::isAsciiLetter(at(m_i)))
        return false;
    qsizetype j = m_i;
    while (text::isAsciiLetter(at(j)))
        ++j;
    // がんばれｗ, 草www: w straight after Japanese, ending the phrase, is a laugh, not a letter
    if (text::isJapanese(at(m_i - 1)) && !text::isAsciiLetter(at(j)) && !text::isAsciiDigit(at(j))
        && !text::isJapanese(at(j))
        && std::all_of(m_s.cbegin() + m_i, m_s.cbegin() + j, [](QChar c) { return c == u'w' || c == u'W'; })) {
        m_i = j;
        return true;
    }
    // A hyphenated word the table knows as a whole (Wi-Fi, e-mail)
    if (at(j) == u'-' && text::isAsciiLetter(at(j + 1))) {
        qsizetype k = j + 1;
        while (text::isAsciiLetter(at(k)))
            ++k;
        const QString whole = QStringView(m_s).mid(m_i, k - m_i).toString().toLower();
        if (const auto it = tables::latinWords().constFind(whole); it != tables::latinWords().cend()) {
            m_out += *it;
            m_i = k;
            return true;
        }
    }
    // No.5: "number"
    if (at(j) == u'.' && text::isAsciiDigit(at(j + 1))
        && QStringView(m_s).mid(m_i, j - m_i).compare(u"no", Qt::CaseInsensitive) == 0) {
        m_out += QStringLiteral("ナンバー");
        m_i = j + 1;
        return true;
    }
    m_out += latinReading(QStringView(m_s).mid(m_i, j - m_i));
    // The dot of an abbreviation (Mr.Smith, e.g.) is no sentence end.
    if (at(j) == u'.' && text::isAsciiLetter(at(j + 1)))
        ++j;
    // Good Morning, Nintendo Switch, Uber Eats: English words in a row are said as one phrase,
    // without a pause between them.
    qsizetype k = j;
    while (at(k) == u' ' || at(k) == u'\u3000')
        ++k;
    m_i = k > j && text::isAsciiLetter(at(k)) ? k : j;
    return true;
}

} // namespace kanetoki::speech
