// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kanetoki::speech {

// Turns an alarm text into words the reader can look up: NFKC; numbers and counters in katakana
// as said, with their sound changes (４時 → ヨジ, １分 → イップン); clock times ("7:30", "１２：００",
// the "07:30     message" line) as hours and minutes; Latin letters spelled or read; symbols reduced
// to the pauses and marks listed in Reader.h. Kanji and kana words are left for the reader. A
// counter whose reading another shares (回 and 階, カイ) is followed by its mark from the counter
// table (CounterTable::markOf), which Reader::analyse takes out before the dictionary sees the text.
// Pure: no state, no locale, no I/O.
QString normalise(const QString& text);

} // namespace kanetoki::speech
