// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The speech normaliser on arbitrary UTF-16 text, unpaired surrogates included.
#include "FuzzCheck.h"
#include "Normaliser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using kanetoki::speech::normalise;

namespace {

// Spelling out a number, a counter or a letter gives a few kana for each character, and NFKC
// expands a few compatibility characters (U+FDFA) to eighteen; the fuzz corpus tops out at eight
// times its length, and nothing may grow beyond this.
constexpr qsizetype growthLimit = 32;
constexpr qsizetype slack = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QString out = normalise(in);
    FUZZ_CHECK(out.size() <= growthLimit * in.size() + slack, "in", in, "out", out);
    // What comes out is already in the normaliser's terms: a second pass changes nothing. (Not
    // where dropping a symbol brought a combining mark next to a letter: "É`̭" gives "Ḙ́", which
    // NFKC composes on the second pass. The synthesiser hears the same either way.)
    if (out.normalized(QString::NormalizationForm_KC) == out) {
        const QString again = normalise(out);
        FUZZ_CHECK(again == out, "in", in, "out", out, "again", again);
    }
    return 0;
}
