// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rules without a window: the time check, refused characters, the sorted list, Delete,
// a selection, the drop-down record, and filling from and saving to the alarm file.
#include "EditorLogic.h"

#include "AlarmFile.h"
#include "AlarmTable.h"
#include "RulesFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

using namespace kanetoki;
using namespace kanetoki::test;
using Status = EditorLogic::AddResult::Status;

// Makes the enum known to QVariant's type system, which `QTest::addColumn<Status>` and
// `QFETCH(Status, ...)` need to carry the expected status from `add_data()` to `add()`. It has to
// stand at file scope, outside any namespace and before the first use as a column type.
Q_DECLARE_METATYPE(Status)

class TestEditorLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name: `X_data()` fills a table and `X()` then runs once for each
    // row of it. Renaming one of a pair without the other leaves the test fetching columns that do
    // not exist.
    void normaliseTime_data();
    void normaliseTime();
    void add_data();
    void add();
    void addRecordsTimeInHistory();
    void sortOrderIsTimeOfDay();
    void sortOrderFixedCases_data();
    void sortOrderFixedCases();
    void equalEntriesKeepTheirOrder();
    void fillMatchesOneByOneInserts();
    void deleteRows();
    void selectDiffersByVariant_data();
    void selectDiffersByVariant();
    void hugeEntrySpokenAsFarAsAnAlarm();
    void missingFileGivesDefault();
    void emptyFileStaysEmpty();
    void saveIsByteExact();
    void emptyListSavesZeroBytes();
    void roundTripKeepsEntries();
    void failedSaveKeepsList();
    void unreadableFileIsReported();
    void saveOverAnotherProgramsChange_data();
    void saveOverAnotherProgramsChange();
    void keptCopyNeverOverwritesAnother();
    void hugeHandEditedLineIsShownCutAndSavedWhole();
    void rulesFollowTheirEntries();
    void badRulesFileNeverStopsAnAlarm_data();
    void badRulesFileNeverStopsAnAlarm();
    void unreadableRulesFileIsNotReplacedUnread();
};

// The first group of rows must come out as a zero-padded `HH:MM`, the second must be refused. An
// empty `stored` can stand for a refusal because an accepted time is five characters long.
void TestEditorLogic::normaliseTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused

    QTest::newRow("HH:MM") << "07:30"
                           << "07:30";
    QTest::newRow("H:MM padded") << "7:30"
                                 << "07:30";
    QTest::newRow("midnight") << "0:00"
                              << "00:00";
    QTest::newRow("last minute") << "23:59"
                                 << "23:59";
    QTest::newRow("spaces around") << "  07:30 "
                                   << "07:30";
    QTest::newRow("tab around") << "\t9:05\t"
                                << "09:05";
    QTest::newRow("full-width") << "０７：３０"
                                << "07:30";
    QTest::newRow("full-width H:MM") << "７：０５"
                                     << "07:05";
    QTest::newRow("mixed widths") << "07：3０"
                                  << "07:30";
    // U+3000 is the full-width space a Japanese input method types, so trimming has to cover it as
    // well as ASCII blanks and tabs.
    QTest::newRow("ideographic spaces around") << "\u3000２３：００\u3000"
                                               << "23:00";

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("colon only") << ":"
                                << "";
    QTest::newRow("no colon") << "0730"
                              << "";
    QTest::newRow("hour 24") << "24:00"
                             << "";
    QTest::newRow("minute 60") << "07:60"
                               << "";
    // Only the hour may be short: `7:30` is padded to `07:30`, while `7:5` is refused, since it
    // could mean 07:05 as well as 07:50.
    QTest::newRow("one-digit minute") << "7:5"
                                      << "";
    QTest::newRow("three-digit hour") << "007:30"
                                      << "";
    QTest::newRow("seconds") << "07:30:00"
                             << "";
    QTest::newRow("no hour") << ":30"
                             << "";
    QTest::newRow("inner space") << "07: 30"
                                 << "";
    QTest::newRow("dash") << "07-30"
                          << "";
    QTest::newRow("negative") << "-1:30"
                              << "";
    QTest::newRow("letters") << "a7:30"
                             << "";
    QTest::newRow("kanji") << "７時３０分"
                           << "";
    // These Arabic-Indic digits would read 07:30 and count as decimal digits to
    // `QChar::isDigit()`. The row holds the rule to ASCII and full-width digits, so a check built
    // on `isDigit()` alone fails here.
    QTest::newRow("other script digits") << "\u0660\u0667:\u0663\u0660"
                                         << "";
}

