// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The watch on the alarm file that lets Kotodoke take up a list another program saved: every way a
// file gets changed on a real desktop, through a symbolic link too, and what must not count.
#include "AlarmFileWatcher.h"

#include "AlarmFile.h"
#include "DataDir.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kanetoki;
using kanetoki::test::crlfLines;
using kanetoki::test::TempDataDir;
using kanetoki::test::writeBytes;

namespace {

// Long enough for the settle time and a loaded machine; a change shows well within it.
constexpr int changeWaitMs = 3000;
// How long nothing must come when nothing changed.
constexpr int quietWaitMs = AlarmFileWatcher::settleMs * 3;

// Writes in place, in two steps with a pause, as an editor that truncates and writes does.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.first(bytes.size() / 2));
    f.flush();
    QTest::qWait(20);
    f.write(bytes.sliced(bytes.size() / 2));
}

} // namespace

class TestAlarmFileWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data();
    void changes();
    void otherFilesBesideItDoNotCount();
    void rememberedOwnSaveDoesNotCount();
    void removedAndBackAgain();
    void fifoInItsPlace();
    void directoryReplaced_data();
    void directoryReplaced();
    void wholeLine_data();
    void wholeLine();
    void slowWriterTakenUpWhole_data();
    void slowWriterTakenUpWhole();
};

void TestAlarmFileWatcher::changes_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("how");
    for (const bool link : {false, true}) {
        const char* l = link ? "through a link, " : "";
        QTest::newRow(QByteArray(l).append("saved by renaming into place").constData()) << link << "atomic";
        QTest::newRow(QByteArray(l).append("written in place").constData()) << link << "inplace";
        QTest::newRow(QByteArray(l).append("touched to the same size").constData()) << link << "samesize";
    }
}

void TestAlarmFileWatcher::changes()
{
    QFETCH(bool, throughLink);
    QFETCH(QString, how);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    // A link as GNU stow makes it: the file lives in another directory.
    QString real = tmp.alarmFile();
    if (throughLink) {
        QVERIFY(QDir().mkpath(tmp.configHome() + QStringLiteral("/dotfiles")));
        real = tmp.configHome() + QStringLiteral("/dotfiles/Kanetoki.dat");
        QVERIFY(QFile::link(real, tmp.alarmFile()));
    }
    QVERIFY(writeBytes(real, crlfLines({"07:30     起きる"})));

    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();
    QTest::qWait(quietWaitMs);
    QCOMPARE(spy.size(), 0);

    const QByteArray next = crlfLines({"07:30     起きる", "07:31     出る"});
    if (how == QLatin1String("atomic")) {
        QVERIFY(
            !writeAlarmFile(tmp.alarmFile(), {QStringLiteral("07:30     起きる"), QStringLiteral("07:31     出る")}));
    } else if (how == QLatin1String("inplace")) {
        writeInPlace(real, next);
    } else {
        writeInPlace(real, crlfLines({"07:30     起きた"}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, changeWaitMs);
    // One change, one signal, however many steps it took.
    QTest::qWait(quietWaitMs);
    QCOMPARE(spy.size(), 1);
    if (throughLink)
        QVERIFY(QFileInfo(tmp.alarmFile()).isSymLink());

    // And the watch holds for the next change after a rename replaced the watched file.
    QVERIFY(!writeAlarmFile(tmp.alarmFile(), {QStringLiteral("08:00     三度目")}));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, changeWaitMs);
}

void TestAlarmFileWatcher::otherFilesBesideItDoNotCount()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!DataDefault(tmp.dataDir()));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();
    // The settings file saved, the lock file made, a stray file beside it.
    QVERIFY(!IniDefault(tmp.dataDir()));
    QVERIFY(!writeTimeSignal(tmp.dataDir(), false));
    QVERIFY(writeBytes(lockFilePath(tmp.dataDir()), "1\n"));
    QVERIFY(writeBytes(tmp.dataDir() + QStringLiteral("/notes.txt"), "x"));
    QTest::qWait(quietWaitMs * 2);
    QCOMPARE(spy.size(), 0);
}

void TestAlarmFileWatcher::rememberedOwnSaveDoesNotCount()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!DataDefault(tmp.dataDir()));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();
    QVERIFY(!writeAlarmFile(tmp.alarmFile(), {QStringLiteral("07:30     自分で保存")}));
    watcher.remember();
    QTest::qWait(quietWaitMs * 2);
    QCOMPARE(spy.size(), 0);
}

void TestAlarmFileWatcher::removedAndBackAgain()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!DataDefault(tmp.dataDir()));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();
    QVERIFY(QFile::remove(tmp.alarmFile()));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, changeWaitMs);
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({"07:30     戻った"})));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, changeWaitMs);
}

