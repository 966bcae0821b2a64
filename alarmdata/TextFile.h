#pragma once

#include "FileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace kanetoki {

// The files are code page 932 with CR LF. Reading also takes what a hand edit may leave: UTF-8
// (with or without a BOM) when the bytes are not valid CP932, UTF-16 with its BOM (what Windows
// Notepad saves as "Unicode"), and lone CR or LF line ends.
namespace TextFile {

// Files above this size are refused, and left untouched.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

enum class Encoding
{
    Cp932,
    Utf8,
    Utf16LE, // only with a byte-order mark
    Utf16BE
};

struct Decoded
{
    QString text;
    Encoding encoding = Encoding::Cp932;
    bool hadInvalidBytes = false; // neither codec took the bytes whole; bad bytes became U+FFFD
};

// Bytes to text by the rule above. Never fails. Valid UTF-8 holding three-byte sequences (kana,
// kanji) is taken as UTF-8 even when the bytes would also pass as CP932: UTF-8 kana often happen to
// form valid CP932 pairs, while CP932 Japanese text practically never lines up as such UTF-8.
Decoded decode(const QByteArray& bytes);

// Bytes to text in the given encoding (bad bytes become U+FFFD; for UTF-16, the bytes after the BOM).
QString decodeAs(QByteArrayView bytes, Encoding encoding);

// True when Qt can convert CP932 at all (it needs ICU).
bool cp932Available();

// Text to CP932. The first character that CP932 cannot hold is returned as an error, so nothing is
// ever stored as "?".
struct Encoded
{
    QByteArray bytes;
    std::optional<char32_t> unencodable;
};
Encoded encode(const QString& text);

// The first character of text that CP932 cannot store, if any.
std::optional<char32_t> firstUnencodable(const QString& text);

// "the character "X" (U+XXXX) cannot be stored in code page 932", for an error's reason.
QString unencodableReason(char32_t c);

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

// Replaces the file's bytes atomically, as writeLines does.
MaybeError writeBytes(const QString& path, const QByteArray& bytes);

} // namespace TextFile

} // namespace kanetoki
