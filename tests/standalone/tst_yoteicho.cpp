// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Yoteicho program itself, run on the offscreen platform: what it does with the alarm file at
// start and at the end, its command line, the signals that end a session, and the errors that
// stop it.
#include "YoteichoMain.h"

#include "AlarmFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace kanetoki;
using namespace kanetoki::test;

namespace {

struct Run
{
    explicit Run(const TempDataDir& dir, const QStringList& args = {}, const QString& configHome = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.isEmpty() ? dir.configHome() : configHome);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(YOTEICHO_BINARY), args);
    }

    // Sends the signal and waits for the end; false when it did not end in time.
    bool signalAndWait(int sig)
    {
        ::kill(static_cast<pid_t>(process.processId()), sig);
        return process.waitForFinished(15000);
    }

    QProcess process;
};

} // namespace

class TestYoteicho : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesDefaultOnly();
    void endOfSessionKeepsAnUnchangedFile_data();
    void endOfSessionKeepsAnUnchangedFile();
    void commandLine_data();
    void commandLine();
    void dataDirectoryThatCannotBeMade();
    void alarmFileThatCannotBeRead();
    void noDesktopToShowIn();
};

void TestYoteicho::firstStartCreatesDefaultOnly()
{
    TempDataDir dir;
    Run run(dir);
    QVERIFY(run.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(dir.alarmFile()).size() == 50, 10000);
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({defaultAlarmLine}));
    QVERIFY(!QFileInfo::exists(dir.settingsFile()));
    QVERIFY(run.signalAndWait(SIGTERM));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({defaultAlarmLine}));
    QVERIFY(!QFileInfo::exists(dir.settingsFile()));
}

void TestYoteicho::endOfSessionKeepsAnUnchangedFile_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestYoteicho::endOfSessionKeepsAnUnchangedFile()
{
    QFETCH(int, sig);
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"23:00     寝る", "07:30     起きる"})));
    Run run(dir);
    QVERIFY(run.process.waitForStarted());
    QTest::qWait(1000);
    QVERIFY(run.signalAndWait(sig));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    // Nothing was changed, so nothing is written: the file keeps its order (a list typed into
    // before the signal is saved; tests/e2e/yoteicho.sh ends one so).
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"23:00     寝る", "07:30     起きる"}));
}

// What the command line asks is answered before any window or file: --help and --version print
// and end, anything else is refused, and the data directory is left alone.
void TestYoteicho::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList {"--help"} << 0 << "Usage: yoteicho"
                            << "";
    QTest::newRow("--version") << QStringList {"--version"} << 0 << "yoteicho " KANETOKI_TEST_VERSION "\n"
                               << "";
    QTest::newRow("a file name") << QStringList {"/etc/passwd"} << 1 << ""
                                 << "yoteicho: unexpected argument '/etc/passwd'";
    QTest::newRow("an unknown option") << QStringList {"-x"} << 1 << ""
                                       << "yoteicho --help";
    QTest::newRow("Kotodoke's command") << QStringList {"--quit"} << 1 << ""
                                        << "quit";
}

void TestYoteicho::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TempDataDir dir;
    Run run(dir, args);
    QVERIFY(run.process.waitForFinished(15000));
    QCOMPARE(run.process.exitCode(), status);
    const QString stdoutText = QString::fromUtf8(run.process.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(run.process.readAllStandardError());
    QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    QVERIFY(!QFileInfo::exists(dir.dataDir()));
}

void TestYoteicho::dataDirectoryThatCannotBeMade()
{
    TempDataDir dir;
    // A file where the configuration directory should be: nothing can be made inside it.
    const QString blocker = dir.configHome() + QStringLiteral("/not-a-directory");
    QVERIFY(writeBytes(blocker, "x"));
    Run run(dir, {}, blocker);
    QVERIFY(run.process.waitForStarted());
    // The message box is up; a SIGTERM answers it, and the program ends with status 1.
    QTest::qWait(1000);
    QCOMPARE(run.process.state(), QProcess::Running);
    QVERIFY(run.signalAndWait(SIGTERM));
    const QString err = QString::fromLocal8Bit(run.process.readAllStandardError());
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("yoteicho:")) && err.contains(blocker), qPrintable(err));
    QCOMPARE(readBytes(blocker), QByteArray("x"));
}

void TestYoteicho::alarmFileThatCannotBeRead()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(QDir().mkdir(dir.alarmFile()));
    QVERIFY(writeBytes(dir.alarmFile() + QStringLiteral("/inside"), "kept"));
    Run run(dir);
    QVERIFY(run.process.waitForStarted());
    QTest::qWait(1000);
    QVERIFY(run.signalAndWait(SIGTERM));
    const QString err = QString::fromLocal8Bit(run.process.readAllStandardError());
    QCOMPARE(run.process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("Kanetoki.dat")), qPrintable(err));
    QCOMPARE(readBytes(dir.alarmFile() + QStringLiteral("/inside")), QByteArray("kept"));
}

void TestYoteicho::noDesktopToShowIn()
{
    // Started outside a desktop session (a terminal over ssh, a cron job): one sentence and status
    // 1, not Qt's abort; the alarm file is not touched.
    TempDataDir dir;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.configHome());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(YOTEICHO_BINARY));
    QVERIFY(process.waitForFinished(15000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.startsWith(QStringLiteral("yoteicho: cannot start:")) && err.contains(QStringLiteral("DISPLAY")),
             qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY(!QFile::exists(dir.alarmFile()));
}

QTEST_GUILESS_MAIN(TestYoteicho)
#include "tst_yoteicho.moc"
