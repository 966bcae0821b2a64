// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmFile.h"

#include "DataDir.h"
#include "Settings.h"
#include "TextFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using namespace kanetoki;
using kanetoki::test::cp932;
using kanetoki::test::crlfLines;
using kanetoki::test::fixturePath;
using kanetoki::test::readBytes;
using kanetoki::test::TempDataDir;
using kanetoki::test::u;
using kanetoki::test::utf16le;
using kanetoki::test::writeBytes;

// Checks how the alarm file is split into records, decoded, created and saved, down to its exact
// bytes. A method ending in _data fills a table, and Qt Test runs the method of the same name once
// for each row. The file functions return an error that is empty on success, so QVERIFY(!...)
// around a write or a FileCheck means it must succeed. Tests that write make a TempDataDir of
// their own, so none depends on another having run before it.
class TestAlarmFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void utf8IsReadBackAsWritten_data();
    void utf8IsReadBackAsWritten();
    void readingRule_data();
    void readingRule();
    void writerAndReaderAreInverse_data();
    void writerAndReaderAreInverse();

    void defaultFileIsExactly50Bytes();
    void defaultFileReadsBackAsOneRecord();
    void dataExists();
    void fileCheckCreatesBothFiles();
    void fileCheckLeavesExistingFilesAlone();
    void fileCheckReportsDirectoryInPlaceOfFile_data();
    void fileCheckReportsDirectoryInPlaceOfFile();

    void readsHandEditedFiles_data();
    void readsHandEditedFiles();
    void readErrors();
    void writeRefusesUnstorableCharacterAndKeepsFile();
    void undecodableLinesAreSavedBackAsRead_data();
    void undecodableLinesAreSavedBackAsRead();
};

// A list kept in UTF-8 reads back as it was written, also when its bytes alone could pass as code
// page 932 (accents only).
void TestAlarmFile::utf8IsReadBackAsWritten_data()
{
    QTest::addColumn<QStringList>("entries");
    // The emoji lies outside the 16-bit range, so it is a surrogate pair in the QString and four
    // bytes in the file.
    QTest::newRow("kanji and an emoji") << QStringList {u("08:00     週末の朝ごはん🍳"), u("12:00     昼")};
    // é is C3 A9 in UTF-8, and in code page 932 those are two valid half-width katakana: a reader
    // that tried that code page first would see no error.
    QTest::newRow("accents only") << QStringList {u("07:30     Café au lait"), u("08:00     ½ €")};
    // The bytes are the same in both encodings, so either choice has to give this text.
    QTest::newRow("ASCII") << QStringList {u("07:30     wake up")};
}

void TestAlarmFile::utf8IsReadBackAsWritten()
{
    QFETCH(QStringList, entries);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!writeAlarmFile(tmp.alarmFile(), entries, {}, TextFile::Encoding::Utf8));
    const QByteArray bytes = readBytes(tmp.alarmFile());
    // The entries hold no line ends; the writer adds one after each, the last included.
    QVERIFY(bytes.endsWith("\r\n"));
    // The reader is not told the encoding and has to find it from the bytes.
    QCOMPARE(readAlarmFile(tmp.alarmFile()).records, entries);
}

