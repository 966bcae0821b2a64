// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kanetoki {

// The encodings of the text files. They are code page 932; reading also takes what a hand edit may
// leave: UTF-8 (with or without a BOM) when the bytes are not valid CP932, and UTF-16 with its BOM
// (what Windows Notepad saves as "Unicode").
namespace TextFile {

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

} // namespace TextFile

} // namespace kanetoki
