// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "DataDir.h"
#include "TextFile.h"

#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QTest>

using namespace kanetoki;
using kanetoki::test::cp932;
using kanetoki::test::fixturePath;
using kanetoki::test::readBytes;
using kanetoki::test::TempDataDir;
using kanetoki::test::u;
using kanetoki::test::utf16le;
using kanetoki::test::writeBytes;

namespace {

// The settings file as it must be written, byte for byte. Tests compare with it or derive their
// input from it.
QByteArray defaultIni()
{
    return readBytes(fixturePath(QStringLiteral("default-settings.ini")));
}

} // namespace

// The first tests work on content alone: Profile::lookup() takes decoded text, Profile::setValue()
// takes and returns raw bytes. The later ones go through files in a temporary data directory. A
// write returns a MaybeError that is set only on failure, so QVERIFY(!write...) means it succeeded
// and QVERIFY(write...) that it was refused.
class TestProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void lookupCutsLongValues();
    void setValue_data();
    void setValue();
    void setValueThenLookupAgree_data();
    void setValueThenLookupAgree();

    void iniDefaultIsByteExact();
    void iniReadDefaultFileIsOn();
    void iniReadMissingIsOff_data();
    void iniReadMissingIsOff();
    void switchWriteChangesOnlyItsLine();
    void switchRemovedKeyIsAddedToItsSection();
    void writeCreatesMissingFile();
    void writeDoesNotReplaceWhatItCannotRead();
    void writeRefusesLineBreaksAndUnstorableText();
    void unreadableFileIsOffAndNeverReplaced();
    void voiceSettings_data();
    void voiceSettings();
    void voiceWriteKeepsEveryOtherLine_data();
    void voiceWriteKeepsEveryOtherLine();
};

