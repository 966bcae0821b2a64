// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The CP932/UTF-8 decoder and the CP932 encoder on arbitrary bytes.
#include "FuzzCheck.h"
#include "TextFile.h"

#include <cstddef>
#include <cstdint>

using namespace kanetoki;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TextFile::Decoded d = TextFile::decode(bytes);

    // One byte never becomes more than one UTF-16 unit, whichever codec took it.
    FUZZ_CHECK(d.text.size() <= bytes.size(), "bytes", bytes, "text", d.text);
    const bool utf16 = d.encoding == TextFile::Encoding::Utf16LE || d.encoding == TextFile::Encoding::Utf16BE;
    if (!d.hadInvalidBytes && !utf16) // UTF-16 may spell U+FFFD itself
        FUZZ_CHECK(!d.text.contains(QChar::ReplacementCharacter) || bytes.contains("\xef\xbf\xbd"), "bytes", bytes,
                   "text", d.text);

    if (d.hadInvalidBytes)
        return 0;

    if (d.encoding == TextFile::Encoding::Utf8) {
        // Valid UTF-8 comes back byte for byte, less the byte-order marks that lead it.
        QByteArray body = bytes;
        while (body.startsWith("\xef\xbb\xbf"))
            body.remove(0, 3);
        QString text = d.text;
        while (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        FUZZ_CHECK(text.toUtf8() == body, "bytes", bytes, "text", d.text);
        return 0;
    }

    if (utf16) {
        // Valid UTF-16 after its byte-order mark comes back byte for byte.
        const bool le = d.encoding == TextFile::Encoding::Utf16LE;
        QByteArray again = le ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
        for (const QChar c : d.text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            again += le ? lo : hi;
            again += le ? hi : lo;
        }
        FUZZ_CHECK(again == bytes, "bytes", bytes, "text", d.text);
        return 0;
    }

    // Valid CP932. Several characters have two codes (the NEC and IBM rows), so the encoder writes
    // one chosen form; what it writes must read back as the same text, and be its own fixed point.
    const TextFile::Encoded e = TextFile::encode(d.text);
    FUZZ_CHECK(!e.unencodable.has_value(), "bytes", bytes, "text", d.text);
    const TextFile::Decoded again = TextFile::decode(e.bytes);
    // Known: CP932 bytes that also happen to form valid UTF-8 (ﾐｰﾃｨﾝｸ is D0 B0 C3 A8 DD B8) are
    // read as UTF-8; tst_fuzzfindings keeps that case. Everything else must come back as CP932.
    if (again.encoding == TextFile::Encoding::Utf8 && !again.hadInvalidBytes)
        return 0;
    FUZZ_CHECK(!again.hadInvalidBytes && again.encoding == TextFile::Encoding::Cp932, "bytes", bytes, "encoded",
               e.bytes);
    FUZZ_CHECK(again.text == d.text, "bytes", bytes, "encoded", e.bytes, "text", d.text, "again", again.text);
    FUZZ_CHECK(TextFile::encode(again.text).bytes == e.bytes, "bytes", bytes, "encoded", e.bytes);
    FUZZ_CHECK(!TextFile::firstUnencodable(d.text).has_value(), "text", d.text);
    // Plain ASCII (the profile keys, the times) is its own code.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        FUZZ_CHECK(e.bytes == bytes, "bytes", bytes, "encoded", e.bytes);
    return 0;
}
