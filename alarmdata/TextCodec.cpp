// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextCodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <memory>

namespace kanetoki {

namespace TextFile {

namespace {

constexpr char16_t notMapped = 0xFFFF; // U+FFFF is no CP932 character, so it can mark a gap

// Code page 932 as Qt (ICU) maps it, asked once for every single byte and every byte pair, so the
// decoder below is exactly Qt's, yet fast and able to say which bytes were bad. The encoder is
// Qt's own; the table only tells which characters it can store.
struct Cp932Tables
{
    std::array<char16_t, 256> single;
    std::array<bool, 256> lead;
    std::array<char16_t, 65536> pair; // lead << 8 | trail
    std::array<bool, 65536> encodable;
    std::array<quint16, 65536> code; // the character's CP932 code, 0 when it has none
};

const Cp932Tables& cp932()
{
    static const std::unique_ptr<Cp932Tables> tables = [] {
        auto t = std::make_unique<Cp932Tables>();
        t->single.fill(notMapped);
        t->lead.fill(false);
        t->pair.fill(notMapped);
        t->encodable.fill(false);
        t->code.fill(0);
        QStringDecoder dec("CP932", QStringDecoder::Flag::Stateless);
        Q_ASSERT(dec.isValid());
        if (!dec.isValid()) { // a Qt without ICU: at least ASCII stays readable
            for (int b = 0; b < 0x80; ++b) {
                t->single[b] = char16_t(b);
                t->encodable[b] = true;
            }
            return t;
        }
        // A fresh decoder each time: resetState() does not clear Qt's error flag.
        auto one = [](const char* bytes, qsizetype n) -> char16_t {
            QStringDecoder dec("CP932", QStringDecoder::Flag::Stateless);
            const QString s = dec.decode(QByteArrayView(bytes, n));
            if (dec.hasError() || s.size() != 1 || s.at(0).isSurrogate())
                return notMapped;
            return s.at(0).unicode();
        };
        // ASCII is itself in Windows' code page 932. ICU's table swaps three control codes
        // (0x1A, 0x1C, 0x7F) the IBM way; Windows does not, and neither do we.
        for (int b = 0; b < 0x80; ++b) {
            t->single[b] = char16_t(b);
            t->encodable[b] = true;
        }
        for (int b = 0x80; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // Lead bytes by their range, assigned or not, as Windows' IsDBCSLeadByte has them.
            t->lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (t->lead[b]) {
                for (int tr = 0x40; tr <= 0xFC; ++tr) {
                    const char p[2] = {c, static_cast<char>(tr)};
                    const char16_t v = one(p, 2);
                    if (v == notMapped)
                        continue;
                    t->pair[(b << 8) | tr] = v;
                    t->encodable[v] = true;
                    if (t->code[v] == 0)
                        t->code[v] = quint16((b << 8) | tr);
                }
                continue;
            }
            const char16_t u = one(&c, 1);
            if (u != notMapped) {
                t->single[b] = u;
                t->encodable[u] = true;
                if (t->code[u] == 0)
                    t->code[u] = quint16(b);
            }
        }
        return t;
    }();
    return *tables;
}

bool isTrailByte(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// CP932 bytes to text; a byte or pair that CP932 does not map becomes U+FFFD. A lead byte with a
// trail byte after it is taken as one bad character, as Qt does; with anything else after it (a
// line end, say) only the lead byte is bad, so line ends survive.
QString decodeCp932(QByteArrayView bytes, bool* invalid, bool* nonAscii = nullptr)
{
    const Cp932Tables& t = cp932();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = o;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    bool bad = false;
    bool high = false;
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        high = true;
        if (t.lead[b] && p + 1 < end) {
            const uchar tr = p[1];
            const char16_t u = t.pair[(b << 8) | tr];
            if (u != notMapped) {
                *o++ = u;
                p += 2;
                continue;
            }
            bad = true;
            *o++ = QChar::ReplacementCharacter;
            p += isTrailByte(tr) ? 2 : 1;
            continue;
        }
        if (t.single[b] != notMapped) {
            *o++ = t.single[b];
            ++p;
            continue;
        }
        bad = true;
        *o++ = QChar::ReplacementCharacter;
        ++p;
    }
    out.resize(o - begin);
    if (invalid)
        *invalid = bad;
    if (nonAscii)
        *nonAscii = high;
    return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. longSequences tells
// whether any character took three or four bytes (kana and kanji do).
bool isValidUtf8(QByteArrayView bytes, bool* longSequences)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    bool isLong = false;
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        uchar lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= n)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= n; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        isLong = isLong || n >= 2;
        p += n + 1;
    }
    if (longSequences)
        *longSequences = isLong;
    return true;
}

// How much a non-ASCII character looks like everyday Japanese text, by where CP932 keeps it.
int plausibility(quint16 code)
{
    if (code == 0)
        return -2; // CP932 cannot hold it
    if (code < 0x100)
        return -1; // half-width katakana
    const int lead = code >> 8;
    if (lead >= 0x81 && lead <= 0x83)
        return 2; // punctuation, full-width letters and digits, kana
    if (code >= 0x889F && code < 0x989F)
        return 1; // first-level kanji
    if (lead == 0x87)
        return 0; // NEC signs: circled numbers, units
    if (lead >= 0xF0 && lead <= 0xF9)
        return -2; // user-defined characters
    return -1; // Cyrillic, box drawing, second-level and IBM kanji
}

struct Score
{
    qint64 sum = 0;
    qint64 count = 0;
};

Score cp932Score(QByteArrayView bytes)
{
    const Cp932Tables& t = cp932();
    Score s;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        const bool pair = t.lead[b] && p + 1 < end;
        s.sum += plausibility(pair ? quint16((b << 8) | p[1]) : quint16(b));
        ++s.count;
        p += pair ? 2 : 1;
    }
    return s;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiPrintable(QChar c)
{
    return c >= u' ' && c <= u'~';
}

// Signs and invisible marks of everyday Western text, which a hand edit in a UTF-8 editor brings.
bool isWesternSign(char16_t c)
{
    return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 // no-break space, (c), °, ±, ×, ÷...
        || (c >= 0x2010 && c <= 0x2027) // dashes, quotes, bullets, ellipsis
        || (c >= 0x200B && c <= 0x200F) // zero-width spaces and joiners, direction marks
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) // direction embeddings, isolates
        || (c >= 0x20A0 && c <= 0x20CF) // currency signs
        || c == 0x2122 || c == 0xFEFF;
}