void TestProfile::lookup_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");

    // The fallback occurs in no content below, so a key that was not found can be told from one
    // found with an empty value.
    const QString def = u("DEF");
    QTest::newRow("default file") << TextFile::decode(defaultIni()).text << u("ON");
    QTest::newRow("plain") << u("[Sound Effect]\r\nTimeSignal=OFF\r\n") << u("OFF");
    QTest::newRow("section case") << u("[sound EFFECT]\r\nTimeSignal=ON\r\n") << u("ON");
    QTest::newRow("key case") << u("[Sound Effect]\r\ntimesignal=ON\r\n") << u("ON");
    QTest::newRow("value case is kept") << u("[Sound Effect]\r\nTimeSignal=on\r\n") << u("on");
    // Blanks and tabs are dropped around the key and around the value.
    QTest::newRow("blanks around the equals sign") << u("[Sound Effect]\r\n  TimeSignal \t=  ON \t\r\n") << u("ON");
    QTest::newRow("blanks around the header") << u("  [ Sound Effect ]  \r\nTimeSignal=ON\r\n") << u("ON");
    QTest::newRow("double quotes") << u("[Sound Effect]\r\nTimeSignal=\"ON\"\r\n") << u("ON");
    QTest::newRow("single quotes") << u("[Sound Effect]\r\nTimeSignal='ON'\r\n") << u("ON");
    // Blanks are trimmed first, then one pair of quotes is taken off; what stood inside the quotes
    // keeps its blanks.
    QTest::newRow("quotes and blanks") << u("[Sound Effect]\r\nTimeSignal = \" ON \" \r\n") << u(" ON ");
    // Only the outer pair goes: ""ON"" gives "ON" with its quotes still on.
    QTest::newRow("one pair only") << u("[Sound Effect]\r\nTimeSignal=\"\"ON\"\"\r\n") << u("\"ON\"");
    QTest::newRow("unmatched quote kept") << u("[Sound Effect]\r\nTimeSignal=\"ON\r\n") << u("\"ON");
    QTest::newRow("mixed quotes kept") << u("[Sound Effect]\r\nTimeSignal=\"ON'\r\n") << u("\"ON'");
    // A single quote character is both the first and the last of the value, yet it is no pair.
    // Stripping needs at least two characters.
    QTest::newRow("lone quote kept") << u("[Sound Effect]\r\nTimeSignal=\"\r\n") << u("\"");
    // The key is there, so the answer is the empty string and not the fallback.
    QTest::newRow("empty quotes") << u("[Sound Effect]\r\nTimeSignal=\"\"\r\n") << QString();
    QTest::newRow("empty value") << u("[Sound Effect]\r\nTimeSignal=\r\n") << QString();
    // The line is split at its first equals sign.
    QTest::newRow("equals sign in value") << u("[Sound Effect]\r\nTimeSignal=a=b\r\n") << u("a=b");
    QTest::newRow("missing key") << u("[Sound Effect]\r\nEffect=ON\r\n") << def;
    QTest::newRow("missing section") << u("[Other]\r\nTimeSignal=ON\r\n") << def;
    QTest::newRow("empty content") << QString() << def;
    QTest::newRow("no section at all") << u("TimeSignal=ON\r\n") << def;
    QTest::newRow("key before the first section") << u("TimeSignal=ON\r\n[Sound Effect]\r\nEffect=ON\r\n") << def;
    QTest::newRow("key in a later section") << u("[Sound Effect]\r\nEffect=ON\r\n[Other]\r\nTimeSignal=ON\r\n") << def;
    // The bare word is passed over and the search goes on to the next line.
    QTest::newRow("line without equals is no key")
        << u("[Sound Effect]\r\nTimeSignal\r\nTimeSignal=OFF\r\n") << u("OFF");
    QTest::newRow("first key wins") << u("[Sound Effect]\r\nTimeSignal=ON\r\nTimeSignal=OFF\r\n") << u("ON");
    QTest::newRow("first section wins") << u("[Sound Effect]\r\nTimeSignal=OFF\r\n[Sound Effect]\r\nTimeSignal=ON\r\n")
                                        << u("OFF");
    // The search ends at the next header, even one with the same name in another case; sections
    // are not merged.
    QTest::newRow("only the first section is searched")
        << u("[Sound Effect]\r\nEffect=ON\r\n[sound effect]\r\nTimeSignal=ON\r\n") << def;
    QTest::newRow("empty lines ignored") << u("\r\n[Sound Effect]\r\n\r\n\r\nTimeSignal=ON\r\n") << u("ON");
    QTest::newRow("LF only") << u("// x\n[Sound Effect]\nEffect=ON\nTimeSignal=OFF\n") << u("OFF");
    QTest::newRow("CR only") << u("// x\r[Sound Effect]\rEffect=ON\rTimeSignal=OFF\r") << u("OFF");
    QTest::newRow("no final line end") << u("[Sound Effect]\r\nTimeSignal=ON") << u("ON");
    // Without its bracket the line opens no section, so the key after it belongs to none.
    QTest::newRow("header without closing bracket") << u("[Sound Effect\r\nTimeSignal=ON\r\n") << def;
    QTest::newRow("text after the bracket ignored") << u("[Sound Effect] ; comment\r\nTimeSignal=ON\r\n") << u("ON");
    QTest::newRow("Japanese value") << u("[Sound Effect]\r\nTimeSignal=オン\r\n") << u("オン");
}

void TestProfile::lookup()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QCOMPARE(Profile::lookup(content, settingsSection, timeSignalKey, u("DEF")), expected);
}

void TestProfile::lookupCutsLongValues()
{
    // The length limit is 127 characters unless the caller gives another: 300 in, 127 out, or 10
    // when 10 is asked for. A long value is cut, not refused.
    const QString longValue(300, u'x');
    const QString content = u("[Sound Effect]\r\nTimeSignal=") + longValue + u("\r\n");
    QCOMPARE(Profile::lookup(content, settingsSection, timeSignalKey, u("OFF")), QString(127, u'x'));
    QCOMPARE(Profile::lookup(content, settingsSection, timeSignalKey, u("OFF"), 10), QString(10, u'x'));

    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.settingsFile(), content.toLatin1()));
    // IniRead() reads from the file with the same default limit.
    QCOMPARE(IniRead(tmp.dataDir()), QString(127, u'x'));
}