void TestAlarmFile::readingRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");

    // No text gives no records, whereas a lone line end, below, gives one empty record: a line end
    // closes a record and does not separate two.
    QTest::newRow("empty file") << QString() << QStringList();
    QTest::newRow("one line") << u("07:30     wake up\r\n") << QStringList {u("07:30     wake up")};
    QTest::newRow("last line without line end")
        << u("07:30     a\r\n08:00     b") << QStringList {u("07:30     a"), u("08:00     b")};
    QTest::newRow("final line end makes no extra record") << u("a\r\nb\r\n") << QStringList {u("a"), u("b")};
    QTest::newRow("empty line is an empty record") << u("a\r\n\r\nb\r\n") << QStringList {u("a"), QString(), u("b")};
    QTest::newRow("only a line end") << u("\r\n") << QStringList {QString()};
    QTest::newRow("trailing empty line kept") << u("a\r\n\r\n") << QStringList {u("a"), QString()};
    // The file is not read as CSV: commas and quotes are ordinary characters of a record, here and
    // in the next rows.
    QTest::newRow("comma does not split")
        << u("07:30     wake up, now\r\n") << QStringList {u("07:30     wake up, now")};
    QTest::newRow("quotes are kept") << u("\"07:30     x\"\r\n08:00     say \"hi\", ok\r\n")
                                     << QStringList {u("\"07:30     x\""), u("08:00     say \"hi\", ok")};
    QTest::newRow("ideographic and full-width commas")
        << u("12:00     あっ！、１２時やで，ね\r\n") << QStringList {u("12:00     あっ！、１２時やで，ね")};
    // Spaces and tabs are skipped at the start of a line only. The ideographic space U+3000 is not
    // among them and stays, as do blanks inside and at the end.
    QTest::newRow("leading spaces skipped") << u("  07:30     x\r\n") << QStringList {u("07:30     x")};
    QTest::newRow("leading tab skipped") << u("\t 07:30     x\r\n") << QStringList {u("07:30     x")};
    QTest::newRow("leading ideographic space kept") << u("　07:30     x\r\n") << QStringList {u("　07:30     x")};
    QTest::newRow("inner and trailing spaces kept")
        << u("07:30     a  b   \r\n") << QStringList {u("07:30     a  b   ")};
    // Skipping blanks must stop at the line end; running over it would swallow the empty record
    // and leave only x.
    QTest::newRow("line of spaces is empty") << u("   \r\nx") << QStringList {QString(), u("x")};
    QTest::newRow("LF only") << u("a\nb\n") << QStringList {u("a"), u("b")};
    QTest::newRow("CR only") << u("a\rb\r") << QStringList {u("a"), u("b")};
    // Only CR followed by LF counts as one line end. Here LF closes a, and the CR after it closes
    // an empty record.
    QTest::newRow("LF CR is two line ends") << u("a\n\rb") << QStringList {u("a"), QString(), u("b")};
    // The first CR closes a by itself; the second pairs with the LF and closes one empty record,
    // not two.
    QTest::newRow("CR CR LF") << u("a\r\r\nb") << QStringList {u("a"), QString(), u("b")};
    QTest::newRow("mixed line ends") << u("a\r\nb\nc\rd") << QStringList {u("a"), u("b"), u("c"), u("d")};
    // The lengths are given because a NUL would otherwise end the literal: 5 + 1 + 2 characters
    // make the first record of 8, and CR, LF and y bring the text to 11.
    QTest::newRow("NUL inside a record") << QString::fromUtf16(u"07:30\0 x\r\ny", 11)
                                         << QStringList {QString::fromUtf16(u"07:30\0 x", 8), u("y")};
}

void TestAlarmFile::readingRule()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QCOMPARE(splitRecords(text), records);
}

void TestAlarmFile::writerAndReaderAreInverse_data()
{
    QTest::addColumn<QStringList>("entries");
    // An empty list has to come back as no records, not as one empty record.
    QTest::newRow("none") << QStringList();
    QTest::newRow("default") << QStringList {defaultAlarmLine};
    // The quotes must not be doubled or stripped on the way, and the empty entry in the middle
    // must keep its place.
    QTest::newRow("commas, quotes, empty")
        << QStringList {u("07:30     wake up, now"), QString(), u("08:00     \"quoted\""), u("09:00     a,\"b\",c")};
    QTest::newRow("trailing blanks") << QStringList {u("07:30     x   "), u("08:00     全角　")};
}

void TestAlarmFile::writerAndReaderAreInverse()
{
    QFETCH(QStringList, entries);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!writeAlarmFile(tmp.alarmFile(), entries));
    // The bytes are compared too, since a mistake that writer and reader share would cancel out
    // when reading back.
    QCOMPARE(readBytes(tmp.alarmFile()), crlfLines(entries));
    const RecordsResult r = readAlarmFile(tmp.alarmFile());
    QVERIFY(!r.error);
    QCOMPARE(r.records, entries);
}

