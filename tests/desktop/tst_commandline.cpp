// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command lines, read without an application object, and the commands a second
// Kotodoke hands to the running one over the one-copy socket.
#include "CommandLine.h"
#include "SingleInstance.h"

#include "AboutBox.h"
#include "TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kanetoki;

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void forwarding_data();
    void forwarding();
    void silentProbeLeavesTheChannelOpen();
    void noCopyRunning();
    void socketFolder_data();
    void socketFolder();
    void leftSocketIsTakenOver();
};

namespace {

const QList<CommandLine::Command> kotodokeCommands = {
    {QStringLiteral("preference"), QStringLiteral("Open the list.")},
    {QStringLiteral("about"), QStringLiteral("About.")},
    {QStringLiteral("quit"), QStringLiteral("End.")},
};

// Forwards on a thread of its own (it waits for the answer), while the test's event loop lets the
// receiver answer.
Forwarded forwardWhileServing(const QString& dir, const QString& command)
{
    auto result = std::async(std::launch::async, [dir, command] { return forwardCommand(dir, command, 3000); });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

} // namespace

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text"); // a part of the text, for Help, Version and Error

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList {} << int(A::Run) << ""
                             << "";
    QTest::newRow("--preference") << QStringList {"--preference"} << int(A::Run) << "preference"
                                  << "";
    QTest::newRow("--quit") << QStringList {"--quit"} << int(A::Run) << "quit"
                            << "";
    QTest::newRow("--help") << QStringList {"--help"} << int(A::Help) << ""
                            << "Usage: kotodoke [options]";
    QTest::newRow("-h names the commands") << QStringList {"-h"} << int(A::Help) << ""
                                           << "--preference";
    QTest::newRow("--help wins over a command") << QStringList {"--quit", "--help"} << int(A::Help) << ""
                                                << "--quit";
    QTest::newRow("--version") << QStringList {"--version"} << int(A::Version) << ""
                               << "kotodoke " KANETOKI_TEST_VERSION "\n";
    QTest::newRow("-v") << QStringList {"-v"} << int(A::Version) << ""
                        << "kotodoke " KANETOKI_TEST_VERSION;
    QTest::newRow("unknown option") << QStringList {"--bogus"} << int(A::Error) << ""
                                    << "kotodoke --help";
    QTest::newRow("two commands") << QStringList {"--about", "--quit"} << int(A::Error) << ""
                                  << "one of";
    QTest::newRow("an argument") << QStringList {"quit"} << int(A::Error) << ""
                                 << "'quit'";
    QTest::newRow("Qt's -platform goes through")
        << QStringList {"-platform", "xcb", "--about"} << int(A::Run) << "about"
        << "";
    QTest::newRow("Qt's -display goes through") << QStringList {"-display", ":1"} << int(A::Run) << ""
                                                << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, command);
    QFETCH(QString, text);
    const CommandLine line
        = CommandLine::parse(QStringList {QStringLiteral("/usr/bin/kotodoke")} + arguments, QStringLiteral("kotodoke"),
                             QStringLiteral("Talking alarm."), kotodokeCommands);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.command, command);
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
}

void TestCommandLine::forwarding_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("received");

    QTest::newRow("known") << "preference" << int(Forwarded::Taken) << true;
    QTest::newRow("unknown: refused, nothing done") << "format-disk" << int(Forwarded::Refused) << false;
    QTest::newRow("an empty line") << "" << int(Forwarded::Refused) << false;
}

void TestCommandLine::forwarding()
{
    QFETCH(QString, command);
    QFETCH(int, expected);
    QFETCH(bool, received);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SingleInstance running(QDir(dir.path()).filePath(QStringLiteral("kotodoke.lock")));
    QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
    CommandReceiver receiver(running.socketFd(), {QStringLiteral("preference"), QStringLiteral("quit")});
    QSignalSpy spy(&receiver, &CommandReceiver::received);

    QCOMPARE(int(forwardWhileServing(dir.path(), command)), expected);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), received ? 1 : 0);
    if (received)
        QCOMPARE(spy.first().first().toString(), command);
}

// A second copy's check of the name connects and says nothing; commands still come through after
// it, and the running copy does not wait for it.
void TestCommandLine::silentProbeLeavesTheChannelOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SingleInstance running(QDir(dir.path()).filePath(QStringLiteral("kotodoke.lock")));
    QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
    CommandReceiver receiver(running.socketFd(), {QStringLiteral("quit")});
    QSignalSpy spy(&receiver, &CommandReceiver::received);

    SingleInstance second(QDir(dir.path()).filePath(QStringLiteral("kotodoke.lock")));
    QCOMPARE(second.claim(), SingleInstance::Claim::AnotherCopy);
    QCoreApplication::processEvents();
    QCOMPARE(int(forwardWhileServing(dir.path(), QStringLiteral("quit"))), int(Forwarded::Taken));
    QCOMPARE(spy.count(), 1);
}