void TestProfile::setValue_data()
{
    // Whole contents are compared, so each row also checks that nothing but the wanted line has
    // changed.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QByteArray off = defaultIni();
    // The line end is part of the pattern, so only a line ending in exactly this value is touched.
    off.replace("TimeSignal=ON\r\n", "TimeSignal=OFF\r\n");
    QTest::newRow("default file, ON to OFF") << defaultIni() << u("OFF") << off;
    QTest::newRow("default file, OFF to ON") << off << u("ON") << defaultIni();
    // All up to the value stays, with the key's own spelling and the blanks around the equals
    // sign. The old value goes together with its quotes and the blanks after it.
    QTest::newRow("value replaced, layout before it kept")
        << QByteArray("[Sound Effect]\r\n  timesignal = \"ON\"  \r\nx=1\r\n") << u("OFF")
        << QByteArray("[Sound Effect]\r\n  timesignal = OFF\r\nx=1\r\n");
    // LF, CR and CRLF may be mixed in one file; each line keeps its own.
    QTest::newRow("other line ends kept") << QByteArray("// a\n[Sound Effect]\rTimeSignal=ON\nEffect=ON\r") << u("OFF")
                                          << QByteArray("// a\n[Sound Effect]\rTimeSignal=OFF\nEffect=ON\r");
    // Replacing a value adds no line end where there was none.
    QTest::newRow("last line without line end")
        << QByteArray("[Sound Effect]\r\nTimeSignal=ON") << u("OFF") << QByteArray("[Sound Effect]\r\nTimeSignal=OFF");
    QTest::newRow("first of two keys") << QByteArray("[Sound Effect]\r\nTimeSignal=ON\r\nTimeSignal=ON\r\n") << u("OFF")
                                       << QByteArray("[Sound Effect]\r\nTimeSignal=OFF\r\nTimeSignal=ON\r\n");
    QTest::newRow("first of two sections")
        << QByteArray("[Sound Effect]\r\nTimeSignal=ON\r\n[Sound Effect]\r\nTimeSignal=ON\r\n") << u("OFF")
        << QByteArray("[Sound Effect]\r\nTimeSignal=OFF\r\n[Sound Effect]\r\nTimeSignal=ON\r\n");
    // The new key goes after the last line of the section that is not empty, so the two empty
    // lines still set off the next header. The same key under [Other] is not taken for it.
    QTest::newRow("missing key after the section's last line")
        << QByteArray("// c\r\n\r\n[Sound Effect]\r\nEffect=ON\r\n\r\n\r\n[Other]\r\nTimeSignal=ON\r\n") << u("OFF")
        << QByteArray(
               "// c\r\n\r\n[Sound Effect]\r\nEffect=ON\r\nTimeSignal=OFF\r\n\r\n\r\n[Other]\r\nTimeSignal=ON\r\n");
    QTest::newRow("missing key in an empty section") << QByteArray("[Sound Effect]\r\n[Other]\r\n") << u("ON")
                                                     << QByteArray("[Sound Effect]\r\nTimeSignal=ON\r\n[Other]\r\n");
    // Effect=ON has to get a line end first, or the new key would be glued to its value.
    QTest::newRow("missing key, section at the end without line end")
        << QByteArray("[Sound Effect]\r\nEffect=ON") << u("ON")
        << QByteArray("[Sound Effect]\r\nEffect=ON\r\nTimeSignal=ON\r\n");
    QTest::newRow("line without equals is not the key")
        << QByteArray("[Sound Effect]\r\nTimeSignal\r\n") << u("ON")
        << QByteArray("[Sound Effect]\r\nTimeSignal\r\nTimeSignal=ON\r\n");
    QTest::newRow("missing section") << QByteArray("// only a comment\r\n[Other]\r\nx=1\r\n") << u("OFF")
                                     << QByteArray("// only a comment\r\n[Other]\r\nx=1\r\n[Sound Effect]\r\n"
                                                   "TimeSignal=OFF\r\n");
    // Added lines end in CRLF even in a file that uses LF; the lines already there are not
    // converted.
    QTest::newRow("missing section, no final line end")
        << QByteArray("[Other]\nx=1") << u("OFF") << QByteArray("[Other]\nx=1\r\n[Sound Effect]\r\nTimeSignal=OFF\r\n");
    QTest::newRow("empty file") << QByteArray() << u("ON") << QByteArray("[Sound Effect]\r\nTimeSignal=ON\r\n");
    // A key above the first header belongs to no section, so it is left alone and a new one is
    // written.
    QTest::newRow("key in the section before the first one only")
        << QByteArray("TimeSignal=ON\r\n[Sound Effect]\r\n") << u("OFF")
        << QByteArray("TimeSignal=ON\r\n[Sound Effect]\r\nTimeSignal=OFF\r\n");
    // In CP932 the second byte of ソ and of 表 is 0x5C, the ASCII backslash; these bytes must come
    // through untouched.
    QTest::newRow("CP932 lines kept, value in CP932")
        << cp932(u("// コトドケ\r\n[Sound Effect]\r\nTimeSignal=ON\r\nメモ=ソ表\r\n")) << u("オン")
        << cp932(u("// コトドケ\r\n[Sound Effect]\r\nTimeSignal=オン\r\nメモ=ソ表\r\n"));
    // The byte order mark stays in front and the katakana line stays in UTF-8: such a file is not
    // turned into CP932.
    QTest::newRow("utf8 file with byte order mark")
        << QByteArray("\xef\xbb\xbf[Sound Effect]\nTimeSignal=ON\n\xe3\x83\xa1\xe3\x83\xa2=x\n") << u("OFF")
        << QByteArray("\xef\xbb\xbf[Sound Effect]\nTimeSignal=OFF\n\xe3\x83\xa1\xe3\x83\xa2=x\n");
    // Notepad's "Unicode": read, and written back in CP932 with every line kept.
    QTest::newRow("utf16le file goes back as cp932")
        << utf16le(u("[Sound Effect]\r\nTimeSignal=ON\r\nメモ=x\r\n")) << u("OFF")
        << cp932(u("[Sound Effect]\r\nTimeSignal=OFF\r\nメモ=x\r\n"));
    // Decoding these lines and encoding them again would lose bytes, so lines that are not changed
    // must be copied as they were read.
    QTest::newRow("bytes CP932 cannot decode are kept")
        << QByteArray("\xff\x80 junk\r\n[Sound Effect]\r\nTimeSignal=ON\r\n\x85\x40\r\n") << u("OFF")
        << QByteArray("\xff\x80 junk\r\n[Sound Effect]\r\nTimeSignal=OFF\r\n\x85\x40\r\n");
}