void TestAlarmFile::defaultFileIsExactly50Bytes()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // In code page 932 a character takes one or two bytes, so 29 characters filling 50 bytes with
    // CR LF means 19 wide and 10 narrow ones: 38 + 10 + 2.
    QCOMPARE(defaultAlarmLine.size(), 29);
    QVERIFY(!DataDefault(tmp.dataDir()));
    const QByteArray bytes = readBytes(tmp.alarmFile());
    QCOMPARE(bytes.size(), 50);
    QCOMPARE(bytes, readBytes(fixturePath(QStringLiteral("default-alarm.dat"))));
}

void TestAlarmFile::defaultFileReadsBackAsOneRecord()
{
    // Reads the stored fixture, not a file just made by DataDefault, so the reader is tested
    // without the writer.
    const RecordsResult r = readAlarmFile(fixturePath(QStringLiteral("default-alarm.dat")));
    QVERIFY(!r.error);
    QCOMPARE(r.records, QStringList {defaultAlarmLine});
}

// Takes one path through four states: no directory, no file, a directory of that name, an empty
// file. The directory has to be removed again before the file can be written in its place.
void TestAlarmFile::dataExists()
{
    TempDataDir tmp;
    QVERIFY(!DataExists(tmp.dataDir())); // not even the directory
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!DataExists(tmp.dataDir()));
    QVERIFY(QDir().mkdir(tmp.alarmFile()));
    QVERIFY(!DataExists(tmp.dataDir())); // a directory is no alarm file
    QVERIFY(QDir().rmdir(tmp.alarmFile()));
    QVERIFY(writeBytes(tmp.alarmFile(), QByteArray()));
    QVERIFY(DataExists(tmp.dataDir())); // an empty file is a file
}

// Starts from an existing but empty data directory and expects both files to match the stored
// fixtures byte for byte.
void TestAlarmFile::fileCheckCreatesBothFiles()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!FileCheck(tmp.dataDir()));
    QCOMPARE(readBytes(tmp.alarmFile()), readBytes(fixturePath(QStringLiteral("default-alarm.dat"))));
    QCOMPARE(readBytes(tmp.settingsFile()), readBytes(fixturePath(QStringLiteral("default-settings.ini"))));
}

void TestAlarmFile::fileCheckLeavesExistingFilesAlone()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // An empty alarm file is a user's empty list, not a missing file.
    QVERIFY(writeBytes(tmp.alarmFile(), QByteArray()));
    const QByteArray ini("[Sound Effect]\r\nTimeSignal=OFF\r\n");
    QVERIFY(writeBytes(tmp.settingsFile(), ini));
    // Comparing bytes also catches a check that keeps the values but rewrites the file, for
    // example by adding keys to these settings.
    QVERIFY(!FileCheck(tmp.dataDir()));
    QCOMPARE(readBytes(tmp.alarmFile()), QByteArray());
    QCOMPARE(readBytes(tmp.settingsFile()), ini);

    // Only the missing one is made.
    QVERIFY(QFile::remove(tmp.settingsFile()));
    // The alarm file is still empty at this second call, so making the settings anew must not
    // bring the default list with it.
    QVERIFY(!FileCheck(tmp.dataDir()));
    QCOMPARE(readBytes(tmp.alarmFile()), QByteArray());
    QCOMPARE(readBytes(tmp.settingsFile()), readBytes(fixturePath(QStringLiteral("default-settings.ini"))));
}

void TestAlarmFile::fileCheckReportsDirectoryInPlaceOfFile_data()
{
    QTest::addColumn<bool>("alarmFileIsDir");
    QTest::newRow("alarm file") << true;
    QTest::newRow("settings file") << false;
}

void TestAlarmFile::fileCheckReportsDirectoryInPlaceOfFile()
{
    QFETCH(bool, alarmFileIsDir);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    const QString blocked = alarmFileIsDir ? tmp.alarmFile() : tmp.settingsFile();
    // Creates the blocked path itself as a directory, with another inside it. As it is not empty,
    // a plain rmdir or a rename of a file over it could not clear it away.
    QVERIFY(QDir().mkpath(blocked + u("/keep")));
    const MaybeError e = FileCheck(tmp.dataDir());
    QVERIFY(e);
    // The other file is absent as well, so the error has to name the path that is in the way.
    QCOMPARE(e->path, blocked);
    // The system's English text for EISDIR.
    QCOMPARE(e->reason, u("Is a directory"));
    QVERIFY(QFileInfo(blocked + u("/keep")).isDir());
}

