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

#include <future>
#include <sys/socket.h>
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

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