void TestProfile::setValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QCOMPARE(Profile::setValue(before, settingsSection, timeSignalKey, value), after);
}

void TestProfile::setValueThenLookupAgree_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("default") << defaultIni();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no section") << QByteArray("// c\r\n");
    // Neither the section nor the key is spelled as the program spells it, and the value is
    // quoted; the write must find this line rather than add a second one.
    QTest::newRow("odd case") << QByteArray("[SOUND effect]\r\nTIMESIGNAL = 'ON'\r\n");
}

void TestProfile::setValueThenLookupAgree()
{
    QFETCH(QByteArray, before);
    // Each write starts from the result of the one before. With empty content the first has to add
    // section and key, and the second has to find them again.
    for (const QString& v : {u("OFF"), u("ON")}) {
        const QByteArray after = Profile::setValue(before, settingsSection, timeSignalKey, v);
        // Latin-1 maps every byte to one character, so this cannot fail, and the names and values
        // looked for are plain ASCII.
        QCOMPARE(Profile::lookup(QString::fromLatin1(after), settingsSection, timeSignalKey, u("none")), v);
        before = after;
    }
}

void TestProfile::iniDefaultIsByteExact()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QCOMPARE(defaultSettingsLines().size(), 9);
    QVERIFY(!IniDefault(tmp.dataDir()));
    QCOMPARE(readBytes(tmp.settingsFile()), defaultIni());
}

