// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmFile.h"

#include "DataDir.h"
#include "RecordReader.h"
#include "Settings.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace kanetoki {

QStringList splitRecords(QStringView text)
{
    QStringList records;
    // Room for lines of 16 characters or more, so large files need no regrowth.
    records.reserve(text.size() / 16 + 1);
    // Each record is copied out of the text, so the list stays valid after the text is gone.
    forEachRecord(
        text, [&](qsizetype start, qsizetype len, qsizetype) { records.append(text.sliced(start, len).toString()); });
    return records;
}

bool DataExists(const QString& dataDir)
{
    return QFileInfo(alarmFilePath(dataDir)).isFile();
}

MaybeError DataDefault(const QString& dataDir)
{
    return TextFile::writeLines(alarmFilePath(dataDir), {defaultAlarmLine});
}

namespace {

// The reading rule on the bytes themselves: in CP932 and in UTF-8 no byte of a character is a blank,
// CR, LF or Ctrl-Z, and the decoder keeps every such byte, so the byte records stand one to one
// with the decoded ones.
QList<QByteArrayView> byteRecords(QByteArrayView bytes)
{
    QList<QByteArrayView> out;
    // A final Ctrl-Z is left out as in forEachRecord; after a line end it would otherwise count as
    // one more record here.
    qsizetype n = bytes.size() - (bytes.endsWith('\x1a') ? 1 : 0);
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        out.append(bytes.sliced(start, i - start));
        // CR LF counts as one line end, yet an empty line still yields a record: "a", CR LF, CR
        // LF, "b" gives "a", "" and "b".
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        if (i < n)
            ++i;
    }
    return out;
}

UndecodableLines undecodableLines(const QByteArray& bytes, const TextFile::Decoded& decoded, const QStringList& records)
{
    UndecodableLines lines;
    if (!decoded.hadInvalidBytes
        || (decoded.encoding != TextFile::Encoding::Cp932 && decoded.encoding != TextFile::Encoding::Utf8))
        return lines;
    const QByteArrayView body = QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    const QList<QByteArrayView> raw = byteRecords(body);
    // Pairing goes by index, so with unequal counts a record could be tied to another line's
    // bytes.
    if (raw.size() != records.size())
        return lines;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& record = records.at(i);
        if (!record.contains(QChar::ReplacementCharacter))
            continue;
        if (TextFile::decodeAs(raw.at(i), decoded.encoding) != record)
            return {}; // the two readings disagree: keep nothing rather than the wrong bytes
        lines.insert(record, raw.at(i).toByteArray());
    }
    return lines;
}

} // namespace

RecordsResult readAlarmFile(const QString& path)
{
    RecordsResult r;
    TextFile::RawResult raw = TextFile::readRaw(path);
    if (raw.error) {
        r.error = raw.error;
        return r;
    }
    const TextFile::Decoded decoded = TextFile::decode(raw.bytes);
    r.records = splitRecords(decoded.text);
    r.encoding = decoded.encoding;
    r.undecodable = undecodableLines(raw.bytes, decoded, r.records);
    return r;
}

MaybeError writeAlarmFile(const QString& path, const QStringList& entries, const UndecodableLines& undecodable,
                          TextFile::Encoding encoding)
{
    const bool utf8 = encoding == TextFile::Encoding::Utf8;
    if (undecodable.isEmpty() && !utf8)
        return TextFile::writeLines(path, entries);
    QByteArray bytes;
    for (const QString& entry : entries) {
        if (const auto it = undecodable.constFind(entry); it != undecodable.constEnd()) {
            bytes += it.value();
        } else if (utf8) {
            bytes += entry.toUtf8();
        } else {
            const TextFile::Encoded e = TextFile::encode(entry);
            if (e.unencodable)
                return FileError {
                    path, TextFile::unencodableReason(*e.unencodable) + QStringLiteral("; the file was not changed")};
            bytes += e.bytes;
        }
        bytes += "\r\n";
    }
    // Should the reader take the bytes for code page 932 (UTF-8 that happens to pass as it), the
    // mark says which they are.
    if (utf8 && undecodable.isEmpty() && !bytes.isEmpty()
        && TextFile::decode(bytes).text != entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
        bytes.prepend("\xEF\xBB\xBF");
    return TextFile::writeBytes(path, bytes);
}

QString alarmEncodingPath(const QString& dataDir)
{
    return dataDir + QStringLiteral("/Kanetoki.encoding");
}

bool alarmFileKeptInUtf8(const QString& dataDir)
{
    const TextFile::RawResult raw = TextFile::readRaw(alarmEncodingPath(dataDir));
    return !raw.error && raw.bytes.trimmed().toUpper() == "UTF-8";
}

MaybeError keepAlarmFileInUtf8(const QString& dataDir, bool keep)
{
    const QString path = alarmEncodingPath(dataDir);
    if (keep)
        return TextFile::writeBytes(path, "UTF-8\n");
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return FileError {path, QStringLiteral("cannot remove the file")};
    return std::nullopt;
}

MaybeError FileCheck(const QString& dataDir)
{
    if (!DataExists(dataDir)) {
        // A failure here ends the check, and the settings file is not tried.
        if (MaybeError e = DataDefault(dataDir))
            return e;
    }
    if (!QFileInfo(settingsFilePath(dataDir)).isFile()) {
        if (MaybeError e = IniDefault(dataDir))
            return e;
    }
    return std::nullopt;
}

} // namespace kanetoki