void TestEditorLogic::normaliseTime()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const std::optional<QString> result = EditorLogic::normaliseTime(typed);
    if (stored.isEmpty()) {
        // On failure this prints the time that was wrongly accepted; `value_or` keeps the message
        // expression valid when there is no result, as its argument is written for both outcomes.
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, stored);
    }
}

// For an added entry `expected` is the whole line: five characters of time, five spaces, then the
// message untouched. An empty message therefore still leaves the five spaces at the end, and a
// message starting with two spaces shows seven after the time.
void TestEditorLogic::add_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("expected"); // Added: the entry; otherwise text the prompt must hold

    QTest::newRow("plain") << "07:30"
                           << "起きる" << Status::Added << "07:30     起きる";
    QTest::newRow("short hour padded") << "7:30"
                                       << "起きる" << Status::Added << "07:30     起きる";
    QTest::newRow("full-width time") << "１２：００"
                                     << "昼" << Status::Added << "12:00     昼";
    QTest::newRow("empty message") << "12:00"
                                   << "" << Status::Added << "12:00     ";
    QTest::newRow("message kept as typed") << "12:00"
                                           << "  both ends  " << Status::Added << "12:00       both ends  ";
    QTest::newRow("comma and quotes") << "08:00"
                                      << "wake up, \"now\"" << Status::Added << "08:00     wake up, \"now\"";
    QTest::newRow("half-width kana") << "08:00"
                                     << "ｵｷﾛ" << Status::Added << "08:00     ｵｷﾛ";
    QTest::newRow("NEC special") << "08:00"
                                 << "①番" << Status::Added << "08:00     ①番";
    QTest::newRow("IBM extension kanji") << "08:00"
                                         << "髙橋" << Status::Added << "08:00     髙橋";
    QTest::newRow("tab in message") << "08:00"
                                    << "a\tb" << Status::Added << "08:00     a\tb";

    // With both boxes empty the complaint is about the time. The time is checked before the
    // message, so `25:00` with an emoji also gets the time prompt and says nothing of the
    // character.
    QTest::newRow("empty time") << ""
                                << "msg" << Status::BadTime << EditorLogic::timeFormatMessage;
    QTest::newRow("both empty") << ""
                                << "" << Status::BadTime << EditorLogic::timeFormatMessage;
    QTest::newRow("colon only") << ":"
                                << "msg" << Status::BadTime << EditorLogic::timeFormatMessage;
    QTest::newRow("bad time wins over bad char") << "25:00"
                                                 << "😀" << Status::BadTime << EditorLogic::timeFormatMessage;

    // The prompt must name the offending character and its code point. The emoji takes two UTF-16
    // units in a QString, so the row also proves that the pair is reported as the single U+1F600
    // and not as two surrogates.
    QTest::newRow("emoji") << "07:30"
                           << "おはよう😀" << Status::Unstorable << "「😀」(U+1F600)";
    QTest::newRow("accented latin") << "07:30"
                                    << "café" << Status::Unstorable << "「é」(U+00E9)";
    QTest::newRow("hangul") << "07:30"
                            << "안녕" << Status::Unstorable << "「안」(U+C548)";
    // Line breaks are refused because the alarm file holds one entry per line: a stored `a\nb`
    // would come back as two. For these the rows ask only for the code point, as the character
    // itself has no visible form.
    QTest::newRow("line feed") << "07:30"
                               << "a\nb" << Status::Unstorable << "(U+000A)";
    QTest::newRow("carriage return") << "07:30"
                                     << "a\rb" << Status::Unstorable << "(U+000D)";
}

void TestEditorLogic::add()
{
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(Status, status);
    QFETCH(QString, expected);

    // The two neighbours at 06:00 and 23:00 enclose every time that the table accepts, so a
    // correct insert lands on row 1 whichever row is running, and a refused one leaves the count
    // at 2.
    EditorLogic logic(EditorVariant::Yoteicho);
    logic.list().fill({QStringLiteral("06:00     before"), QStringLiteral("23:00     after")});
    const EditorLogic::AddResult result = logic.add(time, message);
    QCOMPARE(result.status, status);
    if (status == Status::Added) {
        QCOMPARE(result.row, 1);
        QCOMPARE(logic.list().at(1), expected);
        QCOMPARE(logic.list().count(), 3);
        // The history gets the normalised time, not the typed text: for `7:30` it must hold
        // `07:30`, the first five characters of the stored line.
        QCOMPARE(logic.timeHistory(), QStringList {expected.left(5)});
    } else {
        QVERIFY2(result.prompt.contains(expected), qPrintable(result.prompt));
        QCOMPARE(logic.list().count(), 2);
        QVERIFY(logic.timeHistory().isEmpty());
    }
}

