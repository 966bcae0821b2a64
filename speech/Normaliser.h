#pragma once

#include <QString>

namespace kanetoki::speech {

// Turns an alarm text into words the reader can look up: NFKC, numbers and counters spelled in
// kana with their sound changes (４時 → よじ, １分 → いっぷん), clock times ("7:30", "１２：００",
// the "07:30     message" line) as hours and minutes, Latin letters spelled or read, and symbols
// reduced to the pauses and marks listed in Reader.h. Pure: no state, no locale, no I/O.
QString normalise(const QString& text);

} // namespace kanetoki::speech
