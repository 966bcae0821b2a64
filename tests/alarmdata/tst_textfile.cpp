// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kanetoki;
using kanetoki::test::fixturePath;
using kanetoki::test::readBytes;
using kanetoki::test::u;
using kanetoki::test::writeBytes;

// Registers the enum with Qt's meta-type system, by which the test table stores the encoding
// column that decode_data() fills and decode() fetches.
Q_DECLARE_METATYPE(TextFile::Encoding)

namespace {

// Hidden entries are asked for because a save's temporaries begin with a dot. Without that flag,
// the tests that expect Kanetoki.dat to be the one entry left would pass even with a leftover
// beside it.
QStringList entriesOf(const QDir& dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Checks how TextFile turns bytes into text and back, and how it reads and replaces files on disk.
// QTest runs the slots in declaration order, and a slot named with _data fills the table its
// partner then runs through row by row. The slots share no state: those that touch the disk each
// make their own QTemporaryDir, so one can be added, moved or run alone. The write functions
// return a MaybeError that is set on failure, so a successful save is checked as QVERIFY(!...).
class TestTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codecIsAvailable();
    void asciiMapsToItself();
    void decode_data();
    void decode();
    void windowsDuplicatesReencodeAsWindowsDoes_data();
    void windowsDuplicatesReencodeAsWindowsDoes();
    void decoderAgreesWithQtOnEveryPair();
    void everyDecodedCharacterEncodesBack();
    void firstUnencodable_data();
    void firstUnencodable();
    void encodeNeverSubstitutes();
    void awkwardFileRoundTripsByteForByte();

    void readMissingFile();
    void readDirectory();
    void readWhatIsNoFile_data();
    void readWhatIsNoFile();
    void readOversizedFileIsRefusedAndUntouched();
    void readWithoutPermission();

    void writeLinesIsCp932CrLf();
    void writeEmptyListGivesEmptyFile();
    void writeRefusesUnencodableAndKeepsOldFile();
    void writeNewFileIsPrivate();
    void writeKeepsModeOfExistingFile();
    void writeOverDirectoryFails();
    void writeIntoMissingDirectoryFails();
    void writeReadOnlyFileFails();
    void writeThroughSymlinkKeepsLink();
    void writeThroughDanglingLink();
    void interruptedWriteLeavesOldFileWhole();
    void saveClearsTemporariesLeftByAKilledSave();
};

void TestTextFile::codecIsAvailable()
{
    QVERIFY(TextFile::cp932Available());
    QStringEncoder enc("CP932");
    // Qt can be built without this codec, and an encoder made by name is then invalid. Declared
    // first, this slot shows that cause before the later ones fail for it.
    QVERIFY(enc.isValid());
    // The Microsoft mapping, not plain Shift_JIS: 0x8160 is the full-width tilde.
    QCOMPARE(QByteArray(enc.encode(u("～"))), QByteArray("\x81\x60"));
    QStringDecoder dec("CP932");
    QCOMPARE(QString(dec.decode(QByteArray("\x81\x60"))), u("～"));
}

void TestTextFile::asciiMapsToItself()
{
    // 0x5C stays a backslash and 0x7E a tilde, as in Windows; control bytes pass unchanged.
    QByteArray all;
    for (int b = 0; b < 0x80; ++b)
        all.append(char(b));
    const TextFile::Decoded d = TextFile::decode(all);
    QCOMPARE(d.encoding, TextFile::Encoding::Cp932);
    QVERIFY(!d.hadInvalidBytes);
    // Also keeps the at(b) calls below within range, and shows that the NUL at the front did not
    // cut the text short.
    QCOMPARE(d.text.size(), 0x80);
    for (int b = 0; b < 0x80; ++b)
        QCOMPARE(d.text.at(b).unicode(), char16_t(b));
    QCOMPARE(TextFile::encode(d.text).bytes, all);
}

void TestTextFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFile::Encoding>("encoding");
    QTest::addColumn<bool>("invalid");

