// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The requests to end a program that come as signals reach its event loop, one by one and in order,
// and leave the process as they found it when the watcher goes.
#include "TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace kanetoki;

Q_DECLARE_METATYPE(kanetoki::TerminationSignals::Source)

namespace {

bool defaultAction(int signalNumber)
{
    struct sigaction current = {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachSignalArrivesAsItsRequest_data();
    void eachSignalArrivesAsItsRequest();
    void requestsArriveInOrder();
    void oneWatcherPerProcess();
};

void TestTerminationSignals::eachSignalArrivesAsItsRequest_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<TerminationSignals::Source>("source");
    QTest::newRow("SIGTERM") << int(SIGTERM) << TerminationSignals::Terminate;
    QTest::newRow("SIGINT") << int(SIGINT) << TerminationSignals::Interrupt;
    QTest::newRow("SIGHUP") << int(SIGHUP) << TerminationSignals::HangUp;
}

void TestTerminationSignals::eachSignalArrivesAsItsRequest()
{
    QFETCH(int, signalNumber);
    QFETCH(TerminationSignals::Source, source);
    {
        TerminationSignals watcher(TerminationSignals::Terminate | TerminationSignals::Interrupt
                                   | TerminationSignals::HangUp);
        QVERIFY(watcher.isActive());
        QVERIFY(!defaultAction(signalNumber));
        QSignalSpy spy(&watcher, &TerminationSignals::requested);
        ::raise(signalNumber);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<TerminationSignals::Source>(), source);
    }
    // Gone, it leaves the signal to end the process again.
    QVERIFY(defaultAction(signalNumber));
}

// SIGTERM and SIGINT reach the event loop as requests, which the programs connect to their End.
void TestTerminationSignals::requestsArriveInOrder()
{
    TerminationSignals watcher(TerminationSignals::Terminate | TerminationSignals::Interrupt);
    QVERIFY(defaultAction(SIGHUP)); // not asked for, not taken
    QSignalSpy spy(&watcher, &TerminationSignals::requested);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ::raise(SIGTERM);
    QTRY_COMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).value<TerminationSignals::Source>(), TerminationSignals::Terminate);
    QCOMPARE(spy.at(1).at(0).value<TerminationSignals::Source>(), TerminationSignals::Interrupt);
    QCOMPARE(spy.at(2).at(0).value<TerminationSignals::Source>(), TerminationSignals::Terminate);
}

// A second watcher takes nothing from the first, and going does not leave the first deaf.
void TestTerminationSignals::oneWatcherPerProcess()
{
    TerminationSignals first(TerminationSignals::Terminate);
    QSignalSpy spy(&first, &TerminationSignals::requested);
    {
        TerminationSignals second(TerminationSignals::Terminate);
        QVERIFY(!second.isActive());
    }
    QVERIFY(first.isActive());
    QVERIFY(!defaultAction(SIGTERM));
    ::raise(SIGTERM);
    QTRY_COMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
