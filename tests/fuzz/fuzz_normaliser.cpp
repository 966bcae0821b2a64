// The speech normaliser on arbitrary UTF-16 text, unpaired surrogates included.
#include "FuzzCheck.h"
#include "Normaliser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using kanetoki::speech::normalise;

namespace {

// Spelling out a number, a counter or a letter gives a few kana for each character, and NFKC
// expands a few compatibility characters (U+FDFA) to eighteen; no input grows beyond this.
constexpr qsizetype growthLimit = 64;
constexpr qsizetype slack = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QString out = normalise(in);
    FUZZ_CHECK(out.size() <= growthLimit * in.size() + slack, "in", in, "out", out);
    return 0;
}