    using E = TextFile::Encoding;
    // Empty and pure ASCII input gives no sign of either encoding, so both rows expect CP932, the
    // default.
    QTest::newRow("empty") << QByteArray() << QString() << E::Cp932 << false;
    QTest::newRow("ascii") << QByteArray("07:30     wake up\r\n") << u("07:30     wake up\r\n") << E::Cp932 << false;
    // The pairs are 82A0 あ, 82C1 っ and 8149 ！. The first is not valid UTF-8 either, since 82
    // cannot start a sequence there.
    QTest::newRow("cp932 default line") << QByteArray("12:00     \x82\xa0\x82\xc1\x81\x49") << u("12:00     あっ！")
                                        << E::Cp932 << false;
    QTest::newRow("cp932 half-width kana") << QByteArray("\xb1\xb2\xb3") << u("ｱｲｳ") << E::Cp932 << false;
    QTest::newRow("utf8 hand edit") << QByteArray("07:30     \xe3\x81\x8a\xe3\x81\xaf\xe3\x82\x88\xe3\x81\x86\n")
                                    << u("07:30     おはよう\n") << E::Utf8 << false;
    // UTF-8 "ああ" is also a valid CP932 byte sequence (E381 82E3 8182); it must still read as UTF-8.
    QTest::newRow("utf8 that also passes as cp932")
        << QByteArray("\xe3\x81\x82\xe3\x81\x82") << u("ああ") << E::Utf8 << false;
    // Two half-width katakana can form one valid two-byte UTF-8 sequence; the file is still CP932.
    QTest::newRow("half-width kana that pass as utf8")
        << QByteArray("12:00     \xd2\xbc\r\n") << u("12:00     ﾒｼ\r\n") << E::Cp932 << false;
    // Kanji-only UTF-8 passes as CP932 too (E4BC 9AE8 AD B0); read as CP932 it is second-level
    // kanji and half-width katakana, which nobody types.
    QTest::newRow("utf8 kanji that also pass as cp932")
        << QByteArray("07:30     \xe4\xbc\x9a\xe8\xad\xb0\r\n") << u("07:30     会議\r\n") << E::Utf8 << false;
    // As CP932 these nine bytes split into E8B5 B7 E381 8DE3 828D: the single half-width kana B7
    // shifts the pairing, and still nothing is left over. Validity alone therefore cannot settle
    // the encoding.
    QTest::newRow("utf8 sentence that also passes as cp932")
        << QByteArray("\xe8\xb5\xb7\xe3\x81\x8d\xe3\x82\x8d") << u("起きろ") << E::Utf8 << false;
    // The other way round: CP932 that lines up as UTF-8 ("鮨バ" is E9BD 836F) stays CP932.
    QTest::newRow("cp932 that also passes as utf8")
        << QByteArray("12:00     \xe9\xbd\x83\x6f\r\n") << u("12:00     鮨バ\r\n") << E::Cp932 << false;
    // In CP932, C3 is a half-width kana, but 9F is a lead byte with nothing after it. That reading
    // fails and UTF-8 is the one left.
    QTest::newRow("utf8 latin that cp932 rejects") << QByteArray("stra\xc3\x9f") << u("straß") << E::Utf8 << false;
    // Hand-written UTF-8 whose only non-ASCII characters are accents, signs or invisible marks: every
    // one of these is also valid CP932 (pairs of half-width katakana and the like), and must not be
    // read as such ("Cafﾃｩ at 7", "5 竄ｬ fee").
    const auto handUtf8 = [](const char* name, const char16_t* text) {
        // The bytes are made from the same literal as the expected text, so the two columns of a
        // row cannot drift apart.
        const QString t = QString::fromUtf16(text);
        QTest::newRow(name) << t.toUtf8() << t << E::Utf8 << false;
    };
    handUtf8("utf8 accent", u"07:30     Café at 7\r\n");
    handUtf8("utf8 accents in several words", u"07:30     naïve résumé for Zoë\r\n");
    handUtf8("utf8 euro sign", u"07:30     5 € fee\r\n");
    handUtf8("utf8 copyright sign", u"07:30     © notice\r\n");
    handUtf8("utf8 right-to-left mark", u"07:30     call\u200F Ali\r\n");
    handUtf8("utf8 no-break space", u"07:30     10\u00A0km run\r\n");
    handUtf8("utf8 accent and kana", u"07:30     カフェ Café で朝食\r\n");
    handUtf8("utf8 euro and kana", u"07:30     会費 5 € を払う\r\n");
    // Half-width katakana whose pair is a Latin letter as UTF-8 ("ﾃｨ" is C3 A8, "è"), standing alone
    // as kana do: still CP932.
    QTest::newRow("half-width kana that pass as utf8 latin")
        << QByteArray("12:00     \xc3\xa8\r\n") << u("12:00     ﾃｨ\r\n") << E::Cp932 << false;
    // The mark decides the encoding and is left out of the text. The literal is split after \xbf
    // because a hex escape takes in every hex digit that follows, and the 07 would become part of
    // it.
    QTest::newRow("utf8 bom") << QByteArray("\xef\xbb\xbf"
                                            "07:30     x\r\n")
                              << u("07:30     x\r\n") << E::Utf8 << false;
    // The mark outranks validity: the bad byte becomes U+FFFD and sets the flag, but does not send
    // the decoder back to CP932.
    QTest::newRow("utf8 bom then bad byte") << QByteArray("\xef\xbb\xbf"
                                                          "a\xff")
                                            << u("a\uFFFD") << E::Utf8 << true;
    // The lengths are given because a NUL would otherwise end both literals at the first a.
    QTest::newRow("nul bytes kept") << QByteArray("a\0b\0", 4) << QString::fromUtf16(u"a\0b\0", 4) << E::Cp932 << false;
    // 80, A0 and FD stand for no character on their own, and each becomes one U+FFFD while the
    // letters between them survive. The literal is split because b and c are hex digits.
    QTest::newRow("bad single bytes") << QByteArray("a\x80"
                                                    "b\xa0"
                                                    "c\xfd")
                                      << u("a\uFFFDb\uFFFDc\uFFFD") << E::Cp932 << true;
    // 85 40 has the form of a pair but no character assigned. The 40 is used up with its lead
    // byte, so the result is one U+FFFD and z, with no stray @ between them.
    QTest::newRow("unassigned pair is one bad character")
        << QByteArray("a\x85\x40z") << u("a\uFFFDz") << E::Cp932 << true;
    // A lead byte before a line end must not swallow the line end.
    QTest::newRow("lead byte before CR LF") << QByteArray("a\x82\r\nb") << u("a\uFFFD\r\nb") << E::Cp932 << true;
    // The lead byte is the last of the input, so there is no second byte to look at, and it must
    // still show up as a bad character.
    QTest::newRow("lead byte at the end") << QByteArray("ab\x82") << u("ab\uFFFD") << E::Cp932 << true;
    // The leading 82 rules out UTF-8 and FF rules out clean CP932. CP932 is the fallback: 82A0 is
    // あ, then FF and the unfinished E3 give one U+FFFD each.
    QTest::newRow("neither codec") << QByteArray("\x82\xa0\xff\xe3") << u("あ\uFFFD\uFFFD") << E::Cp932 << true;
    // Windows Notepad's "Unicode" and "Unicode big endian": the byte-order mark decides.
    const QString notepad = u("07:30     起きろ①㈱髙ｱ😀\r\n");
    // Writes each UTF-16 unit by hand, so that the expected bytes do not depend on a Qt encoder. 起
    // is U+8D77 and comes out as 77 8D in little-endian order and 8D 77 in big-endian; the emoji
    // goes through as its two surrogates.
    auto utf16 = [&notepad](bool le) {
        QByteArray b = le ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
        for (const QChar c : notepad) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b += le ? lo : hi;
            b += le ? hi : lo;
        }
        return b;
    };
    QTest::newRow("utf16le bom") << utf16(true) << notepad << E::Utf16LE << false;
    QTest::newRow("utf16be bom") << utf16(false) << notepad << E::Utf16BE << false;
    // The text is empty, as for an empty file, but the encoding is still the one the mark names.
    QTest::newRow("utf16le bom alone") << QByteArray("\xff\xfe") << QString() << E::Utf16LE << false;
    // After the mark come 61 00, the letter a, and a lone 62. Half a unit cannot be a character,
    // so it becomes one U+FFFD and is not dropped silently.
    QTest::newRow("utf16le odd last byte") << QByteArray("\xff\xfe"
                                                         "a\0b",
                                                         5)
                                           << u("a\uFFFD") << E::Utf16LE << true;
    // 3D D8 is the high surrogate U+D83D with no low one after it. Only that unit is replaced; the
    // a that follows must not be taken as its partner.
    QTest::newRow("utf16le lone surrogate") << QByteArray("\xff\xfe\x3d\xd8"
                                                          "a\0",
                                                          6)
                                            << u("\uFFFDa") << E::Utf16LE << true;
}

