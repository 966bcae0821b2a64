// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The reader (MeCab) on arbitrary UTF-16 text, and on the normaliser's output of it. Whatever comes
// in, what goes out to the synthesiser is katakana, the long-vowel mark, the small tsu and the pause
// marks (and unknown script left as it stands), with no run of pauses and no pause at either end except a final 。 or
// ？.
#include "FuzzCheck.h"
#include "FuzzReader.h"
#include "Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kanetoki::speech;

namespace {

const Reader* reader = nullptr;

bool isPause(QChar c)
{
    return c == u'、' || c == u'。' || c == u'？';
}

bool isSpoken(QChar c)
{
    // The katakana block without its punctuation (゠ U+30A0, ・ U+30FB) and iteration marks.
    return (c >= u'\u30A1' && c <= u'\u30FA') || c == u'ー';
}

// What the normaliser and the reader promise to have turned into kana or pauses: ASCII letters and
// digits, spaces and controls, hiragana, full- and half-width forms, punctuation. Text in a script
// the dictionary does not know (a rare kanji, Greek, accented Latin, other digits) is handed on as it
// stands rather than dropped.
bool isLeftUnread(const QString& r, qsizetype i)
{
    const QChar c = r[i];
    const char16_t u = c.unicode();
    if (isPause(c))
        return false;
    if (u < 0x0080 || c.isSpace() || c.category() == QChar::Other_Control)
        return true;
    if ((u >= 0x3041 && u <= 0x3096) || (u >= 0xFF01 && u <= 0xFF9F) || u == 0xFFFD)
        return true;
    if (c.isPunct())
        return true;
    if (c.isHighSurrogate())
        return !(i + 1 < r.size() && r[i + 1].isLowSurrogate());
    if (c.isLowSurrogate())
        return !(i > 0 && r[i - 1].isHighSurrogate());
    return false;
}

QString problem(const QString& r)
{
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (!isSpoken(r[i]) && isLeftUnread(r, i))
            return QStringLiteral("a character the reader should have turned into kana or a pause");
    }
    if (!r.isEmpty() && isPause(r.front()))
        return QStringLiteral("a leading pause");
    for (qsizetype i = 1; i < r.size(); ++i) {
        if (isPause(r[i]) && isPause(r[i - 1]))
            return QStringLiteral("a run of pauses");
    }
    if (!r.isEmpty() && r.back() == u'、')
        return QStringLiteral("a trailing short pause");
    return {};
}

void check(const QString& in, const QString& r)
{
    const QString p = problem(r);
    FUZZ_CHECK(p.isEmpty(), "problem", p, "in", in, "reading", r);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reader = openReaderOrExit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    // The program reads only normalised text. Raw text must still be read safely, but when MeCab
    // refuses it the reader hands it on as it stands, so only the sanitizers judge that path.
    (void)reader->read(in);
    check(in, reader->reading(in));
    return 0;
}
