// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kanetoki {

// Reading and writing the text files: code page 932 with CR LF, decoded and encoded as TextCodec.h
// says. Writing replaces a file atomically.
namespace TextFile {

// Calls f with each line of a text, without its line end (any of CR LF, LF or CR), until f returns
// false.
template<typename F> void forEachLine(QStringView text, F&& f)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        if (!f(text.sliced(start, i - start)))
            return;
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++i;
    }
}

// Files above this size are refused, and left untouched.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

// Opens a file to read without ever waiting on what its name stands for: anything but a regular
// file (a FIFO, a device, a socket, a directory) is refused with a reason, and a device is never
// opened. The caller closes fd (-1 on error).
struct Opened
{
    int fd = -1;
    qint64 size = 0;
    MaybeError error;
    bool missing = false; // the error is that nothing stands at the path
};
Opened openToRead(const QString& path);

// Reads a whole file's bytes (refusing one over maxFileSize or one that is not a regular file).
struct RawResult
{
    QByteArray bytes;
    MaybeError error;
    bool missing = false; // the error is that nothing stands at the path
};
RawResult readRaw(const QString& path);

// Reads a whole file (refusing one over maxFileSize or one that is not a regular file).
struct ReadResult
{
    Decoded decoded;
    MaybeError error;
};
ReadResult readFile(const QString& path);

// Writes the lines, each in CP932 followed by CR LF, replacing the file atomically: a new file is
// written, flushed and renamed over the old one, so a crash or a full disk leaves the old file
// whole. An empty list writes a file of 0 bytes. A line holding a character CP932 cannot store is
// refused (the error names it) and nothing is written. A new file gets mode 0600; a replaced one
// keeps its mode; a read-only file or a directory at the path is an error.
MaybeError writeLines(const QString& path, const QStringList& lines);

// Replaces the file's bytes atomically, as writeLines does. Each save also clears what killed saves
// of the file left behind.
MaybeError writeBytes(const QString& path, const QByteArray& bytes);

// Removes the temporary files that saves of the file killed before their rename left beside it,
// of any age; a save still running holds its file, which stays.
void removeLeftoverTemporaries(const QString& path);

} // namespace TextFile

} // namespace kanetoki
