// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

// The classes of characters the speech text stages tell apart. Kana has two meanings here, kept
// under two names: the Unicode kana blocks (with ・, ゝ and the voicing marks), which tell Japanese
// text from the rest; and the kana that are said, which is what a reading is made of.
namespace kanetoki::speech::text {

inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool inHiraganaBlock(QChar c)
{
    return c.unicode() >= 0x3041 && c.unicode() <= 0x309F;
}

inline bool inKanaBlocks(QChar c)
{
    return inHiraganaBlock(c) || (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FF);
}

inline bool isKanji(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || u == u'々' || u == u'〆';
}

// Kana or kanji: a word the dictionary reads.
inline bool isJapanese(QChar c)
{
    return inKanaBlocks(c) || isKanji(c);
}

// The hiragana letters, small ones included; no marks.
inline bool isSpokenHiragana(QChar c)
{
    return c.unicode() >= 0x3041 && c.unicode() <= 0x3096;
}

// The katakana letters and the long-vowel mark ー: what a reading holds besides its pauses.
inline bool isSpokenKatakana(QChar c)
{
    return (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA) || c.unicode() == 0x30FC;
}

inline bool isSpokenKana(QChar c)
{
    return isSpokenHiragana(c) || isSpokenKatakana(c);
}

// The three pauses a reading holds (Reader.h): 、 short, 。 sentence end, ？ question.
inline bool isReadingPause(QChar c)
{
    return c == u'、' || c == u'。' || c == u'？';
}

// Where pauses meet, the stronger one stays: ？ over 。 over 、. Zero for anything else.
inline int pauseStrength(QChar c)
{
    return c == u'？' ? 3 : c == u'。' ? 2 : c == u'、' ? 1 : 0;
}

// Any mark of a pause, in full or half width, or white space: what makes no sound of its own in a
// text handed to a synthesiser.
inline bool isPauseOrSpace(QChar c)
{
    return isReadingPause(c) || c == u'！' || c == u',' || c == u'.' || c == u'?' || c == u'!' || c.isSpace();
}

} // namespace kanetoki::speech::text