void TestProfile::iniReadDefaultFileIsOn()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!IniDefault(tmp.dataDir()));
    // The file written by default has the time signal on, while a missing file or key reads as
    // OFF.
    QCOMPARE(IniRead(tmp.dataDir()), u("ON"));

    // The same file saved by Notepad as "Unicode".
    QVERIFY(writeBytes(tmp.settingsFile(), utf16le(TextFile::decode(defaultIni()).text)));
    QCOMPARE(IniRead(tmp.dataDir()), u("ON"));
}

void TestProfile::iniReadMissingIsOff_data()
{
    QTest::addColumn<QString>("what");
    // No branch in the test handles this one: nothing is written, and so there is no file.
    QTest::newRow("no file") << u("file");
    QTest::newRow("directory in place") << u("dir");
    QTest::newRow("no section") << u("section");
    QTest::newRow("no key") << u("key");
}

void TestProfile::iniReadMissingIsOff()
{
    QFETCH(QString, what);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    if (what == u("dir"))
        QVERIFY(QDir().mkdir(tmp.settingsFile()));
    else if (what == u("section"))
        QVERIFY(writeBytes(tmp.settingsFile(), "// c\r\nTimeSignal=ON\r\n"));
    else if (what == u("key"))
        QVERIFY(writeBytes(tmp.settingsFile(), "[Sound Effect]\r\nEffect=ON\r\n"));
    QCOMPARE(IniRead(tmp.dataDir()), u("OFF"));
}

void TestProfile::switchWriteChangesOnlyItsLine()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!IniDefault(tmp.dataDir()));
    QVERIFY(!writeTimeSignal(tmp.dataDir(), false));
    // The expected bytes are the default file with one line changed, so a comment or line end
    // altered elsewhere fails the comparison.
    QByteArray expected = defaultIni();
    expected.replace("TimeSignal=ON\r\n", "TimeSignal=OFF\r\n");
    QCOMPARE(readBytes(tmp.settingsFile()), expected);
    QCOMPARE(IniRead(tmp.dataDir()), u("OFF"));
    QVERIFY(!writeTimeSignal(tmp.dataDir(), true));
    // Switching off and on again leads back to the very same bytes.
    QCOMPARE(readBytes(tmp.settingsFile()), defaultIni());
}

void TestProfile::switchRemovedKeyIsAddedToItsSection()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QByteArray noKey = defaultIni();
    // Takes the whole line out, with its line end, so no empty line stays behind.
    noKey.replace("TimeSignal=ON\r\n", "");
    QVERIFY(writeBytes(tmp.settingsFile(), noKey));
    QCOMPARE(IniRead(tmp.dataDir()), u("OFF"));
    QVERIFY(!writeTimeSignal(tmp.dataDir(), true));
    // [Sound Effect] is the last section of the default file, so its new last line is also the
    // last line of the file.
    QCOMPARE(readBytes(tmp.settingsFile()), noKey + "TimeSignal=ON\r\n");
    QCOMPARE(IniRead(tmp.dataDir()), u("ON"));
}

void TestProfile::writeCreatesMissingFile()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!writeTimeSignal(tmp.dataDir(), false));
    // Only the section and the key are written, not the nine lines of the default file.
    QCOMPARE(readBytes(tmp.settingsFile()), QByteArray("[Sound Effect]\r\nTimeSignal=OFF\r\n"));
}

void TestProfile::writeDoesNotReplaceWhatItCannotRead()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // The settings path itself becomes a directory, with another one inside that would be gone if
    // the write had cleared the way for its file.
    QVERIFY(QDir().mkpath(tmp.settingsFile() + u("/keep")));
    const MaybeError e = writeTimeSignal(tmp.dataDir(), true);
    QVERIFY(e);
    QCOMPARE(e->path, tmp.settingsFile());
    QCOMPARE(e->reason, u("Is a directory"));
    QVERIFY(QFileInfo(tmp.settingsFile() + u("/keep")).isDir());

    // The directory itself gone: the write reports it, and creates nothing.
    TempDataDir gone;
    // makeDataDir() was not called for this one. Writing a setting does not make the data
    // directory; that has to be done before.
    const MaybeError e2 = writeTimeSignal(gone.dataDir(), true);
    QVERIFY(e2);
    QCOMPARE(e2->reason, u("No such file or directory"));
}