Score utf8Score(const QString& text)
{
    const Cp932Tables& t = cp932();
    Score s;
    const auto beside = [&text](qsizetype i, bool (*test)(QChar)) {
        return (i > 0 && test(text[i - 1])) || (i + 1 < text.size() && test(text[i + 1]));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80 || c.isLowSurrogate())
            continue;
        int p;
        if (c.unicode() < 0x800) {
            // Two bytes in UTF-8, which is what a pair of half-width katakana looks like ("ﾒｼ" is
            // D2 BC, "Café" is "Cafﾃｩ"). Counted for UTF-8 only as Western text has them: an
            // accented letter inside a word, a sign beside ASCII text.
            const bool western = (c.unicode() >= 0x00C0 && c.unicode() <= 0x024F && c.isLetter())
                ? beside(i, isAsciiLetter)
                : isWesternSign(c.unicode()) && beside(i, isAsciiPrintable);
            p = western ? 1 : -2;
        } else {
            p = plausibility(c.isHighSurrogate() ? 0 : t.code[c.unicode()]);
            if (p == -2 && isWesternSign(c.unicode()))
                p = 1;
        }
        s.sum += p;
        ++s.count;
    }
    return s;
}

// UTF-16 after its byte-order mark. An odd last byte and an unpaired surrogate become U+FFFD.
QString decodeUtf16(QByteArrayView bytes, bool littleEndian, bool* invalid)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    QString out(units + (bytes.size() % 2), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    bool bad = bytes.size() % 2 != 0;
    auto unit = [&](qsizetype i) -> char16_t {
        return littleEndian ? char16_t(p[2 * i] | p[2 * i + 1] << 8) : char16_t(p[2 * i] << 8 | p[2 * i + 1]);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            o[i] = u;
            o[i + 1] = unit(i + 1);
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u)) {
            bad = true;
            o[i] = QChar::ReplacementCharacter;
            continue;
        }
        o[i] = u;
    }
    if (bytes.size() % 2 != 0)
        o[units] = QChar::ReplacementCharacter;
    if (invalid)
        *invalid = bad;
    return out;
}