// A FIFO renamed over the list: told as a change at once (the reload says it is not taken), and
// the watcher's look at the file's end does not wait for a writer that never comes.
void TestAlarmFileWatcher::fifoInItsPlace()
{
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(!DataDefault(tmp.dataDir()));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();
    const QString fifo = tmp.dataDir() + QStringLiteral("/pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(tmp.alarmFile()).constData()), 0);
    // Should the main thread wait on the FIFO after all, a writer comes to let it go, late.
    std::atomic<bool> done = false;
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            const int fd = ::open(QFile::encodeName(tmp.alarmFile()).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    QElapsedTimer took;
    took.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, changeWaitMs);
    const qint64 ms = took.elapsed();
    done = true;
    rescue.join();
    QVERIFY2(ms < changeWaitMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

void TestAlarmFileWatcher::directoryReplaced_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("removed and made again") << "remove";
    QTest::newRow("moved away and made again") << "move";
    QTest::newRow("replaced by another directory") << "replace";
}

// The new list is taken up at once, and changes in the new directory are seen from then on.
void TestAlarmFileWatcher::directoryReplaced()
{
    QFETCH(QString, how);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({"07:30     古い一覧"})));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();

    const QString dir = tmp.dataDir();
    if (how == u"remove") {
        QVERIFY(QDir(dir).removeRecursively());
    } else if (how == u"move") {
        QVERIFY(QDir().rename(dir, dir + QStringLiteral(".away")));
    } else {
        const QString other = tmp.configHome() + QStringLiteral("/new");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(writeBytes(other + QStringLiteral("/Kanetoki.dat"), crlfLines({"07:31     新しい一覧"})));
        QVERIFY(QDir(dir).removeRecursively());
        QVERIFY(QDir().rename(other, dir));
    }
    if (how != u"replace") {
        QTest::qWait(300);
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({"07:31     新しい一覧"})));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), changeWaitMs);
    QTest::qWait(quietWaitMs);
    const qsizetype seen = spy.size();
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({"07:32     その次"})));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), seen + 1, changeWaitMs);
}

void TestAlarmFileWatcher::wholeLine_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("whole");
    QTest::newRow("CR LF") << QByteArray("\r\n") << true;
    QTest::newRow("LF") << QByteArray("x\n") << true;
    QTest::newRow("CR") << QByteArray("x\r") << true;
    QTest::newRow("UTF-16LE line end") << QByteArray("\n\0", 2) << true;
    QTest::newRow("no line end") << QByteArray("xy") << false;
    QTest::newRow("first byte of a two-byte character") << QByteArray("\x82") << false;
    QTest::newRow("UTF-16LE character") << QByteArray("B0") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestAlarmFileWatcher::wholeLine()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, whole);
    QCOMPARE(AlarmFileWatcher::endsWithWholeLine(tail), whole);
}

void TestAlarmFileWatcher::slowWriterTakenUpWhole_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // written in place, 0.5 s apart, after a truncate
    QTest::addColumn<bool>("finished"); // the last piece ends with a line end

    const QByteArray line = kanetoki::test::cp932(QStringLiteral("07:30     ゆっくり書かれた伝言"));
    // Cut inside a two-byte character, then between characters.
    QTest::newRow("in three pieces") << QList<QByteArray> {line.first(19), line.sliced(19, 8), line.sliced(27) + "\r\n"}
                                     << true;
    QTest::newRow("last line without a line end: taken after a rest")
        << QList<QByteArray> {line.first(19), line.sliced(19)} << false;
    QTest::newRow("emptied: taken after a rest") << QList<QByteArray> {QByteArray()} << false;
}

// A change is reported once, when the writer is done: never a list cut in the middle of a line.
void TestAlarmFileWatcher::slowWriterTakenUpWhole()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, finished);
    TempDataDir tmp;
    QVERIFY(tmp.makeDataDir());
    QVERIFY(writeBytes(tmp.alarmFile(), crlfLines({"07:00     前の一覧"})));
    AlarmFileWatcher watcher(tmp.alarmFile());
    QSignalSpy spy(&watcher, &AlarmFileWatcher::changed);
    watcher.start();

    QFile f(tmp.alarmFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray written;
    for (const QByteArray& piece : pieces) {
        QCOMPARE(spy.size(), 0);
        f.write(piece);
        f.flush();
        written += piece;
        QTest::qWait(500);
    }
    f.close();
    if (!finished) {
        QTest::qWait(AlarmFileWatcher::unfinishedRestMs - 500 - AlarmFileWatcher::settleMs);
        QCOMPARE(spy.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, AlarmFileWatcher::unfinishedRestMs + changeWaitMs);
    QCOMPARE(test::readBytes(tmp.alarmFile()), written);
    QTest::qWait(quietWaitMs);
    QCOMPARE(spy.size(), 1);
}

QTEST_GUILESS_MAIN(TestAlarmFileWatcher)
#include "tst_alarmfilewatcher.moc"