void TestEditorLogic::addRecordsTimeInHistory()
{
    EditorLogic logic(EditorVariant::Kotodoke);
    logic.add(QStringLiteral("７：３０"), QStringLiteral("a"));
    logic.add(QStringLiteral("nonsense"), QStringLiteral("b"));
    logic.add(QStringLiteral("12:00"), QStringLiteral("c"));
    logic.add(QStringLiteral("7:30"), QStringLiteral("d"));
    // In the order added, duplicates kept, as stored; refused times leave no trace.
    QCOMPARE(logic.timeHistory(), (QStringList {"07:30", "12:00", "07:30"}));
    // `pick()` counts from zero in the order of adding. Index 2 is the last accepted add, typed as
    // `7:30`; the refused `nonsense` took up no index, or 12:00 would not be at 1.
    QCOMPARE(logic.pick(2), QStringLiteral("07:30"));
    QCOMPARE(logic.pick(1), QStringLiteral("12:00"));
}

// Random input against one invariant: neighbouring entries never go down in time. The global
// generator is seeded afresh for each run, so a failure may not repeat; the message therefore
// prints the two entries that were out of order.
void TestEditorLogic::sortOrderIsTimeOfDay()
{
    // Messages of every kind a user types; whatever they hold, the time decides the order.
    const QStringList messages
        = {"起きる", "ごはん", "ゴハン", "Meeting",        "meeting", "ＡＢＣ", "abc", "",
           " lead",  "１２時", "ｵｷﾛ",    "漢字かな交じり", "~~~",     "0",      "99",  "あっ！、１２時やで"};
    auto* rng = QRandomGenerator::global();
    QStringList records;
    for (int i = 0; i < 400; ++i) {
        records << QString::asprintf("%02d:%02d     ", rng->bounded(24), rng->bounded(60))
                + messages.at(rng->bounded(messages.size()));
    }
    EditorLogic logic(EditorVariant::Yoteicho);
    logic.list().fill(records);
    for (int i = 0; i < 50; ++i) {
        // Unlike the filled records, these hours are typed without padding, such as `7:05`, so
        // they also pass through the normalising in `add()`. An add that was refused would show up
        // in the count below, which expects 400 + 50 entries.
        logic.add(QString::asprintf("%d:%02d", rng->bounded(24), rng->bounded(60)),
                  messages.at(rng->bounded(messages.size())));
    }
    const QStringList& entries = logic.list().entries();
    QCOMPARE(entries.size(), 450);
    // Comparing the first five characters as text is the same as comparing times here, because
    // both ways in leave zero-padded hours: `07:30` sorts before `12:00`, where an unpadded `7:30`
    // would not.
    for (int i = 1; i < entries.size(); ++i)
        QVERIFY2(entries.at(i - 1).left(5) <= entries.at(i).left(5),
                 qPrintable(entries.at(i - 1) + " / " + entries.at(i)));
}

void TestEditorLogic::sortOrderFixedCases_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("time of day") << QStringList {"23:00     寝る", "12:00     昼ごはん", "00:05     日付",
                                                 "07:30     起きる"}
                                 << QStringList {"00:05     日付", "07:30     起きる", "12:00     昼ごはん",
                                                 "23:00     寝る"};
    // The first letters tie when case is ignored and `c` before `D` decides. A plain comparison by
    // code unit would put `ABD` first, since capital letters have the lower codes.
    QTest::newRow("case does not decide")
        << QStringList {"07:30     ABD", "07:30     abc"} << QStringList {"07:30     abc", "07:30     ABD"};
    QTest::newRow("hiragana order") << QStringList {"07:30     う", "07:30     あ", "07:30     い"}
                                    << QStringList {"07:30     あ", "07:30     い", "07:30     う"};
    QTest::newRow("empty message first") << QStringList {"07:30     a", "07:30     "}
                                         << QStringList {"07:30     ", "07:30     a"};
    // Lines that did not come from the editor are sorted as the text they are. The empty line
    // comes first and `7:30` comes after `12:00`, because `7` is greater than `1`.
    QTest::newRow("hand-edited lines") << QStringList {
        "7:30     one-digit hour", "12:00     noon", "",
        "08:00     eight"} << QStringList {"", "08:00     eight", "12:00     noon", "7:30     one-digit hour"};
    QTest::newRow("not numeric") << QStringList {"10:00     x", "9:00     y", "09:00     z"}
                                 << QStringList {"09:00     z", "10:00     x", "9:00     y"};
}

