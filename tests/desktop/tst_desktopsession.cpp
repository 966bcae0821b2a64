// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The check both programs make before Qt starts: no X display and no Wayland fallback is a
// sentence on stderr, not Qt's abort; a platform chosen by hand is left to Qt.
#include "DesktopSession.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kanetoki;
using kanetoki::test::envValue;
using kanetoki::test::EnvVar;

// Sets the platform, display, Wayland and bus variables by hand, then looks at what
// desktopUnavailable(), prepareDesktopSession() and sessionBusOffered() make of them. Qt Test runs
// a slot once per row of the _data slot that shares its name, so the tables hold the cases and the
// slots hold the steps. The environment is the state these tests share with the code, so the
// variables have to be in place before the call that reads them. In the tables "-" stands for an
// unset variable, which is kept apart from one that is set but empty.
class TestDesktopSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformsAndDisplays_data();
    void platformsAndDisplays();
    void withoutWaylandPlugin_data();
    void withoutWaylandPlugin();
    void platformChoice_data();
    void platformChoice();
    void noBusLaunched();
};

namespace {

// A display no X server of this machine answers on.
const char* const kDeadDisplay = ":9731";

} // namespace

void TestDesktopSession::platformsAndDisplays_data()
{
    QTest::addColumn<QString>("platform"); // "-": unset
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("problem"); // a word of the message, or empty for none

    // The expected text is a part of the message, so the wording around it may change. An empty
    // expectation means that no problem may be reported at all.
    QTest::newRow("nothing at all") << "-"
                                    << "-"
                                    << "-"
                                    << "DISPLAY is not set";
    // A variable that is set but empty counts as missing: DISPLAY="" gives the same message as no
    // DISPLAY, and WAYLAND_DISPLAY="" does not pass for a Wayland session.
    QTest::newRow("empty DISPLAY") << "-"
                                   << ""
                                   << ""
                                   << "DISPLAY is not set";
    // Here DISPLAY has a value, so the message must name it: the user should read ":9731" and not
    // that the variable is not set.
    QTest::newRow("X server gone") << "-" << kDeadDisplay << "-" << kDeadDisplay;
    QTest::newRow("xcb chosen, X server gone") << "xcb" << kDeadDisplay << "-" << kDeadDisplay;
    QTest::newRow("Wayland without XWayland") << "-"
                                              << "-"
                                              << "wayland-0"
                                              << "";
    // The dead display is no problem here, because the list has wayland to fall back on and
    // WAYLAND_DISPLAY is set. The next row drops wayland from the list, and the same kind of
    // session then has to fail.
    QTest::newRow("xcb then wayland, no XWayland") << "xcb;wayland" << kDeadDisplay << "wayland-0"
                                                   << "";
    QTest::newRow("only xcb, Wayland session without XWayland") << "xcb"
                                                                << "-"
                                                                << "wayland-0"
                                                                << "DISPLAY";
    // WAYLAND_DISPLAY is unset too, yet nothing is reported: wayland was asked for by name.
    QTest::newRow("wayland chosen") << "wayland"
                                    << "-"
                                    << "-"
                                    << "";
    QTest::newRow("offscreen") << "offscreen"
                               << "-"
                               << "-"
                               << "";
    // The part after the colon is an option for the plugin. The name has to be cut off before it
    // is compared, or "xcb:nomitshm" would pass for a platform that needs no X server.
    QTest::newRow("xcb with options") << "xcb:nomitshm" << kDeadDisplay << "-" << kDeadDisplay;
    // The list is judged by its first entry: vnc needs no display, so the xcb behind it is not
    // held against the missing DISPLAY.
    QTest::newRow("vnc first") << "vnc;xcb"
                               << "-"
                               << "-"
                               << "";
}

void TestDesktopSession::platformsAndDisplays()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, problem);
    const EnvVar platformVariable("QT_QPA_PLATFORM", envValue(platform));
    const EnvVar displayVariable("DISPLAY", envValue(display));
    const EnvVar waylandVariable("WAYLAND_DISPLAY", envValue(wayland));

    const std::optional<QString> found = desktopUnavailable();
    if (problem.isEmpty()) {
        // QVERIFY2 may evaluate its message even when the check passes, and found is empty then.
        // value_or gives it a string where a plain dereference would not be allowed.
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    } else {
        // A failed QVERIFY returns from the slot, so the dereference below is reached with a value
        // in place.
        QVERIFY(found);
        QVERIFY2(found->contains(problem), qPrintable(*found));
    }
}

// A session that would only work through Wayland says so when Qt's Wayland platform is missing,
// instead of Qt's abort; X11 still works without it.
void TestDesktopSession::withoutWaylandPlugin_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("fails");

    // The same variables as "Wayland without XWayland" in the first table, where they give no
    // problem. The missing plugin alone turns the result round.
    QTest::newRow("Wayland session without XWayland") << "-"
                                                      << "-"
                                                      << "wayland-0" << true;
    QTest::newRow("X server gone, Wayland session") << "xcb;wayland" << kDeadDisplay << "wayland-0" << true;
    QTest::newRow("wayland chosen") << "wayland"
                                    << "-"
                                    << "wayland-0" << true;
    // offscreen needs neither X nor Wayland, so the missing plugin must not be reported although
    // WAYLAND_DISPLAY is set.
    QTest::newRow("offscreen") << "offscreen"
                               << "-"
                               << "wayland-0" << false;
}