// The three results are checked separately because they vary independently: bad bytes occur in
// rows of CP932, UTF-8 and UTF-16 alike, and U+FFFD in the text does not tell which encoding was
// chosen.
void TestTextFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextFile::Encoding, encoding);
    QFETCH(bool, invalid);
    const TextFile::Decoded d = TextFile::decode(bytes);
    QCOMPARE(d.text, text);
    QCOMPARE(d.encoding, encoding);
    QCOMPARE(d.hadInvalidBytes, invalid);
}

void TestTextFile::windowsDuplicatesReencodeAsWindowsDoes_data()
{
    // Code page 932 has a few characters at two codes; Windows writes them at its preferred one.
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("NEC row 13 ≒") << QByteArray("\x87\x90") << QByteArray("\x81\xe0");
    QTest::newRow("NEC row 13 ∵") << QByteArray("\x87\x9a") << QByteArray("\x81\xe6");
    QTest::newRow("NEC-selected IBM 纊") << QByteArray("\xed\x40") << QByteArray("\xfa\x5c");
    QTest::newRow("NEC-selected IBM ￢") << QByteArray("\xee\xf9") << QByteArray("\x81\xca");
    // No single block is preferred throughout. ∵ leaves both 879A and FA5B for 81E6, Ⅰ moves from
    // the IBM code to the NEC one at 8754, and 纊 moves to the IBM code FA5C.
    QTest::newRow("IBM Ⅰ") << QByteArray("\xfa\x4a") << QByteArray("\x87\x54");
    QTest::newRow("IBM ∵") << QByteArray("\xfa\x5b") << QByteArray("\x81\xe6");
}