void TestEditorLogic::sortOrderFixedCases()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, sorted);
    AlarmList list;
    list.fill(records);
    QCOMPARE(list.entries(), sorted);

    // The same records go in through `insert()` one at a time. Both ways must give one order, or a
    // list would look different after being saved and opened again.
    AlarmList oneByOne;
    for (const QString& r : records)
        oneByOne.insert(r);
    QCOMPARE(oneByOne.entries(), sorted);
}

void TestEditorLogic::equalEntriesKeepTheirOrder()
{
    // Equal under the list's order (case-insensitive): each new one goes after those already there.
    AlarmList list;
    list.fill({QStringLiteral("07:30     Wake"), QStringLiteral("07:30     wake")});
    QCOMPARE(list.entries(), (QStringList {"07:30     Wake", "07:30     wake"}));
    // `insert()` returns the row the entry landed on. Rows 0 and 1 already hold equals, so the new
    // one goes to 2 and the next to 3; returning the first equal row instead would point the
    // caller at somebody else's entry.
    QCOMPARE(list.insert(QStringLiteral("07:30     WAKE")), 2);
    QCOMPARE(list.insert(QStringLiteral("07:30     wake")), 3);
    QCOMPARE(list.entries(), (QStringList {"07:30     Wake", "07:30     wake", "07:30     WAKE", "07:30     wake"}));
}

// `fill()` adds to what the list holds and does not clear it first. Here the outcome of both ways
// is 06:00 z, 07:00 a, then 12:00 with b, B, b and b2: the b of the second batch goes behind both
// equals of the first.
void TestEditorLogic::fillMatchesOneByOneInserts()
{
    // Filling a list that already has entries equals inserting each record after its equals.
    QStringList first = {"12:00     b", "07:00     a", "12:00     B"};
    QStringList second = {"12:00     b", "06:00     z", "12:00     b2"};
    AlarmList filled;
    filled.fill(first);
    filled.fill(second);
    AlarmList inserted;
    for (const QString& r : first + second)
        inserted.insert(r);
    QCOMPARE(filled.entries(), inserted.entries());
}

void TestEditorLogic::deleteRows()
{
    for (const EditorVariant variant : {EditorVariant::Kotodoke, EditorVariant::Yoteicho}) {
        EditorLogic logic(variant);
        logic.list().fill({"07:30     same", "07:30     same", "12:00     other"});

        // Row -1 stands for no row at all. Nothing may be removed, and the boxes must stay as they
        // are even in the variant that clears them after a real deletion.
        const EditorLogic::DeleteResult none = logic.remove(-1);
        QVERIFY(!none.removed);
        QVERIFY(!none.clearBoxes);
        QCOMPARE(logic.list().count(), 3);

        // With three entries the last row is 2, so 3 is the first index past the end and has to be
        // refused too.
        QVERIFY(!logic.remove(3).removed);

        // Rows 0 and 1 hold the same text. Exactly one of them must go, so deletion has to work by
        // row and not by looking for equal entries.
        const EditorLogic::DeleteResult one = logic.remove(1);
        QVERIFY(one.removed);
        QCOMPARE(one.clearBoxes, variant == EditorVariant::Kotodoke);
        QCOMPARE(logic.list().entries(), (QStringList {"07:30     same", "12:00     other"}));
    }
}

void TestEditorLogic::selectDiffersByVariant_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");

    QTest::newRow("proper line") << "07:30     起きる"
                                 << "07:30"
                                 << "起きる";
    QTest::newRow("empty message") << "07:30     "
                                   << "07:30"
                                   << "";
    QTest::newRow("short record") << "abc"
                                  << "abc"
                                  << "";
    // The split is by position, not by content: the time is characters 0 to 4 and the message
    // starts at 10. With a one-digit hour everything sits one place to the left, so the time takes
    // a space along and the message loses its `x`, giving `7:30 ` and ` y`.
    QTest::newRow("one-digit hour") << "7:30     x y"
                                    << "7:30 "
                                    << " y";
}

