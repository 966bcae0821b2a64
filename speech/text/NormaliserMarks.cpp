// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormaliserScanner.h"

#include "Counters.h"
#include "TextClasses.h"

// Marks: punctuation and symbols become pauses or a lengthening, or say nothing; × between numbers
// and a wave dash after one are words.

namespace kanetoki::speech {

NormaliserScanner::Mark NormaliserScanner::markOf(QChar c)
{
    // A counter's mark, as this normaliser writes it: a second pass keeps it.
    if (CounterTable::instance().marked(c))
        return Mark::None;
    switch (c.unicode()) {
    case u'。':
    case u'.':
    case u'!':
    case u'…':
    case u'‥':
        return Mark::Stop;
    case u'?':
        return Mark::Question;
    case u'ー':
    case u'〜':
    case u'~':
    case u'〰':
        return Mark::Length;
    case u'\'':
    case u'"':
    case u'`':
    case u'‘':
    case u'’':
    case u'“':
    case u'”':
    case 0x200B: // zero-width space
    case 0x200D: // emoji joiner
    case 0xFE0F: // variation selectors
    case 0xFE0E:
        return Mark::Drop;
    default:
        break;
    }
    if (c.isSpace() || c == u'、')
        return Mark::Short;
    const QChar::Category cat = c.category();
    if (cat == QChar::Punctuation_Connector || cat == QChar::Punctuation_Dash || cat == QChar::Punctuation_Open
        || cat == QChar::Punctuation_Close || cat == QChar::Punctuation_InitialQuote
        || cat == QChar::Punctuation_FinalQuote || cat == QChar::Punctuation_Other || cat == QChar::Symbol_Math
        || cat == QChar::Symbol_Currency || cat == QChar::Symbol_Modifier || cat == QChar::Symbol_Other
        || cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Other_Surrogate
        || cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned)
        return Mark::Short;
    return Mark::None;
}

// A run of marks becomes one pause, the strongest of them: ？ over 。 over 、.
void NormaliserScanner::addPause(Mark mark)
{
    const QChar c = mark == Mark::Stop ? u'。' : mark == Mark::Question ? u'？' : u'、';
    if (!m_out.isEmpty() && text::pauseStrength(m_out.back()) > 0) {
        if (text::pauseStrength(c) > text::pauseStrength(m_out.back()))
            m_out.back() = c;
        return;
    }
    m_out += c;
}

bool NormaliserScanner::readMark()
{
    const Mark mark = markOf(at(m_i));
    if (mark == Mark::None)
        return false;
    // 20回×3セット, 3×4: times, straight between two numbers
    if (at(m_i) == u'×' && m_i == m_numberEnd && text::isAsciiDigit(at(m_i + 1))) {
        m_out += QStringLiteral("カケル");
        ++m_i;
        return true;
    }
    switch (mark) {
    case Mark::Length:
        // 10:00〜11:00: a wave dash before a number is a range
        if (at(m_i) != u'ー' && text::isAsciiDigit(at(m_i + 1)) && !m_out.isEmpty()
            && !text::isReadingPause(m_out.back())) {
            m_out += QStringLiteral("から");
            break;
        }
        // 9時〜, 100円〜, 10:00〜: straight after a number, time or date it is "from", with or
        // without the other end of the range
        if (at(m_i) != u'ー' && m_i == m_numberEnd && !m_out.isEmpty() && !text::isReadingPause(m_out.back())) {
            m_out += QStringLiteral("から");
            break;
        }
        // ー and 〜 after kana lengthen it; anywhere else they are a pause, never a word.
        if (!m_out.isEmpty() && (text::inKanaBlocks(m_out.back()) || m_out.back() == u'ー'))
            m_out += u'ー';
        else
            addPause(Mark::Short);
        break;
    case Mark::Drop:
        break;
    default: {
        // 「会議」の準備: a closing bracket before a particle makes no pause; the particle
        // belongs to what was in the brackets
        const QChar::Category cat = at(m_i).category();
        const bool closing = cat == QChar::Punctuation_Close || cat == QChar::Punctuation_FinalQuote;
        if (!(closing && QStringLiteral("のはがをにへとでもや").contains(at(m_i + 1))))
            addPause(mark);
        break;
    }
    }
    ++m_i;
    return true;
}

} // namespace kanetoki::speech
