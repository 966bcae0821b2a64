// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <type_traits>
#include <utility>

namespace kanetoki {

// The reading rule of the alarm file, shared by the editor's reader and the alarm table: every line
// is one record; a line ends at CR LF, LF, CR or the end of the text, and a line end at the very end
// makes no extra empty record. Leading blanks (space and tab) are skipped; everything else, commas,
// quotes, trailing blanks and U+3000 included, stays part of the record. A Ctrl-Z (U+001A) as the
// very last character is the end-of-file mark DOS tools append (copy /a, old editors), not a record.
// Calls onRecord(start, length, lineEnd) for each record, where lineEnd is the index of the
// character that ended the line (text.size(), or the index of that Ctrl-Z, for the last line
// without a line end). The line end has been read past when onRecord runs, so the callback may
// overwrite it.
// The same rule runs on the bytes of a file in an encoding where every ASCII byte is a character
// of its own (CP932, UTF-8): the records and offsets are then in bytes.
template<typename View, typename F> qsizetype forEachRecordIn(View text, F&& onRecord)
{
    constexpr bool bytes = std::is_same_v<View, QByteArrayView>;
    using Unit = std::conditional_t<bytes, char, QChar>;
    using Code = std::conditional_t<bytes, char, char16_t>;
    const auto* const s = text.data();
    const qsizetype n = text.size() - (text.endsWith(Unit(Code(0x1A))) ? 1 : 0);
    qsizetype count = 0;
    qsizetype i = 0;
    // The next CR and the next LF at or after i, found with Qt's vectorised search and kept until
    // passed, so a file with only one kind of line end is still scanned once.
    qsizetype nextCr = -2, nextLf = -2;
    auto next = [&](qsizetype& cached, char c) {
        if (cached != n && cached < i)
            cached = text.indexOf(Unit(Code(c)), i);
        if (cached < 0)
            cached = n;
        return cached;
    };
    while (i < n) {
        while (i < n && (s[i] == Unit(Code(' ')) || s[i] == Unit(Code('\t'))))
            ++i;
        const qsizetype start = i;
        i = qMin(next(nextCr, '\r'), next(nextLf, '\n'));
        const qsizetype lineEnd = i;
        if (i < n) {
            if (s[i] == Unit(Code('\r')) && i + 1 < n && s[i + 1] == Unit(Code('\n')))
                ++i;
            ++i;
        }
        onRecord(start, lineEnd - start, lineEnd);
        ++count;
    }
    return count;
}

template<typename F> qsizetype forEachRecord(QStringView text, F&& onRecord)
{
    return forEachRecordIn(text, std::forward<F>(onRecord));
}

} // namespace kanetoki