// Both variants speak the whole entry, but only Kotodoke puts it back into the input boxes. Rows
// outside the list give no result, for the one past the end as well as for -1.
void TestEditorLogic::selectDiffersByVariant()
{
    QFETCH(QString, entry);
    QFETCH(QString, time);
    QFETCH(QString, message);

    EditorLogic kotodoke(EditorVariant::Kotodoke);
    kotodoke.list().fill({entry});
    const auto k = kotodoke.select(0);
    QVERIFY(k);
    QCOMPARE(k->speak, entry);
    QVERIFY(k->fillBoxes);
    QCOMPARE(k->time, time);
    QCOMPARE(k->message, message);

    EditorLogic yoteicho(EditorVariant::Yoteicho);
    yoteicho.list().fill({entry});
    const auto y = yoteicho.select(0);
    QVERIFY(y);
    QCOMPARE(y->speak, entry);
    QVERIFY(!y->fillBoxes);

    QVERIFY(!yoteicho.select(1));
    QVERIFY(!yoteicho.select(-1));
}

void TestEditorLogic::hugeEntrySpokenAsFarAsAnAlarm()
{
    // Three million characters, to make sure that the cut happens. The spoken text keeps the ten
    // characters of time and spaces plus `maxMessageLength` of the message, and it must be a true
    // beginning of the entry.
    const QString entry = QStringLiteral("07:30     ") + QString(3'000'000, QChar(u'あ'));
    EditorLogic logic(EditorVariant::Kotodoke);
    logic.list().fill({entry});
    const auto r = logic.select(0);
    QVERIFY(r);
    QCOMPARE(r->speak.size(), 10 + AlarmTable::maxMessageLength);
    QVERIFY(entry.startsWith(r->speak));
    QCOMPARE(r->message.size(), entry.size() - 10); // the box still gets all of it
}

void TestEditorLogic::missingFileGivesDefault()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    EditorLogic logic(EditorVariant::Yoteicho);
    // `fill()` and `save()` return an error or nothing, so the negated call is the success case
    // throughout these tests. A missing file is no error: the default alarm is put in the list and
    // also written to disk at once, without waiting for a save.
    QVERIFY(!logic.fill(dir.dataDir()));
    QCOMPARE(logic.list().entries(), QStringList {defaultAlarmLine});
    const QByteArray bytes = readBytes(dir.alarmFile());
    QCOMPARE(bytes.size(), 50);
    QCOMPARE(bytes, crlfLines({defaultAlarmLine}));
}

void TestEditorLogic::emptyFileStaysEmpty()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // A file of zero bytes is a list the user has emptied, which is different from a missing file.
    // If the two were treated alike, the default alarm would come back each time.
    QVERIFY(writeBytes(dir.alarmFile(), QByteArray()));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QCOMPARE(logic.list().count(), 0);
    QCOMPARE(readBytes(dir.alarmFile()).size(), 0);
}

void TestEditorLogic::saveIsByteExact()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"23:00     寝る", "07:30     起きる", "12:00     ごはん"})));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QCOMPARE(logic.add(QStringLiteral("８：１５"), QStringLiteral("出発、急いで")).status, Status::Added);
    // After the fill the order is 07:30, 12:00, 23:00 and the 08:15 entry goes in at row 1, which
    // moves 23:00 from row 2 to row 3.
    QVERIFY(logic.remove(3).removed); // 23:00
    QVERIFY(!logic.save(dir.dataDir()));
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     起きる", "08:15     出発、急いで", "12:00     ごはん"}));
}

void TestEditorLogic::emptyListSavesZeroBytes()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir())); // the default alarm
    QVERIFY(logic.remove(0).removed);
    QVERIFY(!logic.save(dir.dataDir()));
    // The file has to stay, empty, and not be deleted with its last entry: the reopening below
    // would otherwise find no file and bring the default alarm back.
    QVERIFY(QFileInfo::exists(dir.alarmFile()));
    QCOMPARE(readBytes(dir.alarmFile()).size(), 0);

    EditorLogic reopened(EditorVariant::Yoteicho);
    QVERIFY(!reopened.fill(dir.dataDir()));
    QCOMPARE(reopened.list().count(), 0);
}

void TestEditorLogic::roundTripKeepsEntries()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), QByteArray()));
    EditorLogic logic(EditorVariant::Kotodoke);
    QVERIFY(!logic.fill(dir.dataDir()));
    const QStringList messages
        = {"wake up, now", "\"quoted\"", "  lead and trail  ", "ｶﾀｶﾅ、全角，コンマ", "髙①〒", ""};
    // All six get the same time, so the messages alone decide their order. Commas, quotes and
    // outer spaces are in the list because a reader that treats lines as separated fields, or
    // trims them, would change them.
    for (const QString& m : messages)
        QCOMPARE(logic.add(QStringLiteral("06:00"), m).status, Status::Added);
    QVERIFY(!logic.save(dir.dataDir()));

    EditorLogic reopened(EditorVariant::Kotodoke);
    QVERIFY(!reopened.fill(dir.dataDir()));
    QCOMPARE(reopened.list().entries(), logic.list().entries());
}

