// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The profile reader and writer on arbitrary files: lookup never crashes and stays within its
// length; after setValue the key reads back as the value written, and every other line of the
// file keeps its bytes, its line end and its place.
#include "FuzzCheck.h"
#include "Settings.h"
#include "TextFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace kanetoki;

namespace {

// Names and values the programs could write: no line ends, no brackets, no equals sign in a name,
// no blanks at the ends, no enclosing quotes.
QString makeName(FuzzedDataProvider& p)
{
    static const char* const known[] = {"Sound Effect", "sound effect", "TimeSignal", "timesignal", "Effect", "A"};
    if (p.ConsumeBool())
        return QString::fromLatin1(known[p.ConsumeIntegralInRange<size_t>(0, std::size(known) - 1)]);
    static const char alphabet[] = "abcSTEZ019_ .-";
    QString s;
    const int n = p.ConsumeIntegralInRange<int>(1, 12);
    for (int i = 0; i < n; ++i)
        s += QChar::fromLatin1(alphabet[p.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)]);
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("K") : s;
}

QString makeValue(FuzzedDataProvider& p)
{
    static const QString alphabet = QStringLiteral("ONF01 =;\"'[]日本ーｱ\\:.");
    QString s;
    const int n = p.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < n; ++i)
        s += alphabet[p.ConsumeIntegralInRange<qsizetype>(0, alphabet.size() - 1)];
    s = s.trimmed();
    while (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.chopped(1).trimmed();
    return s;
}

// The file's lines, each with its own line end (CR LF, LF, CR, or none for the last). CP932 trail
// bytes never take the values of CR or LF, so splitting the bytes is safe.
QList<QByteArray> linesOf(const QByteArray& b)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\n' || b[i] == '\r') {
            if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n')
                ++i;
            out.append(b.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < b.size())
        out.append(b.mid(start));
    return out;
}

struct Diff
{
    QList<QByteArray> removed, added;
};

Diff diff(const QList<QByteArray>& a, const QList<QByteArray>& b)
{
    qsizetype p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
    qsizetype s = 0;
    while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s])
        ++s;
    return {a.mid(p, a.size() - p - s), b.mid(p, b.size() - p - s)};
}

bool acceptable(const Diff& d, const QByteArray& keyBytes)
{
    // One line replaced, or up to three lines added (a key; or a section header, the key, and a
    // blank line to set the new section apart), or nothing at all when the value was already there.
    if (d.removed.size() > 1 || d.added.size() > 3)
        return false;
    if (d.removed.size() == 1 && d.added.size() != 1)
        return false;
    if (d.added.isEmpty())
        return d.removed.isEmpty();
    for (const QByteArray& line : d.added) {
        if (line.toLower().contains(keyBytes.toLower()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    const QString section = makeName(p);
    const QString key = makeName(p);
    const QString value = makeValue(p);
    const int maxLength = p.ConsumeIntegralInRange<int>(0, 127);
    const std::string rest = p.ConsumeRemainingBytesAsString();
    const QByteArray fileBytes(rest.data(), qsizetype(rest.size()));
    // Known: a byte-order mark inside a UTF-8 file hides the header after it from lookup, but not
    // from setValue (tst_fuzzfindings keeps the case).
    if (fileBytes.indexOf("\xef\xbb\xbf", 1) > 0)
        return 0;
    const TextFile::Decoded decoded = TextFile::decode(fileBytes);
    const QString marker = QStringLiteral("\x01missing");

    const QString full = Profile::lookup(decoded.text, section, key, marker);
    if (!decoded.text.contains(u'['))
        FUZZ_CHECK(full == marker, "file", fileBytes, "value", full);
    FUZZ_CHECK(full == marker || full.size() <= 127, "file", fileBytes, "value", full);
    // A shorter limit reads the same text, cut.
    const QString before = Profile::lookup(decoded.text, section, key, marker, maxLength);
    if (full == marker)
        FUZZ_CHECK(before == marker || before == marker.left(maxLength), "file", fileBytes, "value", before);
    else
        FUZZ_CHECK(before == full.left(maxLength), "file", fileBytes, "full", full, "value", before);

    const QByteArray after = Profile::setValue(fileBytes, section, key, value);
    // A hand-edited UTF-8 file keeps its lines' bytes while the new line is CP932, so the two only
    // mix well for ASCII; the programs write nothing else ("Sound Effect", "TimeSignal", ON/OFF).
    const auto ascii = [](const QString& s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (decoded.encoding != TextFile::Encoding::Cp932 && !(ascii(section) && ascii(key) && ascii(value)))
        return 0;
    const TextFile::Decoded afterText = TextFile::decode(after);
    FUZZ_CHECK(!afterText.hadInvalidBytes || decoded.hadInvalidBytes, "file", fileBytes, "after", after);
    const QString readBack = Profile::lookup(afterText.text, section, key, marker, 1000);
    FUZZ_CHECK(readBack == value, "file", fileBytes, "section", section, "key", key, "value", value, "after", after,
               "read back", readBack);

    // Setting the same value twice changes nothing more.
    FUZZ_CHECK(Profile::setValue(after, section, key, value) == after, "file", fileBytes, "after", after);

    if (decoded.hadInvalidBytes || decoded.encoding != TextFile::Encoding::Cp932)
        return 0;
    const QList<QByteArray> oldLines = linesOf(fileBytes);
    const QList<QByteArray> newLines = linesOf(after);
    const QByteArray keyBytes = TextFile::encode(key).bytes;
    bool ok = acceptable(diff(oldLines, newLines), keyBytes);
    // A last line without a line end may gain one when something is added after it.
    if (!ok && !oldLines.isEmpty() && !oldLines.back().endsWith('\n') && !oldLines.back().endsWith('\r')) {
        for (const char* end : {"\r\n", "\n", "\r"}) {
            QList<QByteArray> ended = oldLines;
            ended.back() += end;
            ok = ok || acceptable(diff(ended, newLines), keyBytes);
        }
    }
    FUZZ_CHECK(ok, "file", fileBytes, "section", section, "key", key, "value", value, "after", after);
    return 0;
}
