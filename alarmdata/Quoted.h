// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kanetoki {

// What a user wrote, as an error line or box quotes it: whole up to quoteLimit characters, else
// its first quoteLimit and "…", so one long line of a file cannot fill the screen or the log.
constexpr qsizetype quoteLimit = 200;

inline QString quoted(QStringView text)
{
    if (text.size() <= quoteLimit)
        return text.toString();
    qsizetype n = quoteLimit;
    if (text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n; // never half a character
    return text.first(n).toString() + u'…';
}

} // namespace kanetoki