void TestAlarmFile::readsHandEditedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("0 bytes") << QByteArray() << QStringList();
    // Carries no byte order mark and ends in LF alone: the encoding has to be found from the bytes
    // themselves.
    QTest::newRow("utf8") << QByteArray("07:30     \xe3\x81\x8a\xe3\x81\xaf\xe3\x82\x88\xe3\x81\x86\n")
                          << QStringList {u("07:30     おはよう")};
    // The literal is split after \xbf because a hex escape takes every hex digit that follows and
    // would run on into 07.
    QTest::newRow("utf8 bom") << QByteArray("\xef\xbb\xbf"
                                            "07:30     \xe3\x81\x82\r\n")
                              << QStringList {u("07:30     あ")};
    // The file is not valid UTF-8, so it is read as code page 932, where 82 A0 is あ. FF and 80
    // each become one U+FFFD, and the z after them is not swallowed.
    QTest::newRow("invalid bytes") << QByteArray("07:30     a\xff\x80z\r\n08:00     \x82\xa0\r\n")
                                   << QStringList {u("07:30     a\uFFFD\uFFFDz"), u("08:00     あ")};
    QTest::newRow("lone CR") << cp932(u("07:30     あ\r08:00     い\r"))
                             << QStringList {u("07:30     あ"), u("08:00     い")};
    // Byte 1A after the last line end must not make a third record; in the next row, with no line
    // end before it, it must not stay attached to the last record.
    QTest::newRow("DOS end-of-file mark after the last line")
        << cp932(u("07:30     あ\r\n08:00     い\r\n")) + '\x1a' << QStringList {u("07:30     あ"), u("08:00     い")};
    QTest::newRow("DOS end-of-file mark ends the last line")
        << cp932(u("07:30     あ\r\n08:00     い")) + '\x1a' << QStringList {u("07:30     あ"), u("08:00     い")};
    // Only at the very end of the file is 1A a mark; here text follows, and both it and the rest
    // of the file are kept.
    QTest::newRow("Ctrl-Z inside a line is kept")
        << QByteArray("07:30     a\x1a b\r\n") << QStringList {QString::fromUtf16(u"07:30     a\x1a b")};
    QTest::newRow("utf16le with bom (Notepad)")
        << utf16le(u("07:30     起きろ\r\n")) << QStringList {u("07:30     起きろ")};
    // The length 17 keeps the literal from ending at its first NUL: 12 bytes and CR LF, then one
    // NUL and CR LF. A line holding just a NUL is a record of one character, not an empty one.
    QTest::newRow("NUL bytes") << QByteArray("07:30\0     x\r\n\0\r\n", 17)
                               << QStringList {QString::fromUtf16(u"07:30\0     x", 12), QString(QChar(0))};
    // The time and its spaces take 10 characters, so 99 990 more make 100 000. The short line
    // after it shows that reading goes on at the right place.
    const QByteArray longLine = "07:30     " + QByteArray(100000 - 10, 'a');
    QTest::newRow("line of 100 000 characters")
        << longLine + "\r\n08:00     b" << QStringList {QString::fromLatin1(longLine), u("08:00     b")};
}

void TestAlarmFile::readsHandEditedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), bytes));
    const RecordsResult r = readAlarmFile(tmp.alarmFile());
    QVERIFY(!r.error);
    QCOMPARE(r.records, records);
    QCOMPARE(readBytes(tmp.alarmFile()), bytes); // reading never rewrites
}

void TestAlarmFile::readErrors()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // A missing file is an error here, not an empty list, so a caller can tell the two apart.
    RecordsResult r = readAlarmFile(tmp.alarmFile());
    QVERIFY(r.error);
    QCOMPARE(r.error->path, tmp.alarmFile());
    QCOMPARE(r.error->reason, u("No such file or directory"));
    QVERIFY(r.records.isEmpty());

    QVERIFY(QDir().mkdir(tmp.alarmFile()));
    r = readAlarmFile(tmp.alarmFile());
    QVERIFY(r.error);
    QCOMPARE(r.error->reason, u("Is a directory"));
}

