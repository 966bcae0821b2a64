// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzz targets found, kept as ordinary cases so they stay fixed.
#include "AlarmFile.h"
#include "Reader.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <QtTest>

using namespace kanetoki;
using namespace kanetoki::speech;

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readingHasNoStrayPauses_data();
    void readingHasNoStrayPauses();
    void ownAlarmFileReadsBack_data();
    void ownAlarmFileReadsBack();
    void settingWrittenReadsBack_data();
    void settingWrittenReadsBack();

private:
    std::unique_ptr<Reader> m_reader;
};

void TestFuzzFindings::initTestCase()
{
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened))
        QSKIP(qPrintable(*error));
    m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
}

namespace {

bool isPause(QChar c)
{
    return c == u'、' || c == u'。' || c == u'？';
}

} // namespace

void TestFuzzFindings::readingHasNoStrayPauses_data()
{
    QTest::addColumn<QString>("text");
    // MeCab takes marks it does not know together with the sentence marks around them as one
    // unknown word; its pauses must still be pauses, not text.
    QTest::newRow("question marks around a kana repeat mark") << QStringLiteral("？〳？");
    QTest::newRow("marks around a combining arrow") << QStringLiteral("!!?/\u20D7・、、。  ～〜&%$#@");
}

void TestFuzzFindings::readingHasNoStrayPauses()
{
    QFETCH(QString, text);
    const QString r = m_reader->reading(text);
    QVERIFY2(r.isEmpty() || !isPause(r.front()), qPrintable(r));
    for (qsizetype i = 1; i < r.size(); ++i)
        QVERIFY2(!(isPause(r[i]) && isPause(r[i - 1])), qPrintable(r));
    QVERIFY2(r.isEmpty() || r.back() != u'、', qPrintable(r));
}

void TestFuzzFindings::ownAlarmFileReadsBack_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("alsoUtf8"); // the CP932 bytes happen to be valid UTF-8 as well
    QTest::newRow("half-width katakana") << QStringLiteral("07:30     ﾐｰﾃｨﾝｸ") << false;
    QTest::newRow("a private-use character and an NEC sign") << QStringLiteral("12:00     \uE067\u2116") << true;
    QTest::newRow("a second-level kanji and katakana") << QStringLiteral("12:00     鮨バ") << true;
    QTest::newRow("half-width katakana with a voiced mark") << QStringLiteral("07:30     ﾐｰﾃｨﾝｸﾞ") << false;
}

// What the writer stores, the reader must give back: the file is CP932 even when its bytes would
// also pass as UTF-8.
void TestFuzzFindings::ownAlarmFileReadsBack()
{
    QFETCH(QString, line);
    QFETCH(bool, alsoUtf8);
    test::TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(!writeAlarmFile(dir.alarmFile(), {line}));
    QCOMPARE(test::readBytes(dir.alarmFile()), test::crlfLines({line}));
    const RecordsResult r = readAlarmFile(dir.alarmFile());
    QVERIFY(!r.error);
    QVERIFY2(!alsoUtf8 || TextFile::decode(test::crlfLines({line})).encoding == TextFile::Encoding::Cp932,
             "bytes that pass as both are read the more plausible way");
    QCOMPARE(r.records, QStringList {line});
}

void TestFuzzFindings::settingWrittenReadsBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("UTF-8 file, byte-order mark first")
        << QByteArray("\xef\xbb\xbf[Sound Effect]\r\nTimeSignal=ON\r\n\xe9\x9f\xb3=1\r\n");
    QTest::newRow("byte-order mark before a later header")
        << QByteArray("[Other]\r\nx=1\r\n\xef\xbb\xbf[Sound Effect]\r\nTimeSignal=ON\r\n");
    QTest::newRow("byte-order mark before the key") << QByteArray("[Sound Effect]\r\n\xef\xbb\xbfTimeSignal=ON\r\n");
    QTest::newRow("header with blanks, no line end") << QByteArray("[ sound effect ]\r\n  timesignal = \"ON\"");
}

// Whatever file setValue is given, the key it set reads back as the value it set.
void TestFuzzFindings::settingWrittenReadsBack()
{
    QFETCH(QByteArray, file);
    const QByteArray after = Profile::setValue(file, settingsSection, timeSignalKey, QStringLiteral("OFF"));
    const QString back = Profile::lookup(TextFile::decode(after).text, settingsSection, timeSignalKey, QString());
    QCOMPARE(back, QStringLiteral("OFF"));
}

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
