// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// An invariant that does not hold is a finding: print what was expected and abort, so that
// libFuzzer saves the input and prints the stack.
#define FUZZ_CHECK(cond, ...)                                                                                          \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "invariant failed at %s:%d: %s\n", __FILE__, __LINE__, #cond);                        \
            kanetoki::fuzz::explain(__VA_ARGS__);                                                                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace kanetoki::fuzz {

inline QByteArray escaped(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'\\')
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

// Bytes print as spaced hex pairs, so CR LF shows as 0d 0a.
inline QByteArray escaped(const QByteArray& b)
{
    return b.toHex(' ');
}

// Ends the recursion below and serves a FUZZ_CHECK without details. It has to be declared before
// the template, since a call without arguments finds only names already seen.
inline void explain() { }

// Takes label and value in pairs, printing one pair per call and passing on the rest; an odd count
// does not compile.
template<typename T, typename... Rest> void explain(const char* label, const T& value, const Rest&... rest)
{
    std::fprintf(stderr, "  %s: %s\n", label, escaped(value).constData());
    explain(rest...);
}

} // namespace kanetoki::fuzz