void TestProfile::writeRefusesLineBreaksAndUnstorableText()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!IniDefault(tmp.dataDir()));
    // With the line break the value would become two lines, the second of them a section header.
    QVERIFY(Profile::write(tmp.settingsFile(), settingsSection, timeSignalKey, u("ON\r\n[Evil]")));
    // CP932 has no Ö, so the text could not be stored as given.
    QVERIFY(Profile::write(tmp.settingsFile(), settingsSection, timeSignalKey, u("ÖN")));
    // Written out this would be "a=b=ON", which reads back as key "a" with the value "b=ON".
    QVERIFY(Profile::write(tmp.settingsFile(), settingsSection, u("a=b"), u("ON")));
    // Checked after all three: a refused write leaves the file as it was.
    QCOMPARE(readBytes(tmp.settingsFile()), defaultIni());
}

void TestProfile::unreadableFileIsOffAndNeverReplaced()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!IniDefault(tmp.dataDir()));
    const QString dir = tmp.dataDir();
    const QString file = tmp.settingsFile();
    // Read before the switch of user: the unprivileged child may not reach the source tree.
    const QByteArray expected = defaultIni();
    QVERIFY(!expected.isEmpty());
    UNPRIV_RUN(tmp.configHome(), [&]() -> QString {
        // The file can be written but not read. A write that took this for an empty file would
        // succeed and lose every other line, so it has to fail at the read.
        UNPRIV_CHECK(QFile::setPermissions(file, QFile::WriteOwner));
        UNPRIV_CHECK(IniRead(dir) == u("OFF"));
        const MaybeError e = writeTimeSignal(dir, false);
        UNPRIV_CHECK(e);
        UNPRIV_CHECK(e->path == file);
        UNPRIV_CHECK(e->reason == u("Permission denied"));
        // The read permission must be back before the content can be compared.
        UNPRIV_CHECK(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        UNPRIV_CHECK(readBytes(file) == expected);
        return {};
    });
}

// The [Voice] section: each value that is missing or cannot be used is its default, alone.
void TestProfile::voiceSettings_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("volume");
    // The engine travels through the table as an int; voiceSettings() casts it back.
    const int hts = int(VoiceSettings::Engine::Natural);
    const int espeak = int(VoiceSettings::Engine::Espeak);
    const QString sound = u("[Sound Effect]\r\nTimeSignal=ON\r\n");
    // The return type is named so that the result is a QString even where joining strings with +
    // yields a QStringBuilder, which refers to its parts.
    const auto voice = [&sound](const char* lines) -> QString { return sound + u("[Voice]\r\n") + u(lines); };
    // The defaults: the natural engine, speed 1.0 and volume 100.
    QTest::newRow("no file content") << QString() << hts << 1.0 << 100;
    QTest::newRow("no section") << sound << hts << 1.0 << 100;
    QTest::newRow("empty section") << voice("") << hts << 1.0 << 100;
    QTest::newRow("all three") << voice("Engine=espeak\r\nSpeed=1.25\r\nVolume=40\r\n") << espeak << 1.25 << 40;
    // Also the lower limits, which are allowed values: speed 0.5 and volume 0.
    QTest::newRow("names in any case, quoted")
        << u("[voice]\r\nengine=\"ESPEAK\"\r\nSPEED = 0.5 \r\nvolume=0\r\n") << espeak << 0.5 << 0;
    QTest::newRow("limits") << voice("Engine=hts\r\nSpeed=2.0\r\nVolume=100\r\n") << hts << 2.0 << 100;
    QTest::newRow("unknown engine") << voice("Engine=robot\r\n") << hts << 1.0 << 100;
    // A value outside 0.5 to 2.0 is not pulled to the nearest limit: 2.01 gives the default 1.0,
    // not 2.0.
    QTest::newRow("speed too fast") << voice("Speed=2.01\r\n") << hts << 1.0 << 100;
    QTest::newRow("speed too slow") << voice("Speed=0.49\r\n") << hts << 1.0 << 100;
    QTest::newRow("speed with a comma") << voice("Speed=1,5\r\n") << hts << 1.0 << 100;
    // The bad speed does not spoil the volume beside it.
    QTest::newRow("speed not a number") << voice("Speed=fast\r\nVolume=70\r\n") << hts << 1.0 << 70;
    // This parses as a number, but every ordered comparison with it is false, so a test for "too
    // low or too high" alone would let it through.
    QTest::newRow("speed nan") << voice("Speed=nan\r\n") << hts << 1.0 << 100;
    QTest::newRow("speed inf") << voice("Speed=inf\r\n") << hts << 1.0 << 100;
    QTest::newRow("volume too loud") << voice("Volume=101\r\n") << hts << 1.0 << 100;
    QTest::newRow("volume negative") << voice("Volume=-1\r\nSpeed=0.8\r\n") << hts << 0.8 << 100;
    // The whole value has to be a number; the 50 in front is not used.
    QTest::newRow("volume with a sign") << voice("Volume=50%\r\n") << hts << 1.0 << 100;
    // Far beyond the range of an int: the conversion must fail and give the default, not some
    // wrapped number.
    QTest::newRow("volume huge") << voice("Volume=99999999999999999999\r\n") << hts << 1.0 << 100;
    // The names are right, but they stand under [Sound Effect], so they are not voice settings.
    QTest::newRow("keys in another section") << QString(sound + u("Engine=espeak\r\nSpeed=2\r\n")) << hts << 1.0 << 100;
}