void TestCommandLine::noCopyRunning()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(int(forwardCommand(dir.path(), QStringLiteral("quit"), 1000)), int(Forwarded::NotRunning));
    // Nothing was made there by asking.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The socket lies where no other user can make a name: the session's runtime folder when it is
// the user's alone, else a folder of the user's own in the temporary folder, else the data
// directory. The folder chosen is the same for the running copy and the one that hands it a command.
void TestCommandLine::socketFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "private", "open" (anyone may write in it), "relative", "-" unset
    QTest::addColumn<bool>("tempTaken"); // a file stands where the temporary folder's own would be
    QTest::addColumn<QString>("expected"); // "runtime", "temp" or "data"

    QTest::newRow("the session's runtime folder") << "private" << false << "runtime";
    QTest::newRow("no runtime folder") << "-" << false << "temp";
    QTest::newRow("a runtime folder others may write in") << "open" << false << "temp";
    QTest::newRow("a relative runtime folder") << "relative" << false << "temp";
    QTest::newRow("no runtime folder, the temporary one taken") << "-" << true << "data";
}

void TestCommandLine::socketFolder()
{
    QFETCH(QString, runtime);
    QFETCH(bool, tempTaken);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString run = root.filePath(QStringLiteral("run"));
    const QString temp = root.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(run) && QDir().mkpath(temp));
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (runtime == u"open")
        QCOMPARE(::chmod(QFile::encodeName(run).constData(), 0777), 0);
    if (tempTaken)
        QVERIFY(test::writeBytes(temp + QStringLiteral("/kanetoki-") + QString::number(::getuid()), "x"));
    const test::EnvVar tmpdir("TMPDIR", QFile::encodeName(temp));
    const test::EnvVar xdg("XDG_RUNTIME_DIR",
                           runtime == u"-"              ? std::nullopt
                               : runtime == u"relative" ? std::optional<QByteArray>("run")
                                                        : std::optional<QByteArray>(QFile::encodeName(run)));

    QString problem;
    const QString path = SingleInstance::socketPath(data, &problem);
    QVERIFY2(!path.isEmpty(), qPrintable(problem));
    const QString folder = QFileInfo(path).absolutePath();
    if (expected == u"runtime")
        QCOMPARE(folder, run + QStringLiteral("/kanetoki"));
    else if (expected == u"temp")
        QCOMPARE(folder, temp + QStringLiteral("/kanetoki-") + QString::number(::getuid()));
    else
        QCOMPARE(folder, data);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // A copy runs there and takes commands, and its name goes when it ends.
    {
        SingleInstance running(QDir(data).filePath(QStringLiteral("kotodoke.lock")));
        QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
        QVERIFY(QFileInfo::exists(path));
        CommandReceiver receiver(running.socketFd(), {QStringLiteral("quit")});
        QCOMPARE(int(forwardWhileServing(data, QStringLiteral("quit"))), int(Forwarded::Taken));
    }
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(int(forwardCommand(data, QStringLiteral("quit"), 1000)), int(Forwarded::NotRunning));
}

// A copy that crashed leaves its socket's name behind; nothing answers there, and the next copy
// takes it over. A second copy is still refused.
void TestCommandLine::leftSocketIsTakenOver()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = SingleInstance::socketPath(dir.path());
    QVERIFY(!path.isEmpty());
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(fd, 1), 0);
        ::close(fd); // the name stays, with no one behind it
    }
    QCOMPARE(int(forwardCommand(dir.path(), QStringLiteral("quit"), 1000)), int(Forwarded::NotRunning));

    SingleInstance running(QDir(dir.path()).filePath(QStringLiteral("kotodoke.lock")));
    QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
    QVERIFY(running.socketFd() >= 0);
    CommandReceiver receiver(running.socketFd(), {QStringLiteral("quit")});
    SingleInstance second(QDir(dir.path()).filePath(QStringLiteral("kotodoke.lock")));
    QCOMPARE(second.claim(), SingleInstance::Claim::AnotherCopy);
    QCOMPARE(int(forwardWhileServing(dir.path(), QStringLiteral("quit"))), int(Forwarded::Taken));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