// For these codes a read and a save keep the character but not the bytes: 87 90 is read as ≒ and
// written as 81 E0.
void TestTextFile::windowsDuplicatesReencodeAsWindowsDoes()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, written);
    const TextFile::Decoded d = TextFile::decode(read);
    QVERIFY(!d.hadInvalidBytes);
    QCOMPARE(d.text.size(), 1);
    const TextFile::Encoded e = TextFile::encode(d.text);
    QVERIFY(!e.unencodable);
    QCOMPARE(e.bytes, written);
}

// Covers 128 × 189 = 24192 byte pairs. The range of leads takes in bytes that are characters by
// themselves, so a valid pair may decode to two characters, as B1 41 does to ｱA.
void TestTextFile::decoderAgreesWithQtOnEveryPair()
{
    // The fast decoder must read every byte pair exactly as Qt's own CP932 decoder does.
    int valid = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char p[2] = {char(lead), char(trail)};
            // Stateless makes the two bytes the whole input, so a lead byte left at the end counts
            // as an error and is not kept for a later call. A new decoder for each pair keeps one
            // pair's error out of the next one's hasError().
            QStringDecoder qt("CP932", QStringDecoder::Flag::Stateless);
            QString expected = qt.decode(QByteArrayView(p, 2));
            // 7F is not a second byte in CP932, so here it is a character of its own, for instance
            // after the half-width kana B1.
            if (trail == 0x7F) // ICU's IBM swap of DEL, which Windows does not make (see above)
                expected.replace(QChar(0x1A), QChar(0x7F));
            const TextFile::Decoded d = TextFile::decode(QByteArray(p, 2));
            // Names the failing pair in the message, which could not otherwise be told from the
            // thousands of others.
            const QByteArray where = QByteArray(p, 2).toHex();
            if (qt.hasError()) {
                // A pair that CP932 rejects may still be good UTF-8: C3 9F is ß. In that case no
                // bad byte is reported and the encoding must say Utf8.
                QVERIFY2(d.hadInvalidBytes || d.encoding == TextFile::Encoding::Utf8, where.constData());
                continue;
            }
            ++valid;
            QVERIFY2(d.encoding == TextFile::Encoding::Cp932, where.constData());
            QVERIFY2(!d.hadInvalidBytes, where.constData());
            QVERIFY2(d.text == expected, where.constData());
        }
    }
    // Pairs that Qt rejects skip the strict checks. Without this floor, the test would pass if
    // Qt's decoder rejected everything.
    QVERIFY(valid > 7000);
}

void TestTextFile::everyDecodedCharacterEncodesBack()
{
    // The decoder and firstUnencodable() must agree with Qt's encoder on every code of the page.
    QString all;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char p[2] = {char(lead), char(trail)};
            const TextFile::Decoded d = TextFile::decode(QByteArray(p, 2));
            // The size check leaves out input that is really two single-byte characters, such as
            // B1 B2. A character with two codes is appended twice, which does no harm below.
            if (!d.hadInvalidBytes && d.encoding == TextFile::Encoding::Cp932 && d.text.size() == 1)
                all += d.text;
        }
    }
    QVERIFY2(all.size() > 7000, qPrintable(QString::number(all.size())));
    // An empty optional means that every character can be stored.
    QVERIFY(!TextFile::firstUnencodable(all));
    const TextFile::Encoded e = TextFile::encode(all);
    QVERIFY(!e.unencodable);
    // Compares text and not bytes, because duplicate codes are not written back as they were read:
    // 8790 comes out as 81E0.
    QCOMPARE(TextFile::decode(e.bytes).text, all);
}