void TestAlarmFile::writeRefusesUnstorableCharacterAndKeepsFile()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // Puts a known file in place, so that the refused write below has something it could damage.
    QVERIFY(!DataDefault(tmp.dataDir()));
    // The first entry could be stored and the second could not: Hangul is not in code page 932.
    // The list has to be refused whole, with nothing written of the entry before it.
    const MaybeError e = writeAlarmFile(tmp.alarmFile(), {u("07:30     ok"), u("08:00     카페")});
    QVERIFY(e);
    QCOMPARE(e->path, tmp.alarmFile());
    // The reason must show the character that cannot be stored, so the user can find it.
    QVERIFY2(e->reason.contains(u("카")), qPrintable(e->reason));
    QCOMPARE(readBytes(tmp.alarmFile()), readBytes(fixturePath(QStringLiteral("default-alarm.dat"))));
}

void TestAlarmFile::undecodableLinesAreSavedBackAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved"); // after one more alarm, 09:00, is added and the list saved sorted

    // Encoded in code page 932 for every row, also for the one whose file was UTF-8.
    const QByteArray added = cp932(u("09:00     足した\r\n"));
    // A user-defined or broken character from another machine, a stray byte, a cut-off pair.
    QTest::newRow("cp932 with bad bytes")
        << QByteArray("07:30     a\xff\x80z\r\n12:00     \x85\x40\r\n")
        << QByteArray("07:30     a\xff\x80z\r\n") + added + QByteArray("12:00     \x85\x40\r\n");
    // 82 opens a two-byte character, but the LF after it must still end the line and not be taken
    // as the second byte. On saving, 82 comes back alone and the line ends become CR LF.
    QTest::newRow("lead byte at a line end, LF only") << QByteArray("08:00     \x82\n10:00     ok\n")
                                                      << QByteArray("08:00     \x82\r\n") + added + "10:00     ok\r\n";
    // The mark is not written back, yet the bad line keeps its bytes as read: あ stays E3 81 82 in
    // UTF-8, next to an added line in code page 932.
    QTest::newRow("utf8 bom with a bad byte") << QByteArray("\xef\xbb\xbf"
                                                            "07:30     \xe3\x81\x82\xff\r\n")
                                              << QByteArray("07:30     \xe3\x81\x82\xff\r\n") + added;
    // UTF-16 without its mark reads as broken CP932 (its line end as CR, NUL, LF, NUL); every byte
    // but the line ends still comes back.
    const QByteArray bare = utf16le(u("07:30     起きろ\r\n")).sliced(2);
    // CR and LF each end a line here, as a NUL stands between them. That gives three records: the
    // text, a NUL, and the NUL left after the LF. Sorted, both NUL records come first, which are
    // the 6 bytes at the start; the text follows without its last 4 bytes, and before the added
    // line because its second character is a NUL, below 9.
    QTest::newRow("utf16 without its mark") << bare << QByteArray("\0\r\n\0\r\n", 6) + bare.chopped(4) + "\r\n" + added;
}

void TestAlarmFile::undecodableLinesAreSavedBackAsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), bytes));
    const RecordsResult r = readAlarmFile(tmp.alarmFile());
    QVERIFY(!r.error);
    // Makes sure the row really holds a line that cannot be decoded; otherwise the comparison
    // below would prove nothing about them.
    QVERIFY(!r.undecodable.isEmpty());
    QStringList entries = r.records;
    entries << u("09:00     足した");
    // Moves records away from where they were read, so the saved bytes come out right only if each
    // line still finds its own after the sort.
    std::sort(entries.begin(), entries.end());
    QVERIFY(!writeAlarmFile(tmp.alarmFile(), entries, r.undecodable));
    QCOMPARE(readBytes(tmp.alarmFile()), saved);
    // Without the map the same list cannot be stored, and the file stays as it is.
    QVERIFY(writeAlarmFile(tmp.alarmFile(), r.records));
    QCOMPARE(readBytes(tmp.alarmFile()), saved);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAlarmFile)
#include "tst_alarmfile.moc"