void TestEditorLogic::failedSaveKeepsList()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    logic.add(QStringLiteral("07:30"), QStringLiteral("起きる"));
    const QStringList before = logic.list().entries();

    // Something else took the file's place: a directory cannot be replaced by the save.
    QVERIFY(QFile::remove(dir.alarmFile()));
    // A directory under the file's name makes the write fail whatever the user's permissions are,
    // so the test also holds when run as root, where a read-only file would not stop the save.
    QVERIFY(QDir().mkdir(dir.alarmFile()));
    const MaybeError error = logic.save(dir.dataDir());
    QVERIFY(error);
    QVERIFY2(error->path.contains(QStringLiteral("Kanetoki.dat")), qPrintable(error->message()));
    QVERIFY(!error->reason.isEmpty());
    // The entries exist only in memory at this point, so a failed save must not change them. The
    // same object then saves successfully below, which shows that the failure left no lasting
    // state behind.
    QCOMPARE(logic.list().entries(), before);

    // Once the obstacle is gone, the same list saves.
    QVERIFY(QDir().rmdir(dir.alarmFile()));
    QVERIFY(!logic.save(dir.dataDir()));
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines(before));
}

void TestEditorLogic::unreadableFileIsReported()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(QDir().mkdir(dir.alarmFile()));
    EditorLogic logic(EditorVariant::Yoteicho);
    // Put in by hand before the failing `fill()`. An error has to be returned and the list left as
    // it was, not emptied or replaced by the default alarm.
    logic.list().fill({QStringLiteral("kept")});
    QVERIFY(logic.fill(dir.dataDir()));
    QCOMPARE(logic.list().entries(), QStringList {"kept"});
}

void TestEditorLogic::saveOverAnotherProgramsChange_data()
{
    QTest::addColumn<QByteArray>("meanwhile"); // what another program left in the file; empty: removed it
    QTest::addColumn<bool>("kept");

    const QByteArray opened = crlfLines({"07:30     起きる", "12:00     ごはん"});
    // A copy is expected only if the alarms in the file differ both from those read at opening and
    // from those about to be saved. Otherwise replacing the file loses nothing.
    QTest::newRow("nobody touched it") << opened << false;
    QTest::newRow("another Yoteicho saved another list")
        << crlfLines({"07:30     起きる", "09:00     歯医者", "12:00     ごはん"}) << true;
    QTest::newRow("edited by hand in UTF-8") << QStringLiteral("07:30     起きる\n21:00     薬\n").toUtf8() << true;
    // `QByteArray("")` is empty but not null, whereas the default-constructed value in the last
    // row is null. The test tells an emptied file from a removed one by `isNull()`, so the two
    // rows must not be written alike.
    QTest::newRow("emptied") << QByteArray("") << true;
    // Rewritten without a change of its alarms: another copy closed unchanged, or a hand edit that
    // only changed the order or the encoding.
    QTest::newRow("same alarms, other order and encoding")
        << QStringLiteral("12:00     ごはん\n07:30     起きる\n").toUtf8() << false;
    // The file differs from what was opened but has exactly the alarms this window will write,
    // with 08:00 included, so there is nothing to rescue.
    QTest::newRow("already holds this window's list")
        << crlfLines({"07:30     起きる", "08:00     出発", "12:00     ごはん"}) << false;
    QTest::newRow("removed") << QByteArray() << false;
}

