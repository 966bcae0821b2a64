// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A file read off the caller's thread: a read that hangs holds nothing, is told once after its
// bound, is taken when it answers, and never has a second read beside it.
#include "BackgroundRead.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kanetoki;

namespace {

// A reader that hangs until opened, as a read from a network mount that stopped answering does.
struct Gate : test::HeldDoor
{
    QByteArray bytes = "07:30     起きろ\r\n";
};

BackgroundRead::Reader hangingReader(const std::shared_ptr<Gate>& gate)
{
    return [gate](const QString&) {
        gate->pass();
        TextFile::RawResult r;
        r.bytes = gate->bytes;
        return r;
    };
}

} // namespace

class TestBackgroundRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFile();
    void aHungReadIsToldOnceAndTakenLate();
    void destroyedWhileAReadHangs();
};

// The reader it has unless given one: the file's bytes, or its error.
void TestBackgroundRead::readsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("07:30     wake\r\n");
    f.close();

    BackgroundRead read(path);
    QSignalSpy finished(&read, &BackgroundRead::finished);
    QSignalSpy overdue(&read, &BackgroundRead::overdue);
    read.request();
    QVERIFY(read.busy());
    QVERIFY(finished.wait(30000));
    const auto result = finished.at(0).at(0).value<TextFile::RawResult>();
    QVERIFY(!result.error);
    QCOMPARE(result.bytes, QByteArray("07:30     wake\r\n"));
    QVERIFY(!read.busy());

    QVERIFY(QFile::remove(path));
    read.request();
    QVERIFY(finished.wait(30000));
    const auto gone = finished.at(1).at(0).value<TextFile::RawResult>();
    QVERIFY(gone.error);
    QVERIFY(gone.missing);
    QCOMPARE(overdue.size(), 0);
}

void TestBackgroundRead::aHungReadIsToldOnceAndTakenLate()
{
    auto gate = std::make_shared<Gate>();
    BackgroundRead read(QStringLiteral("/net/home/Kanetoki.dat"));
    read.setReader(hangingReader(gate));
    read.setBoundMs(20);
    QSignalSpy finished(&read, &BackgroundRead::finished);
    QSignalSpy overdue(&read, &BackgroundRead::overdue);

    read.request();
    // The event loop runs on while the read hangs; the bound passes, and it is told.
    QTRY_COMPARE_WITH_TIMEOUT(overdue.size(), 1, 30000);
    QCOMPARE(gate->callCount(), 1);
    // More changes while it hangs start no other read beside it, and it is told no more.
    read.request();
    read.request();
    QTest::qWait(100);
    QCOMPARE(gate->callCount(), 1);
    QCOMPARE(overdue.size(), 1);
    QCOMPARE(finished.size(), 0);
    QVERIFY(read.busy());

    gate->release();
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 30000);
    QCOMPARE(finished.at(0).at(0).value<TextFile::RawResult>().bytes, gate->bytes);
    // The changes it missed are read once more, after it.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
    QCOMPARE(gate->callCount(), 2);
    QVERIFY(!read.busy());
    QTest::qWait(50);
    QCOMPARE(overdue.size(), 1);
}

// The program ends while a read hangs: nothing waits for it, and its late answer touches nothing of
// the reader that is gone.
void TestBackgroundRead::destroyedWhileAReadHangs()
{
    auto gate = std::make_shared<Gate>();
    auto read = std::make_unique<BackgroundRead>(QStringLiteral("/net/home/Kanetoki.dat"));
    read->setReader(hangingReader(gate));
    QObject receiver;
    int answers = 0;
    connect(read.get(), &BackgroundRead::finished, &receiver, [&answers] { ++answers; });
    read->request();
    QTRY_COMPARE_WITH_TIMEOUT(gate->callCount(), 1, 30000);
    read.reset();

    gate->release();
    // The thread is done once it has let go of its reader, the last holder of the gate but ours.
    QTRY_COMPARE_WITH_TIMEOUT(gate.use_count(), 1L, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(answers, 0);
}

QTEST_GUILESS_MAIN(TestBackgroundRead)
#include "tst_backgroundread.moc"