void TestTextFile::firstUnencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("default line") << u("12:00     あっ！、１２時やで、ごはんにしようかー") << -1;
    // Holds the forms the Microsoft table uses: ～ U+FF5E, － U+FF0D, ∥ U+2225 and ￢ U+FFE2. The
    // next three rows hold look-alikes of the first three, which it has no code for.
    QTest::newRow("awkward but storable") << u("～－∥￢①№㈱ｱ\\~") << -1;
    QTest::newRow("minus sign U+2212") << u("7−3") << 0x2212;
    QTest::newRow("double vertical U+2016") << u("a‖b") << 0x2016;
    QTest::newRow("wave dash U+301C") << u("波〜") << 0x301C;
    // Byte 5C decodes to a backslash, so the yen sign has no code here and must be refused, not
    // turned into 5C.
    QTest::newRow("yen sign") << u("¥100") << 0xA5;
    QTest::newRow("accented latin") << u("café") << 0xE9;
    // The string holds the surrogates D83D DE00. They must be reported as one code point, 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600, not as the first half.
    QTest::newRow("emoji is one character") << u("ok😀") << 0x1F600;
    QTest::newRow("first of several") << u("aé😀") << 0xE9;
    QTest::newRow("hangul") << u("안녕") << 0xC548;
    // A surrogate without a partner has no code point to combine into, so it is reported by its
    // own value.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << 0xD800;
}

void TestTextFile::firstUnencodable()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<char32_t> c = TextFile::firstUnencodable(text);
    // No code point is negative and the largest, 0x10FFFF, fits an int, so -1 cannot be mistaken
    // for a character.
    QCOMPARE(c ? int(*c) : -1, expected);
    // encode() must name the same character as firstUnencodable(), so that a check made before
    // saving and the save itself agree.
    const TextFile::Encoded e = TextFile::encode(text);
    QCOMPARE(e.unencodable ? int(*e.unencodable) : -1, expected);
    // Encoding is all or nothing. In "ok😀" the two letters could be stored, but handing back their
    // bytes would let a caller save a cut-off text.
    if (expected >= 0)
        QVERIFY(e.bytes.isEmpty());
}

void TestTextFile::encodeNeverSubstitutes()
{
    // A '?' typed by the user is kept; a character that cannot be stored never becomes one.
    QCOMPARE(TextFile::encode(u("what?")).bytes, QByteArray("what?"));
    const TextFile::Encoded e = TextFile::encode(u("07:30     ドイツ語 ß"));
    QVERIFY(e.unencodable);
    QCOMPARE(int(*e.unencodable), 0xDF);
    QVERIFY(!e.bytes.contains('?'));
    // The code point is shown in hex padded to four digits, so 0xDF reads U+00DF.
    QVERIFY(TextFile::unencodableReason(0xDF).contains(u("U+00DF")));
}

void TestTextFile::awkwardFileRoundTripsByteForByte()
{
    const QByteArray original = readBytes(fixturePath(QStringLiteral("cp932-awkward.dat")));
    QVERIFY(!original.isEmpty());
    const TextFile::Decoded d = TextFile::decode(original);
    QCOMPARE(d.encoding, TextFile::Encoding::Cp932);
    QVERIFY(!d.hadInvalidBytes);
    QVERIFY(d.text.contains(u("～波ダッシュ－全角マイナス∥双柱￢否定")));
    // Each of these characters has 5C, the backslash, as its second byte in CP932: 表 is 95 5C.
    // Code that looked at single bytes would damage them.
    QVERIFY(d.text.contains(u("表ソ十能予")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QStringList lines = d.text.split(QStringLiteral("\r\n"));
    // Text that ends in CR LF splits into one empty string too many: "a\r\nb\r\n" gives "a", "b"
    // and "". writeLines() ends each line itself, so keeping that last string would add a blank
    // line to the file.
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY(!TextFile::writeLines(path, lines));
    // This can hold only while the fixture uses the preferred code for each character, since a
    // duplicate such as 87 90 would be written differently.
    QCOMPARE(readBytes(path), original);

    const TextFile::ReadResult back = TextFile::readFile(path);
    QVERIFY(!back.error);
    QCOMPARE(back.decoded.text, d.text);
}

void TestTextFile::readMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.dat"));
    const TextFile::ReadResult r = TextFile::readFile(path);
    QVERIFY(r.error);
    QCOMPARE(r.error->path, path);
    QCOMPARE(r.error->reason, u("No such file or directory"));
    QVERIFY(r.error->message().startsWith(path + u(": ")));
    // The missing flag separates a file that is not there from one that cannot be read;
    // readDirectory() checks that it stays false for the latter.
    QVERIFY(TextFile::readRaw(path).missing);
}

void TestTextFile::readDirectory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(QDir().mkdir(path));
    const TextFile::RawResult r = TextFile::readRaw(path);
    QVERIFY(r.error);
    QVERIFY(!r.missing);
    QCOMPARE(r.error->reason, u("Is a directory"));
}

