// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmRule.h"
#include "AlarmTable.h"
#include "FileError.h"
#include "TextFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace kanetoki {

// The rules file, Kanetoki.rules beside the alarm file: the repeat days, date and holiday choice of
// the alarms that have one, so Kanetoki.dat keeps the bytes the Windows programs read and write.
// UTF-8 text, one alarm a line: the rule's words, a tab, then the alarm's line as Kanetoki.dat has
// it; lines starting with "#" and empty lines are comments.
//
//     平日 祝休<TAB>07:30     起きろ
//     2026-12-31<TAB>23:59     年越し
//
// A line belongs to the alarm with its time and message; the n-th line of one time and message to
// the n-th such alarm of the list, so duplicates keep their own rules. An alarm with no line rings
// every day.
namespace RulesFile {

QString path(const QString& dataDir); // <dir>/Kanetoki.rules

struct Line
{
    AlarmRule rule;
    QString timeKey; // as AlarmTable::splitRecord makes them of the line's alarm
    QString message;
    int lineNumber = 0; // 1-based
};

struct Parsed
{
    std::vector<Line> lines;
    QStringList problems; // "line 3: unknown word "x"", one per line that could not be read
};

// Reads the text of a rules file. Never fails: a line that cannot be read is left out and told.
Parsed parse(QStringView text);

// Reads and parses the file at path. A missing file is no error (no alarm has a rule).
struct ReadResult
{
    Parsed parsed;
    MaybeError error; // could not be read: every alarm rings every day
};
ReadResult read(const QString& path);
// The same from the file's bytes as read (or its error).
ReadResult fromRaw(const TextFile::RawResult& raw);

// The rules of the rows, in their order (every day for a row without a line). Lines that match no
// row are told in problems.
struct Matched
{
    std::vector<AlarmRule> rules;
    QStringList problems;
};
Matched match(const std::vector<AlarmRow>& rows, const Parsed& parsed);
Matched match(const QStringList& records, const Parsed& parsed);
Matched match(const AlarmTable& table, const Parsed& parsed);

// The file's bytes for these records and their rules (same order and count): a line for each
// record whose rule is not every day (and whose text UTF-8 can hold).
QByteArray format(const QStringList& records, const std::vector<AlarmRule>& rules);

// Writes the rules of the records (atomic). With no rule to keep and no file at path, nothing is
// written, so a user of plain daily alarms never gets the file.
MaybeError write(const QString& path, const QStringList& records, const std::vector<AlarmRule>& rules);

// One line for stderr about what went wrong, or an empty string when nothing did:
// "<path>: line 3: unknown word "x" (and 2 more); alarms without a readable rule ring every day".
QString problemSummary(const QString& path, const QStringList& problems);

} // namespace RulesFile

} // namespace kanetoki
