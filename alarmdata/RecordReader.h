#pragma once

#include <QStringView>

namespace kanetoki {

// The reading rule of the alarm file, shared by the editor's reader and the alarm table: every line
// is one record; a line ends at CR LF, LF, CR or the end of the text, and a line end at the very end
// makes no extra empty record. Leading blanks (space and tab) are skipped; everything else, commas,
// quotes, trailing blanks and U+3000 included, stays part of the record.
// Calls onRecord(start, length, lineEnd) for each record, where lineEnd is the index of the
// character that ended the line (text.size() for the last line without a line end). The line end
// has been read past when onRecord runs, so the callback may overwrite it.
template<typename F> qsizetype forEachRecord(QStringView text, F&& onRecord)
{
    const char16_t* const s = text.utf16();
    const qsizetype n = text.size();
    qsizetype count = 0;
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
        const qsizetype start = i;
        while (i < n && s[i] != u'\r' && s[i] != u'\n')
            ++i;
        const qsizetype lineEnd = i;
        if (i < n) {
            if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
            ++i;
        }
        onRecord(start, lineEnd - start, lineEnd);
        ++count;
    }
    return count;
}

// The number of records forEachRecord would report.
inline qsizetype countRecords(QStringView text)
{
    const char16_t* const s = text.utf16();
    const qsizetype n = text.size();
    qsizetype ends = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 == n || s[i + 1] != u'\n')))
            ++ends;
    }
    const bool openLast = n > 0 && s[n - 1] != u'\n' && s[n - 1] != u'\r';
    return ends + (openLast ? 1 : 0);
}

} // namespace kanetoki
