// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Kotodoke's start: the one-copy rule, the files it makes or leaves alone, and what it says first.
#include "AlarmTable.h"
#include "DataDir.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "RulesFile.h"
#include "TestSupport.h"
#include "TrayIcon.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kanetoki;
using kanetoki::test::FakeSpeech;
using kanetoki::test::TempDataDir;

namespace {

// Name, size and modification time of every entry of the directory, and of the directory itself
// (which changes when a file is made and removed again).
QStringList snapshot(const QString& dir)
{
    QStringList out {QString::number(QFileInfo(dir).lastModified().toMSecsSinceEpoch())};
    const QFileInfoList entries
        = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries)
        out << QStringLiteral("%1 %2 %3").arg(fi.fileName()).arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
    return out;
}

// A lock file left by a copy that died without releasing it.
bool leaveStaleLock(const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(path);
        const bool ok = lock.tryLock(0);
        ::_exit(ok ? 0 : 1); // no destructor: the file stays behind
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the program writes on stderr while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (m_file.open()) {
            std::fflush(stderr);
            m_saved = ::dup(2);
            ::dup2(m_file.handle(), 2);
        }
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        std::fflush(stderr);
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Reads of one file held until opened, as a network mount that stopped answering holds them.
struct HeldReads : test::HeldDoor
{
    QString path;
};

} // namespace

class TestKotodokeStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesBothFiles();
    void existingFilesAreNotRewritten();
    void secondCopyEndsTouchingNothing_data();
    void secondCopyEndsTouchingNothing();
    void secondCopyAfterTheLockFileWent_data();
    void secondCopyAfterTheLockFileWent();
    void staleLockIsTakenOver_data();
    void staleLockIsTakenOver();
    void lockIsReleasedAtTheEnd();
    void startInsideAnHourMinuteAnnouncesItFirst();
    void rulesChangedPlanTheNextTickAgain();
    void aListThatDoesNotAnswerLeavesTheAlarmsRinging();
    void failures_data();
    void failures();
};

void TestKotodokeStartup::firstStartCreatesBothFiles()
{
    TempDataDir data;
    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
    QVERIFY(!kotodoke.error());

    QCOMPARE(kotodoke.dataDir(), data.dataDir());
    QVERIFY(QFileInfo(data.alarmFile()).isFile());
    QVERIFY(QFileInfo(data.settingsFile()).isFile());
    QVERIFY(QFileInfo::exists(lockFilePath(data.dataDir())));
    QCOMPARE(kotodoke.table().DataCount(), 1);
    QCOMPARE(kotodoke.table().row(0).timeKey, QStringLiteral("12:00"));
    QCOMPARE(kotodoke.TimeSignalSetting(), QStringLiteral("ON"));

    Form1* form = kotodoke.form();
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    QVERIFY(form->timerActive());
    QVERIFY(form->trayIcon()->isVisible());
    QCOMPARE(speech.spoken, QStringList {QStringLiteral("、")});

    // The default alarm at noon comes with the hour, which the default settings switch on.
    form->Timer1().stop(); // the clock is given from here on
    form->tickAt(QStringLiteral("12:00:00"), QDate(2026, 12, 22));
    QVERIFY(form->isVisible());
    QCOMPARE(speech.spoken.size(), 3);
    QCOMPARE(speech.spoken.at(2), QStringLiteral("12時です"));
}

void TestKotodokeStartup::existingFilesAreNotRewritten()
{
    TempDataDir data;
    QVERIFY(data.makeDataDir());
    const QByteArray alarms = test::crlfLines({QStringLiteral("07:30     起きろ")});
    const QByteArray settings = test::crlfLines({QStringLiteral("[Sound Effect]"), QStringLiteral("TimeSignal=OFF")});
    QVERIFY(test::writeBytes(data.alarmFile(), alarms));
    QVERIFY(test::writeBytes(data.settingsFile(), settings));
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QString& path : {data.alarmFile(), data.settingsFile()}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
    QCOMPARE(test::readBytes(data.alarmFile()), alarms);
    QCOMPARE(test::readBytes(data.settingsFile()), settings);
    QCOMPARE(QFileInfo(data.alarmFile()).lastModified(), old);
    QCOMPARE(QFileInfo(data.settingsFile()).lastModified(), old);
    QCOMPARE(kotodoke.TimeSignalSetting(), QStringLiteral("OFF"));
    QCOMPARE(kotodoke.table().row(0).message, QStringLiteral("起きろ"));
}