// What the name stands for is refused at once, without opening a device or waiting for a FIFO's
// writer, and the reason names it.
void TestTextFile::readWhatIsNoFile_data()
{
    // "fifo" and "socket" tell the test to create that kind of entry; any other value is a path
    // for Kanetoki.dat to link to.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO no one writes to") << "fifo"
                                             << "a named pipe (FIFO)";
    QTest::newRow("a link to a device that never ends") << "/dev/zero"
                                                        << "a character device";
    QTest::newRow("a socket") << "socket"
                              << "a socket";
}

void TestTextFile::readWhatIsNoFile()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QByteArray native = QFile::encodeName(path);
    // Stays -1 in the rows without a socket, which is how the cleanup below knows whether there is
    // anything to close.
    int socketFd = -1;
    if (what == u"fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (what == u"socket") {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // Strictly less, so that at least one zero byte from the initialiser remains after the
        // copied name and ends it.
        QVERIFY(std::size_t(native.size()) < sizeof addr.sun_path);
        std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
        // Binding is what creates the socket's entry in the directory.
        QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    } else {
        // The name is a link, yet the expected reason speaks of a character device: it is the
        // target that must be judged.
        QVERIFY(QFile::link(what, path));
    }
    // Reads on another thread, so that a read that blocks becomes a failed test and not a hung
    // one.
    auto read = std::async(std::launch::async, [path] { return TextFile::readRaw(path); });
    // QFAIL returns from the test, and the destructor of a future from std::async waits for its
    // thread. A reader stuck opening the FIFO has to be released first, which opening the other
    // end does. With O_NONBLOCK that open fails at once when there is no reader, and does not
    // block in turn.
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the reader go before failing.
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QFAIL("the read waited on what the name stands for");
    }
    const TextFile::RawResult r = read.get();
    if (socketFd >= 0)
        ::close(socketFd);
    QVERIFY(r.error);
    QVERIFY(!r.missing);
    QVERIFY(r.bytes.isEmpty());
    QVERIFY2(r.error->reason.contains(reason), qPrintable(r.error->reason));
}

void TestTextFile::readOversizedFileIsRefusedAndUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    {
        // The inner scope closes the file, so its size and modification time are settled before
        // the time is noted below.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("07:30     big\r\n") > 0);
        QVERIFY(f.resize(TextFile::maxFileSize + 1)); // sparse: costs no disk
    }
    const QDateTime before = QFileInfo(path).lastModified();
    const TextFile::ReadResult r = TextFile::readFile(path);
    QVERIFY(r.error);
    QVERIFY2(r.error->reason.contains(u("too large")), qPrintable(r.error->reason));
    QVERIFY(r.error->reason.contains(u("64 MiB")));
    QCOMPARE(QFileInfo(path).size(), TextFile::maxFileSize + 1);
    QCOMPARE(QFileInfo(path).lastModified(), before);

    // Exactly at the limit is still read.
    QVERIFY(QFile::resize(path, TextFile::maxFileSize));
    const TextFile::RawResult ok = TextFile::readRaw(path);
    QVERIFY(!ok.error);
    QCOMPARE(ok.bytes.size(), TextFile::maxFileSize);
}

void TestTextFile::readWithoutPermission()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(writeBytes(path, "07:30     x\r\n"));
    // Root can read a file whatever its mode, so the refusal could not be seen as root, hence
    // UNPRIV_RUN. Checks inside use UNPRIV_CHECK because the bare return in QVERIFY does not fit a
    // lambda that returns a QString.
    UNPRIV_RUN(dir.path(), [&]() -> QString {
        // Leaves only the write bit: the file is there but cannot be read, so the reason must be
        // the permission and not a missing file.
        UNPRIV_CHECK(QFile::setPermissions(path, QFile::WriteOwner));
        const TextFile::ReadResult r = TextFile::readFile(path);
        UNPRIV_CHECK(r.error);
        UNPRIV_CHECK(r.error->path == path);
        UNPRIV_CHECK(r.error->reason == u("Permission denied"));
        return {};
    });
}

void TestTextFile::writeLinesIsCp932CrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    // The empty string in the middle becomes a bare CR LF, the last line gets its ending too, and
    // the comma and quotes go out without any escaping.
    QVERIFY(!TextFile::writeLines(path, {u("07:30     wake up, now"), QString(), u("08:00     \"あ\"")}));
    QCOMPARE(readBytes(path), QByteArray("07:30     wake up, now\r\n\r\n08:00     \"\x82\xa0\"\r\n"));
}

void TestTextFile::writeEmptyListGivesEmptyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(writeBytes(path, "07:30     old\r\n"));
    // No lines means no bytes, not a single CR LF, and the old file is emptied rather than
    // removed.
    QVERIFY(!TextFile::writeLines(path, {}));
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestTextFile::writeRefusesUnencodableAndKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QByteArray old("07:30     old\r\n");
    QVERIFY(writeBytes(path, old));
    // The bad character is in the second line, so the good first line must not reach the file
    // before the failure is found.
    const MaybeError e = TextFile::writeLines(path, {u("07:30     ok"), u("08:00     7−3")});
    QVERIFY(e);
    QCOMPARE(e->path, path);
    QVERIFY2(e->reason.contains(u("U+2212")), qPrintable(e->reason));
    QVERIFY(e->reason.contains(u("−")));
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entriesOf(QDir(dir.path())), QStringList {QStringLiteral("Kanetoki.dat")});
}

void TestTextFile::writeNewFileIsPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(!TextFile::writeBytes(path, "x\r\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits. 0600 must come from the save itself: a plain create under
    // the common umask 022 would give 0644.
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void TestTextFile::writeKeepsModeOfExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    // This is the test helper, which returns true on success; TextFile::writeBytes() returns an
    // error, so its result is negated.
    QVERIFY(writeBytes(path, "old\r\n"));
    // 0640 is neither the 0600 of a new file nor the usual 0644, so it can only be there
    // afterwards if the save carried it over.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QVERIFY(!TextFile::writeBytes(path, "new\r\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
}

void TestTextFile::writeOverDirectoryFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    // The subdirectory makes the directory non-empty, and finding it again below shows that
    // nothing was cleared away to make room for the file.
    QVERIFY(QDir().mkpath(path + u("/inside")));
    const MaybeError e = TextFile::writeLines(path, {u("07:30     x")});
    QVERIFY(e);
    QCOMPARE(e->reason, u("Is a directory"));
    QVERIFY(QFileInfo(path + u("/inside")).isDir());
    QCOMPARE(entriesOf(QDir(dir.path())), QStringList {QStringLiteral("Kanetoki.dat")});
}

void TestTextFile::writeIntoMissingDirectoryFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/Kanetoki.dat"));
    const MaybeError e = TextFile::writeLines(path, {u("07:30     x")});
    QVERIFY(e);
    QCOMPARE(e->path, path);
    QCOMPARE(e->reason, u("No such file or directory"));
}