void TestEditorLogic::saveOverAnotherProgramsChange()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, kept);
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     起きる", "12:00     ごはん"})));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QCOMPARE(logic.add(QStringLiteral("08:00"), QStringLiteral("出発")).status, Status::Added);

    if (meanwhile.isNull())
        QVERIFY(QFile::remove(dir.alarmFile()));
    else
        QVERIFY(writeBytes(dir.alarmFile(), meanwhile));

    // Receives the full path of the copy when one was made and stays empty otherwise. The save
    // itself succeeds in both cases; another program's change is not an error.
    QString keptCopy;
    QVERIFY(!logic.save(dir.dataDir(), &keptCopy));
    // The copy closed last decides the file, as ever.
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     起きる", "08:00     出発", "12:00     ごはん"}));
    const QStringList beside
        = QDir(dir.dataDir()).entryList({QStringLiteral("Kanetoki.dat.*.bak")}, QDir::Files | QDir::Hidden);
    if (!kept) {
        QVERIFY2(keptCopy.isEmpty(), qPrintable(keptCopy));
        QVERIFY2(beside.isEmpty(), qPrintable(beside.join(u' ')));
        return;
    }
    // What the other program wrote is kept byte for byte, beside the file.
    QCOMPARE(beside.size(), 1);
    QCOMPARE(keptCopy, dir.dataDir() + u'/' + beside.first());
    QCOMPARE(readBytes(keptCopy), meanwhile);
    // Masking with the two read bits and comparing with no permissions at all proves that neither
    // the group nor others can read the copy.
    QCOMPARE(QFileInfo(keptCopy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

void TestEditorLogic::keptCopyNeverOverwritesAnother()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QDateTime when(QDate(2026, 12, 22), QTime(7, 30, 5));
    // The name is built from the time down to the second, so two copies within one second would
    // collide. A taken name gets `-2`, then `-3`, before the `.bak`.
    const QString first = EditorLogic::keptCopyPath(dir.alarmFile(), when);
    QCOMPARE(first, dir.alarmFile() + QStringLiteral(".20261222-073005.bak"));
    QVERIFY(writeBytes(first, "a"));
    const QString second = EditorLogic::keptCopyPath(dir.alarmFile(), when);
    QCOMPARE(second, dir.alarmFile() + QStringLiteral(".20261222-073005-2.bak"));
    // `QFile::exists()` follows a link and says false when its target is missing. A check by that
    // alone would take this name for free, and writing to it could create the file the link points
    // to.
    QVERIFY(QFile::link(dir.dataDir() + QStringLiteral("/nowhere"), second)); // even a dangling link
    QCOMPARE(EditorLogic::keptCopyPath(dir.alarmFile(), when),
             dir.alarmFile() + QStringLiteral(".20261222-073005-3.bak"));
}

void TestEditorLogic::hugeHandEditedLineIsShownCutAndSavedWhole()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // Plain ASCII on purpose: one byte is one QChar, so the byte count of the line can be compared
    // with the length of the entry in the list further down.
    const QByteArray huge = "07:30     " + QByteArray(10 * 1024 * 1024, 'x');
    QVERIFY(writeBytes(dir.alarmFile(), huge + "\r\n08:00     short\r\n"));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    const AlarmList& list = logic.list();
    const QString shown = list.data(list.index(0), Qt::DisplayRole).toString();
    // The one character over the limit is the ellipsis, U+2026. The cut is made only in what
    // `data()` returns for showing; `at()` still gives the whole entry, and that is what gets
    // saved.
    QCOMPARE(shown.size(), AlarmList::maxShownLength + 1);
    QVERIFY(shown.startsWith(QStringLiteral("07:30     xxx")));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(list.data(list.index(0), Qt::ToolTipRole).toString(), shown);
    QCOMPARE(list.data(list.index(1), Qt::DisplayRole).toString(), QStringLiteral("08:00     short"));
    QCOMPARE(list.at(0).size(), huge.size());
    QVERIFY(!logic.save(dir.dataDir()));
    QCOMPARE(readBytes(dir.alarmFile()), huge + "\r\n08:00     short\r\n");
}

void TestEditorLogic::rulesFollowTheirEntries()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // The Windows program re-sorted the list and left a duplicate; the rules file has both.
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"08:00     b", "07:30     a", "07:30     a"})));
    // Each line is a rule, a tab and the complete alarm line it belongs to. Two rules name the
    // same 07:30 line, so equal entries take them in the order of the file: the first gets 平日, the
    // second 土日, although the alarm file lists 08:00 before both.
    QVERIFY(writeBytes(RulesFile::path(dir.dataDir()),
                       QStringLiteral("平日\t07:30     a\n土日\t07:30     a\n2026-12-31\t08:00     b\n").toUtf8()));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QVERIFY(logic.rulesProblem().isEmpty());
    auto marks = [&] {
        QStringList m;
        for (const AlarmRule& r : logic.list().rules())
            m << r.mark();
        return m;
    };
    QCOMPARE(logic.list().entries(), (QStringList {"07:30     a", "07:30     a", "08:00     b"}));
    QCOMPARE(marks(), (QStringList {"平日", "土日", "12/31"}));

    // Inserts and deletes move the rules with their entries.
    AlarmRule mwf;
    // One bit per day with Monday lowest: 0x15 is 1 + 4 + 16, bits 0, 2 and 4, which are Monday,
    // Wednesday and Friday, shown as 月水金.
    mwf.days = 0x15;
    QCOMPARE(logic.add(QStringLiteral("7:00"), QStringLiteral("c"), mwf).row, 0);
    // The 7:00 entry has pushed the others down by one, so row 1 is now the first of the two 07:30
    // entries. The remaining twin must keep its own 土日 and not inherit the rule of the one
    // removed.
    QVERIFY(logic.remove(1).removed); // the weekday 07:30
    QCOMPARE(marks(), (QStringList {"月水金", "土日", "12/31"}));
    QVERIFY(!logic.save(dir.dataDir()));
    // `section(u'\n', 2)` skips the first two lines of the written file and compares the rest. The
    // list shows the date as 12/31, but the file has to keep the year.
    QCOMPARE(QString::fromUtf8(readBytes(RulesFile::path(dir.dataDir()))).section(u'\n', 2),
             QStringLiteral("月水金\t07:00     c\n土日\t07:30     a\n2026-12-31\t08:00     b\n"));
}