void TestKotodokeStartup::secondCopyAfterTheLockFileWent_data()
{
    QTest::addColumn<bool>("wholeDirectory");
    QTest::newRow("the lock file deleted") << false;
    QTest::newRow("the data directory removed and made again") << true;
}

// The one-copy rule does not rest on a file that can be taken away from under the running copy.
void TestKotodokeStartup::secondCopyAfterTheLockFileWent()
{
    QFETCH(bool, wholeDirectory);
    TempDataDir data;
    FakeSpeech firstSpeech;
    auto first = std::make_unique<Kotodoke>();
    QCOMPARE(first->claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(first->load(firstSpeech), Kotodoke::Start::Running);
    if (wholeDirectory) {
        QVERIFY(QDir(data.dataDir()).removeRecursively());
        QVERIFY(data.makeDataDir());
    } else {
        QVERIFY(QFile::remove(lockFilePath(data.dataDir())));
    }
    Kotodoke second;
    QCOMPARE(second.claimInstance(), Kotodoke::Start::AnotherCopy);
    QVERIFY(!QFileInfo::exists(lockFilePath(data.dataDir())));

    // Once the first has ended, a new copy starts.
    first.reset();
    Kotodoke third;
    QCOMPARE(third.claimInstance(), Kotodoke::Start::Running);
}

void TestKotodokeStartup::secondCopyEndsTouchingNothing_data()
{
    QTest::addColumn<bool>("firstIsKotodoke"); // else a bare lock, as another process holds it
    QTest::addColumn<bool>("lockIsOld"); // the first copy has run for days
    QTest::newRow("a running Kotodoke") << true << false;
    QTest::newRow("a Kotodoke running for days") << true << true;
    QTest::newRow("the lock alone, no files yet") << false << false;
}

void TestKotodokeStartup::secondCopyEndsTouchingNothing()
{
    QFETCH(bool, firstIsKotodoke);
    QFETCH(bool, lockIsOld);
    TempDataDir data;
    FakeSpeech firstSpeech;
    Kotodoke first;
    QLockFile bareLock(data.dataDir() + QStringLiteral("/kotodoke.lock"));
    if (firstIsKotodoke) {
        QCOMPARE(first.claimInstance(), Kotodoke::Start::Running);
        QCOMPARE(first.load(firstSpeech), Kotodoke::Start::Running);
    } else {
        QVERIFY(data.makeDataDir());
        QCOMPARE(lockFilePath(data.dataDir()), bareLock.fileName());
        QVERIFY(bareLock.tryLock(0));
    }
    if (lockIsOld) {
        QFile f(lockFilePath(data.dataDir()));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    // An old time on the directory, so a file made and removed again shows.
    const struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(data.dataDir()).constData(), dayAgo, 0), 0);
    const QStringList before = snapshot(data.dataDir());

    FakeSpeech secondSpeech;
    Kotodoke second;
    QCOMPARE(second.claimInstance(), Kotodoke::Start::AnotherCopy);
    QVERIFY(!second.error());
    QVERIFY(!second.form());
    QCOMPARE(snapshot(data.dataDir()), before);
    QVERIFY(secondSpeech.spoken.isEmpty());
    if (!firstIsKotodoke)
        QCOMPARE(before.size(), 2); // the directory and its lock: FileCheck did not run
}

void TestKotodokeStartup::staleLockIsTakenOver_data()
{
    QTest::addColumn<QString>("leftBehind");
    QTest::newRow("by a copy that died") << QStringLiteral("crash");
    QTest::newRow("empty, a write cut short an hour ago") << QStringLiteral("empty");
    QTest::newRow("garbage, an hour ago") << QStringLiteral("garbage");
}