void TestProfile::voiceSettings()
{
    QFETCH(QString, content);
    QFETCH(int, engine);
    QFETCH(double, speed);
    QFETCH(int, volume);
    const VoiceSettings expected {VoiceSettings::Engine(engine), speed, volume};
    QCOMPARE(voiceSettingsFrom(content), expected);

    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // The same content must give the same settings when it is read from a file.
    QVERIFY(writeBytes(tmp.settingsFile(), cp932(content)));
    QCOMPARE(readVoiceSettings(tmp.dataDir()), expected);
}

// Writing the voice changes [Voice] alone: the Windows programs' lines keep their bytes and places,
// a missing section is added at the end, values are replaced where they stand.
void TestProfile::voiceWriteKeepsEveryOtherLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // An empty "before" means that no file is written. The keys then appear in the order engine,
    // speed, volume.
    QTest::newRow("no file") << QByteArray() << QByteArray("[Voice]\r\nEngine=espeak\r\nSpeed=0.75\r\nVolume=60\r\n");
    QTest::newRow("the default file") << defaultIni()
                                      << defaultIni() + "[Voice]\r\nEngine=espeak\r\nSpeed=0.75\r\nVolume=60\r\n";
    // Volume is there, so it is replaced where it stands, blanks kept; the two missing keys follow
    // the last line of the section, above the empty line. The CP932 comment, the LF and the
    // missing final line end stay as they are.
    QTest::newRow("values replaced in place, the rest as it was")
        << QByteArray("; \x83\x81\x83\x82\r\n[Voice]\r\nVolume = 5\r\n\r\n[Sound Effect]\nTimeSignal=ON")
        << QByteArray("; \x83\x81\x83\x82\r\n[Voice]\r\nVolume = 60\r\nEngine=espeak\r\nSpeed=0.75\r\n\r\n"
                      "[Sound Effect]\nTimeSignal=ON");
}

void TestProfile::voiceWriteKeepsEveryOtherLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    if (!before.isEmpty())
        QVERIFY(writeBytes(tmp.settingsFile(), before));
    const VoiceSettings voice {VoiceSettings::Engine::Espeak, 0.75, 60};
    QVERIFY(!writeVoiceSettings(tmp.dataDir(), voice));
    QCOMPARE(readBytes(tmp.settingsFile()), after);
    // 0.75 has an exact binary form, so the speed that was written and read back compares equal.
    QCOMPARE(readVoiceSettings(tmp.dataDir()), voice);
    // Writing the voice adds no TimeSignal: a file made by this write alone reads OFF, the other
    // two still hold their ON.
    QCOMPARE(IniRead(tmp.dataDir()), before.isEmpty() ? u("OFF") : u("ON"));
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
