// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kanetoki {

// The one line a new alarm file holds: 29 characters, 50 bytes in CP932 with its CR LF.
inline const QString defaultAlarmLine = QStringLiteral("12:00     あっ！、１２時やで、ごはんにしようかー");

// The records of an alarm file's text: one record per line (CR LF, LF or CR ends a line, and so
// does the end of the text), leading spaces and tabs skipped. Commas, quotes, trailing blanks and
// U+3000 are ordinary characters, so this is the exact inverse of the writer.
QStringList splitRecords(QStringView text);

// True when an ordinary file (not a directory) stands at the alarm file's path.
bool DataExists(const QString& dataDir);

// Writes the default alarm file.
MaybeError DataDefault(const QString& dataDir);

// Bytes no codec took stand as U+FFFD in a record; this maps each such record to the bytes its line
// held, so a save can put the line back as it was instead of refusing it or writing "?".
using UndecodableLines = QHash<QString, QByteArray>;

// Reads the alarm file's records.
struct RecordsResult
{
    QStringList records;
    MaybeError error;
    UndecodableLines undecodable;
    TextFile::Encoding encoding = TextFile::Encoding::Cp932; // as the bytes were read
};
RecordsResult readAlarmFile(const QString& path);

// Writes the entries as the alarm file, one line each (atomic), in code page 932 unless asked for
// UTF-8. An entry found in undecodable is written as the bytes it was read from. UTF-8 goes without
// a byte-order mark unless the text would be read back otherwise without one.
MaybeError writeAlarmFile(const QString& path, const QStringList& entries, const UndecodableLines& undecodable = {},
                          TextFile::Encoding encoding = TextFile::Encoding::Cp932);

// The user chose to keep the alarm file in UTF-8 (for characters code page 932 cannot store). The
// choice is a file of our own beside it, Kanetoki.encoding, so Kanetoki.dat and Kanetoki.ini stay
// what the Windows programs know; it holds while the alarm file is still UTF-8.
QString alarmEncodingPath(const QString& dataDir);
bool alarmFileKeptInUtf8(const QString& dataDir);
// Records the choice, or (keep false) removes it.
MaybeError keepAlarmFileInUtf8(const QString& dataDir, bool keep);

// Kotodoke's start-up check: creates whichever of the alarm file and the settings file is missing,
// the alarm file first. Existing files are never touched.
MaybeError FileCheck(const QString& dataDir);

} // namespace kanetoki