void TestKotodokeStartup::staleLockIsTakenOver()
{
    QFETCH(QString, leftBehind);
    TempDataDir data;
    QVERIFY(data.makeDataDir());
    const QString lock = lockFilePath(data.dataDir());
    if (leftBehind == u"crash") {
        QVERIFY(leaveStaleLock(lock));
    } else {
        QVERIFY(test::writeBytes(lock, leftBehind == u"empty" ? QByteArray() : QByteArray("\x01\xff junk")));
        QFile f(lock);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QVERIFY(QFileInfo::exists(lock));

    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);

    Kotodoke second;
    QCOMPARE(second.claimInstance(), Kotodoke::Start::AnotherCopy);
}

void TestKotodokeStartup::lockIsReleasedAtTheEnd()
{
    TempDataDir data;
    FakeSpeech speech;
    {
        Kotodoke kotodoke;
        QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
        QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
        kotodoke.form()->mEnd_Click();
        QVERIFY(!kotodoke.form()->timerActive());
        QVERIFY(!kotodoke.form()->trayIcon()->isVisible());
        kotodoke.unload();
    }
    QVERIFY(!QFileInfo::exists(lockFilePath(data.dataDir())));
    Kotodoke next;
    QCOMPARE(next.claimInstance(), Kotodoke::Start::Running);
}

void TestKotodokeStartup::startInsideAnHourMinuteAnnouncesItFirst()
{
    TempDataDir data;
    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
    kotodoke.form()->Timer1().stop(); // the clock is given from here on
    kotodoke.form()->tickAt(QStringLiteral("09:00:30"), QDate(2026, 12, 22));
    kotodoke.form()->tickAt(QStringLiteral("09:00:31"), QDate(2026, 12, 22));
    QCOMPARE(speech.spoken, (QStringList {"、", "9時です"}));

    // The switch as a closing Preference dialog hands it back: in force at once, and remembered.
    kotodoke.applyTimeSignalSetting(QStringLiteral("OFF"));
    QCOMPARE(kotodoke.TimeSignalSetting(), QStringLiteral("OFF"));
    kotodoke.form()->tickAt(QStringLiteral("09:01:00"), QDate(2026, 12, 22));
    kotodoke.form()->tickAt(QStringLiteral("10:00:00"), QDate(2026, 12, 22));
    QCOMPARE(speech.spoken.size(), 2);
}

// The rules file changed by itself (Yoteicho saves it after the list, or alone when only a rule
// changed): the next tick is planned from the new rules, not left where the old ones put it.
void TestKotodokeStartup::rulesChangedPlanTheNextTickAgain()
{
    TempDataDir data;
    QVERIFY(data.makeDataDir());
    const QStringList records {QStringLiteral("07:30     起きろ")};
    QVERIFY(test::writeBytes(data.alarmFile(), test::crlfLines(records)));
    QVERIFY(test::writeBytes(data.settingsFile(),
                             test::crlfLines({QStringLiteral("[Sound Effect]"), QStringLiteral("TimeSignal=OFF")})));
    AlarmRule farOff;
    farOff.date = QDate::currentDate().addYears(2);
    QVERIFY(!RulesFile::write(RulesFile::path(data.dataDir()), records, {farOff}));

    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
    const QDateTime start = QDateTime::currentDateTime();
    // Its date years off: nothing within the days looked ahead, the plan is made again after them.
    const QDateTime planned = kotodoke.form()->Timer1().nextTick();
    QVERIFY2(planned.date() >= start.date().addDays(WakePlan::lookAheadDays - 1), qPrintable(planned.toString()));

    AlarmRule everyDay; // the rule taken off: every day again
    QVERIFY(!RulesFile::write(RulesFile::path(data.dataDir()), records, {everyDay}));
    QTRY_VERIFY_WITH_TIMEOUT(kotodoke.form()->Timer1().nextTick() != planned, 5000);
    const QDateTime next = kotodoke.form()->Timer1().nextTick();
    QCOMPARE(next.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("07:30:00"));
    QVERIFY2(next.date() <= start.date().addDays(1), qPrintable(next.toString()));
}