void TestDesktopSession::withoutWaylandPlugin()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, fails);
    const EnvVar platformVariable("QT_QPA_PLATFORM", envValue(platform));
    const EnvVar displayVariable("DISPLAY", envValue(display));
    const EnvVar waylandVariable("WAYLAND_DISPLAY", envValue(wayland));

    // The false says that Qt's Wayland platform is missing, so the rows do not depend on which
    // plugins this machine has installed.
    const std::optional<QString> found = desktopUnavailable(false);
    QCOMPARE(bool(found), fails);
    if (found)
        QVERIFY2(found->contains(QLatin1String("qt6-wayland")), qPrintable(*found));
}

// Both programs ask for X11 (XWayland) in a Wayland session, keep a platform chosen by hand, and
// take Wayland itself where no X server answers but the compositor's socket is there.
void TestDesktopSession::platformChoice_data()
{
    QTest::addColumn<QString>("platform"); // "-": unset
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("socket"); // the compositor's socket exists
    QTest::addColumn<QString>("expected");

    // Outside a Wayland session the platform variable must stay unset; the expected "-" would not
    // match an empty value.
    QTest::newRow("X11 session") << "-"
                                 << ":0"
                                 << "-" << false << "-";
    QTest::newRow("empty Wayland display") << "-"
                                           << "-"
                                           << "" << false << "-";
    // No X server answers on the display and the socket is there, so wayland is set alone, without
    // xcb in front of it.
    QTest::newRow("Wayland session, no X server, socket there")
        << "-" << kDeadDisplay << "wayland-0" << true << "wayland";
    QTest::newRow("Wayland session, no DISPLAY, socket there") << "-"
                                                               << "-"
                                                               << "wayland-0" << true << "wayland";
    // With neither an X server nor a socket found, both names are set. Qt tries such a list from
    // left to right, so xcb comes first and wayland is the fallback.
    QTest::newRow("Wayland session, socket missing") << "-"
                                                     << "-"
                                                     << "wayland-0" << false << "xcb;wayland";
    QTest::newRow("Wayland, platform chosen") << "wayland"
                                              << "-"
                                              << "wayland-0" << true << "wayland";
    // Without a chosen platform these same variables lead to "wayland", as in the row with no X
    // server above. The xcb set by hand must survive that.
    QTest::newRow("Wayland, xcb chosen") << "xcb" << kDeadDisplay << "wayland-0" << true << "xcb";
    QTest::newRow("Wayland, offscreen chosen") << "offscreen"
                                               << "-"
                                               << "wayland-0" << true << "offscreen";
}

void TestDesktopSession::platformChoice()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, socket);
    QFETCH(QString, expected);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // An ordinary file named like the display, such as wayland-0 in the runtime folder, plays the
    // compositor's socket. That is enough because nothing has to answer there for wayland to be
    // chosen. Rows without it leave the fresh folder empty.
    if (socket) {
        QFile file(runtime.filePath(wayland));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const EnvVar runtimeVariable("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const EnvVar platformVariable("QT_QPA_PLATFORM", envValue(platform));
    const EnvVar displayVariable("DISPLAY", envValue(display));
    const EnvVar waylandVariable("WAYLAND_DISPLAY", envValue(wayland));
    // prepareDesktopSession() also fills in a missing bus address. One is given here, so that this
    // test is about the platform alone; noBusLaunched() takes the other case.
    const EnvVar busVariable("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent"));

    prepareDesktopSession();
    const QString result
        = qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qEnvironmentVariable("QT_QPA_PLATFORM") : QStringLiteral("-");
    QCOMPARE(result, expected);
}

// Without a session bus's address, libdbus would launch a bus of its own (dbus-launch) at the first
// connection; the address is set to one it refuses, and the tray then leaves D-Bus alone.
void TestDesktopSession::noBusLaunched()
{
    {
        const EnvVar busVariable("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        const EnvVar platformVariable("QT_QPA_PLATFORM", QByteArray("offscreen"));
        prepareDesktopSession();
        // The variable now has a value, but sessionBusOffered() must still say no. It therefore
        // has to tell the address put there by prepareDesktopSession() from a real one; a test for
        // a non-empty variable would not do.
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        QVERIFY(!sessionBusOffered());
    }
    // The other direction: an address that was there before must come through the call unchanged
    // and count as an offered bus. This test starts no bus of its own.
    const EnvVar busVariable("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/run/user/1000/bus"));
    prepareDesktopSession();
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/run/user/1000/bus"));
    QVERIFY(sessionBusOffered());
}

// A guiless main creates a QCoreApplication, which loads no platform plugin. The test can thus run
// without a display and point QT_QPA_PLATFORM at anything.
QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