void TestTextFile::writeReadOnlyFileFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(writeBytes(path, "old\r\n"));
    UNPRIV_RUN(dir.path(), [&]() -> QString {
        // Renaming over a file needs write permission on its directory, not on the file. A save
        // that ends in a rename must therefore respect the file's own read-only mode itself.
        UNPRIV_CHECK(QFile::setPermissions(path, QFile::ReadOwner));
        const MaybeError e = TextFile::writeBytes(path, "new\r\n");
        UNPRIV_CHECK(e);
        UNPRIV_CHECK(e->reason == u("Permission denied"));
        UNPRIV_CHECK(readBytes(path) == "old\r\n");

        // A directory we may not write into: the temporary file cannot be made, the file stays.
        UNPRIV_CHECK(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Read and search permission remain, so the existing file can still be found and only
        // creating an entry fails.
        UNPRIV_CHECK(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const MaybeError e2 = TextFile::writeBytes(path, "new\r\n");
        // Restored before the result is checked, so that a failed check does not leave a directory
        // that QTemporaryDir cannot empty.
        UNPRIV_CHECK(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        UNPRIV_CHECK(e2);
        UNPRIV_CHECK(e2->reason == u("Permission denied"));
        UNPRIV_CHECK(readBytes(path) == "old\r\n");
        UNPRIV_CHECK(entriesOf(QDir(dir.path())) == QStringList {QStringLiteral("Kanetoki.dat")});
        return {};
    });
}

void TestTextFile::writeThroughSymlinkKeepsLink()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.dat"));
    const QString link = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QVERIFY(writeBytes(real, "old\r\n"));
    QVERIFY(QFile::link(real, link));
    // A rename onto the link's own name would replace the link with a plain file and leave
    // real.dat old, so the save has to work on the target.
    QVERIFY(!TextFile::writeBytes(link, "new\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("new\r\n"));
}

void TestTextFile::writeThroughDanglingLink()
{
    // A stow link made before its target: the save creates the target and the link stays.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QString real = dir.filePath(QStringLiteral("dotfiles/Kanetoki.dat"));
    QVERIFY(QFile::link(real, link));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dotfiles")));
    QVERIFY(!TextFile::writeBytes(link, "new\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("new\r\n"));

    // Its target's directory gone: the error says where the link leads, and the link stays.
    const QString elsewhere = dir.filePath(QStringLiteral("gone/Kanetoki.dat"));
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(elsewhere, link));
    const MaybeError e = TextFile::writeBytes(link, "x\r\n");
    QVERIFY(e);
    // The error carries the path the caller passed in, and the reason adds where the link leads.
    QCOMPARE(e->path, link);
    QVERIFY2(e->reason.contains(elsewhere), qPrintable(e->reason));
    QCOMPARE(QFileInfo(link).symLinkTarget(), elsewhere);
}

void TestTextFile::interruptedWriteLeavesOldFileWhole()
{
    // A child process may write at most 4 KiB per file (RLIMIT_FSIZE, as on a full disk); it tries
    // to save 1 MiB over an existing file. The save must report failure and leave the old file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QByteArray old;
    // i % 50 keeps the minutes at two digits, from 10 to 59. At 21 bytes a line the old file is
    // 2100 bytes, below the child's limit.
    for (int i = 0; i < 100; ++i)
        old += QByteArray("07:") + QByteArray::number(10 + i % 50) + "     old alarm\r\n";
    QVERIFY(writeBytes(path, old));

    // With line ends these 40000 lines come to 1068890 bytes, far beyond 4096, so the write is
    // sure to hit the limit partway.
    QStringList big;
    for (int i = 0; i < 40000; ++i)
        big << QStringLiteral("08:00     new alarm %1").arg(i);

    // The limit is set in a child because a lowered hard limit cannot be raised again without
    // privilege and would spoil the tests that follow.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    // SIGXFSZ would kill the child by default; once ignored, the write fails with an error the
    // save can report. The child leaves through _exit(), so that it neither goes on with the test
    // run nor destroys its copy of dir, which would delete the directory under the parent.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const MaybeError e = TextFile::writeLines(path, big);
        ::_exit(e && e->path == path && e->reason == u("File too large") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // Tells a child killed by a signal from one that ended by itself; the exit code means
    // something only in the second case.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0); // the child saw the error, with path and reason
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entriesOf(QDir(dir.path())), QStringList {QStringLiteral("Kanetoki.dat")}); // no temporary left
}

void TestTextFile::saveClearsTemporariesLeftByAKilledSave()
{
    // A save killed before its rename leaves ".Kanetoki.dat.XXXXXX". The next save removes every
    // one no running save holds, however fresh, and leaves a held one and other files alone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QString stale = dir.filePath(QStringLiteral(".Kanetoki.dat.a1B2c3"));
    const QString fresh = dir.filePath(QStringLiteral(".Kanetoki.dat.d4E5f6"));
    const QString held = dir.filePath(QStringLiteral(".Kanetoki.dat.j1K2l3"));
    const QString other = dir.filePath(QStringLiteral(".Kanetoki.ini.g7H8i9"));
    for (const QString& f : {stale, fresh, held, other})
        QVERIFY(writeBytes(f, "07:30     half a save"));
    // Another copy's save in progress.
    QFile heldFile(held);
    QVERIFY(heldFile.open(QIODevice::ReadOnly));
    // flock() locks belong to the open file, not to the process, so a separate open in this same
    // process meets the lock just as another program would. That lets the test play the other copy
    // itself.
    QCOMPARE(::flock(heldFile.handle(), LOCK_EX | LOCK_NB), 0);
    // An hour is taken off the age of this one, so that stale and fresh differ only in their time
    // and both must go.
    QFile old(stale);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    old.close();
    // Made just as old as the stale one, so that only its name, built on Kanetoki.ini, can be the
    // reason it is spared.
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::ReadWrite));
    QVERIFY(otherFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    otherFile.close();

    QVERIFY(!TextFile::writeLines(path, {u("07:30     起きろ")}));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(QFile::exists(held));
    QVERIFY(QFile::exists(other));

    // And without a save, as the programs do at start.
    QVERIFY(writeBytes(fresh, "07:30     half a save"));
    // Closing the file drops the lock, which turns the held temporary into a leftover like the
    // rest.
    heldFile.close();
    // Takes the path of the data file, not of a temporary, and must leave that file in place.
    TextFile::removeLeftoverTemporaries(path);
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(!QFile::exists(held));
    QVERIFY(QFile::exists(other));
    QVERIFY(QFile::exists(path));
}

// Runs under QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