// The list changed on a mount that then stopped answering: the alarms loaded ring on, one line
// says why the new list is not taken, and it is taken once it answers.
void TestKotodokeStartup::aListThatDoesNotAnswerLeavesTheAlarmsRinging()
{
    TempDataDir data;
    QVERIFY(data.makeDataDir());
    QVERIFY(test::writeBytes(data.alarmFile(), test::crlfLines({QStringLiteral("07:30     起きろ")})));
    QVERIFY(test::writeBytes(data.settingsFile(),
                             test::crlfLines({QStringLiteral("[Sound Effect]"), QStringLiteral("TimeSignal=OFF")})));

    FakeSpeech speech;
    Kotodoke kotodoke;
    QCOMPARE(kotodoke.claimInstance(), Kotodoke::Start::Running);
    QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Running);
    kotodoke.form()->Timer1().stop(); // the clock is given from here on
    auto held = std::make_shared<HeldReads>();
    held->path = data.alarmFile();
    kotodoke.setFileReader(
        [held](const QString& path) {
            if (path == held->path)
                held->pass();
            return TextFile::readRaw(path);
        },
        50);
    StderrCapture err;

    QVERIFY(test::writeBytes(data.alarmFile(), test::crlfLines({QStringLiteral("07:31     新しい")})));
    QTRY_COMPARE_WITH_TIMEOUT(held->callCount(), 1, 30000);
    const QString told = QStringLiteral("did not answer within");
    QTRY_VERIFY_WITH_TIMEOUT(err.text().contains(told), 30000);
    QVERIFY2(err.text().contains(data.alarmFile()), qPrintable(err.text()));

    kotodoke.form()->tickAt(QStringLiteral("07:30:00"), QDate(2026, 12, 22));
    QVERIFY2(speech.spoken.contains(QStringLiteral("起きろ")), qPrintable(speech.spoken.join(u'|')));
    // Changed again while the read hangs: no second read beside it, and nothing more said.
    kotodoke.alarmFileChanged();
    QTest::qWait(200);
    QCOMPARE(held->callCount(), 1);
    QCOMPARE(err.text().count(told), 1);

    held->release();
    QTRY_COMPARE_WITH_TIMEOUT(kotodoke.table().DataLine(0), QStringLiteral("07:31     新しい"), 30000);
    kotodoke.form()->tickAt(QStringLiteral("07:31:00"), QDate(2026, 12, 22));
    QVERIFY2(speech.spoken.contains(QStringLiteral("新しい")), qPrintable(speech.spoken.join(u'|')));
    QCOMPARE(err.text().count(told), 1);
}

void TestKotodokeStartup::failures_data()
{
    QTest::addColumn<QString>("obstacle"); // what stands in the way
    QTest::addColumn<QString>("failingStep");

    QTest::newRow("the config home is a file") << QStringLiteral("config home") << QStringLiteral("claim");
    QTest::newRow("a directory where the alarm file goes") << QStringLiteral("Kanetoki.dat") << QStringLiteral("load");
    QTest::newRow("a directory where the settings file goes")
        << QStringLiteral("Kanetoki.ini") << QStringLiteral("load");
}

void TestKotodokeStartup::failures()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, failingStep);

    TempDataDir data;
    QString expectedPath;
    if (obstacle == u"config home") {
        const QString file = data.configHome() + QStringLiteral("/not-a-dir");
        QVERIFY(test::writeBytes(file, "x"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(file));
        expectedPath = file;
    } else {
        QVERIFY(data.makeDataDir());
        expectedPath = data.dataDir() + QLatin1Char('/') + obstacle;
        QVERIFY(QDir().mkdir(expectedPath));
    }

    FakeSpeech speech;
    Kotodoke kotodoke;
    const Kotodoke::Start claim = kotodoke.claimInstance();
    if (failingStep == u"claim") {
        QCOMPARE(claim, Kotodoke::Start::Failed);
    } else {
        QCOMPARE(claim, Kotodoke::Start::Running);
        QCOMPARE(kotodoke.load(speech), Kotodoke::Start::Failed);
    }
    QVERIFY(kotodoke.error());
    QVERIFY2(kotodoke.error()->path.startsWith(expectedPath), qPrintable(kotodoke.error()->message()));
    QVERIFY(!kotodoke.error()->reason.isEmpty());
    QVERIFY(!kotodoke.form());
    QVERIFY(speech.spoken.isEmpty());
}

QTEST_MAIN(TestKotodokeStartup)
#include "tst_kotodokestartup.moc"
