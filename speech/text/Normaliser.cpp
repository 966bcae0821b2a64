// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Normaliser.h"

#include "NormaliserScanner.h"
#include "TextClasses.h"

namespace kanetoki::speech {
namespace {

// Quotes, joiners and variation selectors say nothing; gone before anything is read, they cannot
// keep apart what reads as one (一'分 is 一分, as it is once the quote is gone).
QString withoutSilentMarks(QString s)
{
    s.removeIf([](QChar c) { return NormaliserScanner::markOf(c) == NormaliserScanner::Mark::Drop; });
    return s;
}

} // namespace

NormaliserScanner::NormaliserScanner(const QString& text)
    : m_overrideFirsts(tables::readingOverrideFirsts())
    , m_s(withoutSilentMarks(text.normalized(QString::NormalizationForm_KC)))
{ }

QString NormaliserScanner::run()
{
    while (m_i < m_s.size()) {
        if (!readNext())
            m_out += m_s[m_i++];
    }
    return m_out;
}

bool NormaliserScanner::readNext()
{
    return readOverride() || readDate() || readTime() || readCurrency() || readNumber() || readKanjiNumber()
        || readWeekdays() || readWeekdayRun() || readHowMany() || readMeridianBefore() || readBasement() || readLatin()
        || readEmoji() || readMark();
}

bool NormaliserScanner::becomesKatakana(qsizetype i)
{
    const qsizetype at = m_i;
    const qsizetype numberEnd = m_numberEnd;
    const Counter* currency = m_currency;
    const QString out = m_out;
    m_i = m_numberEnd = i; // as straight after the number before it
    const bool katakana
        = readNext() && m_out.size() > out.size() && m_out.startsWith(out) && text::isSpokenKatakana(m_out[out.size()]);
    m_i = at;
    m_numberEnd = numberEnd;
    m_currency = currency;
    m_out = out;
    return katakana;
}

qsizetype NormaliserScanner::digitsFrom(qsizetype i) const
{
    qsizetype j = i;
    while (text::isAsciiDigit(at(j)))
        ++j;
    return j - i;
}

int NormaliserScanner::valueOf(qsizetype from, qsizetype count) const
{
    int v = 0;
    for (qsizetype k = from; k < from + count; ++k)
        v = v * 10 + (m_s[k].unicode() - u'0');
    return v;
}

QString normalise(const QString& text)
{
    return NormaliserScanner(text).run();
}

} // namespace kanetoki::speech
