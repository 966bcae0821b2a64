// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFile.h"

#include "TextClasses.h"

#include <QResource>
#include <QStringView>

#include <algorithm>

namespace kanetoki::speech::tables {

// Numbers count every line from 1, skipped ones too, so a reported number matches the line in the
// file.
QList<TableLine> tableLines(const QByteArray& utf8)
{
    QList<TableLine> lines;
    const QString text = QString::fromUtf8(utf8);
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        TableLine l {number, {}};
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        // Only a # that comes first makes a comment; in "ア #x" the # stays part of the second
        // field.
        if (i < line.size() && line[i] == u'#')
            continue;
        while (i < line.size()) {
            // \r separates too, so a file with CRLF line ends leaves none in its last field.
            while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\r'))
                ++i;
            const qsizetype start = i;
            while (i < line.size() && line[i] != u' ' && line[i] != u'\t' && line[i] != u'\r')
                ++i;
            // Blanks at the end of a line leave i at start, which must not add an empty field.
            if (i > start)
                l.fields << line.mid(start, i - start).toString();
        }
        if (!l.fields.isEmpty())
            lines << l;
    }
    return lines;
}

// *error is written only on failure and not cleared on success; an empty table also returns empty,
// so only *error tells the two apart.
QByteArray tableText(const QString& name, QString* error)
{
    const QResource resource(QStringLiteral(":/speech/") + name);
    if (!resource.isValid()) {
        *error = QStringLiteral("%1: not compiled in").arg(name);
        return {};
    }
    return resource.uncompressedData();
}

bool isReading(const QString& s)
{
    // all_of holds for an empty string, hence the separate test. Pauses and ・ (U+30FB) fail.
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), text::isSpokenKatakana);
}

} // namespace kanetoki::speech::tables