void TestEditorLogic::badRulesFileNeverStopsAnAlarm_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QStringList>("marks");
    // Two empty marks mean that both alarms are loaded without a rule. A rule that cannot be
    // applied is dropped, and its alarm stays in the list.
    QTest::newRow("unknown word") << QByteArray("weekdays\t07:30     a\n") << QStringList {"", ""};
    QTest::newRow("no alarm of that line")
        << QByteArray("\xe5\xb9\xb3\xe6\x97\xa5\t09:00     gone\n") << QStringList {"", ""};
    QTest::newRow("binary") << QByteArray::fromHex("00fffe810a09090a") << QStringList {"", ""};
}

void TestEditorLogic::badRulesFileNeverStopsAnAlarm()
{
    QFETCH(QByteArray, rules);
    QFETCH(QStringList, marks);
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     a", "08:00     b"})));
    QVERIFY(writeBytes(RulesFile::path(dir.dataDir()), rules));
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QCOMPARE(logic.list().count(), 2);
    QStringList shown;
    for (const AlarmRule& r : logic.list().rules())
        shown << r.mark();
    QCOMPARE(shown, marks);
    // Trouble with the rules is reported through `rulesProblem()`, while `fill()` itself succeeds.
    // The text has to begin with the file's path and stay on a single line.
    QVERIFY(logic.rulesProblem().startsWith(RulesFile::path(dir.dataDir())));
    QVERIFY(!logic.rulesProblem().contains(u'\n'));
}

void TestEditorLogic::unreadableRulesFileIsNotReplacedUnread()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     a", "08:00     b"})));
    const QString rulesPath = RulesFile::path(dir.dataDir());
    QVERIFY(QDir().mkpath(rulesPath)); // unreadable as a file
    EditorLogic logic(EditorVariant::Yoteicho);
    QVERIFY(!logic.fill(dir.dataDir()));
    QVERIFY(!logic.rulesProblem().isEmpty());
    AlarmRule weekend;
    weekend.days = AlarmRule::weekend;
    // Gives only row 1, the 08:00 entry, a rule of its own. Row 0 stays without one, and that
    // difference decides the merge at the end of the test.
    QVERIFY(logic.setRule(1, weekend));
    const MaybeError failed = logic.save(dir.dataDir());
    QVERIFY(failed);
    // The error names the rules file, not the alarm file. Failing to write the rules must not hold
    // back the alarms, which are on disk regardless.
    QCOMPARE(failed->path, rulesPath);
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     a", "08:00     b"})); // the list itself is saved

    // Readable again: the alarms without a rule in this list take theirs from the file.
    QVERIFY(QDir(rulesPath).removeRecursively());
    QVERIFY(writeBytes(rulesPath, QStringLiteral("平日\t07:30     a\n平日\t08:00     b\n").toUtf8()));
    QVERIFY(!logic.save(dir.dataDir()));
    // Both lines in the file say 平日. The 07:30 entry had no rule here and takes it over, while
    // 08:00 keeps the 土日 set in this session. Without the merge, the save would erase rules that
    // were never read.
    QCOMPARE(QString::fromUtf8(readBytes(rulesPath)).section(u'\n', 2),
             QStringLiteral("平日\t07:30     a\n土日\t08:00     b\n"));
}

// Runs the slots under a QCoreApplication, so no display is needed and the tested logic cannot
// depend on widgets.
QTEST_GUILESS_MAIN(TestEditorLogic)
#include "tst_editorlogic.moc"