bool isUtf16(Encoding e)
{
    return e == Encoding::Utf16LE || e == Encoding::Utf16BE;
}

} // namespace

Decoded decode(const QByteArray& bytes)
{
    Decoded d;
    const QByteArrayView all(bytes);
    // FF FE and FE FF can start neither CP932 nor UTF-8, so the mark alone decides.
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        const bool le = all.front() == '\xFF';
        d.encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        d.text = decodeUtf16(all.sliced(2), le, &d.hadInvalidBytes);
        return d;
    }
    if (all.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = all.sliced(3);
        d.encoding = Encoding::Utf8;
        d.hadInvalidBytes = !isValidUtf8(rest, nullptr);
        d.text = QString::fromUtf8(rest);
        return d;
    }
    bool cpInvalid = false;
    bool nonAscii = false;
    QString cpText = decodeCp932(all, &cpInvalid, &nonAscii);
    // Bytes that both codecs take whole are read the way that gives the more plausible Japanese:
    // UTF-8 kana read as CP932 come out as second-level kanji and half-width katakana, while the
    // rare CP932 text that lines up as UTF-8 comes out as odd kanji without kana. A tie stays
    // CP932, the files' own encoding, so a file we wrote always reads back as written.
    // Two-byte UTF-8 sequences are exactly what pairs of half-width katakana look like ("ﾒｼ" is
    // D2 BC, "Café" is "Cafﾃｩ"); the score tells them apart by what the UTF-8 reading gives.
    if (nonAscii && isValidUtf8(all, nullptr)) {
        QString utf8Text = QString::fromUtf8(all);
        bool useUtf8 = cpInvalid;
        if (!useUtf8) {
            const Score c = cp932Score(all);
            const Score u = utf8Score(utf8Text);
            useUtf8 = u.count > 0 && u.sum * c.count > c.sum * u.count;
        }
        if (useUtf8) {
            d.encoding = Encoding::Utf8;
            d.text = std::move(utf8Text);
            return d;
        }
    }
    d.encoding = Encoding::Cp932;
    d.hadInvalidBytes = cpInvalid;
    d.text = std::move(cpText);
    return d;
}

bool cp932Available()
{
    return QStringDecoder("CP932").isValid() && QStringEncoder("CP932").isValid();
}

QString decodeAs(QByteArrayView bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    if (isUtf16(encoding))
        return decodeUtf16(bytes, encoding == Encoding::Utf16LE, nullptr);
    return decodeCp932(bytes, nullptr);
}

std::optional<char32_t> firstUnencodable(const QString& text)
{
    const Cp932Tables& t = cp932();
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            return QChar::surrogateToUcs4(c, s[i + 1]);
        if (QChar::isSurrogate(c) || !t.encodable[c])
            return char32_t(c);
    }
    return std::nullopt;
}

Encoded encode(const QString& text)
{
    Encoded e;
    e.unencodable = firstUnencodable(text);
    if (e.unencodable)
        return e;
    QStringEncoder enc("CP932");
    e.bytes = enc.encode(text);
    if (text.contains(QChar(0x1A)) || text.contains(QChar(0x1C)) || text.contains(QChar(0x7F))) {
        // Undo ICU's IBM swap of these control codes (see the decoding table). No byte below 0x80
        // is ever a trail byte, so each such byte is one of the three characters.
        for (char& b : e.bytes) {
            if (b == 0x7F)
                b = 0x1A;
            else if (b == 0x1A)
                b = 0x1C;
            else if (b == 0x1C)
                b = 0x7F;
        }
    }
    if (enc.hasError()) {
        // The table said yes but Qt substituted something: find the character Qt refused.
        e.bytes.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            QStringEncoder one("CP932");
            (void)one.encode(QStringView(text).sliced(i, len)).operator QByteArray();
            if (one.hasError()) {
                e.unencodable = QStringView(text).sliced(i, len).toUcs4().value(0);
                return e;
            }
            i += len - 1;
        }
        e.unencodable = U'\uFFFD';
    }
    return e;
}

QString unencodableReason(char32_t c)
{
    const QString hex = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("the character \u201C") + QString::fromUcs4(&c, 1) + QStringLiteral("\u201D (U+") + hex
        + QStringLiteral(") cannot be stored in code page 932");
}

} // namespace TextFile

} // namespace kanetoki
