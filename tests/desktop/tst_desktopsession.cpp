// The check both programs make before Qt starts: no X display and no Wayland fallback is a
// sentence on stderr, not Qt's abort; a platform chosen by hand is left to Qt.
#include "DesktopSession.h"

#include "TestSupport.h"

#include <QTest>

using namespace kanetoki;
using kanetoki::test::EnvVar;

class TestDesktopSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformsAndDisplays_data();
    void platformsAndDisplays();
};

namespace {

// A display no X server of this machine answers on.
const char* const kDeadDisplay = ":9731";

// "-" stands for an unset variable.
std::optional<QByteArray> valueOf(const QString& value)
{
    if (value == QLatin1String("-"))
        return std::nullopt;
    return value.toLocal8Bit();
}

} // namespace

void TestDesktopSession::platformsAndDisplays_data()
{
    QTest::addColumn<QString>("platform"); // "-": unset
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("problem"); // a word of the message, or empty for none

    QTest::newRow("nothing at all") << "-"
                                    << "-"
                                    << "-"
                                    << "DISPLAY is not set";
    QTest::newRow("empty DISPLAY") << "-"
                                   << ""
                                   << ""
                                   << "DISPLAY is not set";
    QTest::newRow("X server gone") << "-" << kDeadDisplay << "-" << kDeadDisplay;
    QTest::newRow("xcb chosen, X server gone") << "xcb" << kDeadDisplay << "-" << kDeadDisplay;
    QTest::newRow("Wayland without XWayland") << "-"
                                              << "-"
                                              << "wayland-0"
                                              << "";
    QTest::newRow("xcb then wayland, no XWayland") << "xcb;wayland" << kDeadDisplay << "wayland-0"
                                                   << "";
    QTest::newRow("only xcb, Wayland session without XWayland") << "xcb"
                                                                << "-"
                                                                << "wayland-0"
                                                                << "DISPLAY";
    QTest::newRow("wayland chosen") << "wayland"
                                    << "-"
                                    << "-"
                                    << "";
    QTest::newRow("offscreen") << "offscreen"
                               << "-"
                               << "-"
                               << "";
    QTest::newRow("xcb with options") << "xcb:nomitshm" << kDeadDisplay << "-" << kDeadDisplay;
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
    const EnvVar platformVariable("QT_QPA_PLATFORM", valueOf(platform));
    const EnvVar displayVariable("DISPLAY", valueOf(display));
    const EnvVar waylandVariable("WAYLAND_DISPLAY", valueOf(wayland));

    const std::optional<QString> found = desktopUnavailable();
    if (problem.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    } else {
        QVERIFY(found);
        QVERIFY2(found->contains(problem), qPrintable(*found));
    }
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
