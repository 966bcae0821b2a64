// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which Wayland output covers which of Qt's screens: the compositor's outputs against the screens
// Qt on Wayland or on XWayland reports. Where the tray's menu goes on its output.
#include "LayerShellCover.h"

#include <QTest>

using namespace kanetoki;

class TestLayerShellCover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputForScreen_data();
    void outputForScreen();
    void popUpPlacement_data();
    void popUpPlacement();
};

void TestLayerShellCover::outputForScreen_data()
{
    QTest::addColumn<QList<WaylandOutputInfo>>("outputs");
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<QPoint>("screenPosition");
    QTest::addColumn<int>("screenIndex");
    QTest::addColumn<int>("expected");

    const QList<WaylandOutputInfo> two {{QStringLiteral("HDMI-A-1"), {0, 0}}, {QStringLiteral("DP-2"), {1920, 0}}};
    QTest::newRow("by name") << two << "DP-2" << QPoint(1920, 0) << 0 << 1;
    QTest::newRow("the name wins over the place and the order") << two << "HDMI-A-1" << QPoint(1920, 0) << 1 << 0;
    // XWayland may name its screens otherwise (XWAYLAND0...): where they lie tells.
    QTest::newRow("by place when the name is unknown") << two << "XWAYLAND1" << QPoint(1920, 0) << 0 << 1;
    QTest::newRow("by order when neither tells") << two << "XWAYLAND1" << QPoint(5, 5) << 1 << 1;
    // A compositor without xdg-output tells no names and no places: every output reads 0,0.
    const QList<WaylandOutputInfo> blank {{QString(), {0, 0}}, {QString(), {0, 0}}};
    QTest::newRow("outputs that tell nothing: by order") << blank << "DP-2" << QPoint(0, 0) << 1 << 1;
    QTest::newRow("an empty name matches nothing") << blank << "" << QPoint(7, 7) << 0 << 0;
    QTest::newRow("a screen past the outputs: the compositor's choice") << blank << "DP-9" << QPoint(9, 9) << 2 << -1;
    QTest::newRow("no outputs") << QList<WaylandOutputInfo>() << "DP-2" << QPoint(0, 0) << 0 << -1;
}

void TestLayerShellCover::outputForScreen()
{
    QFETCH(QList<WaylandOutputInfo>, outputs);
    QFETCH(QString, screenName);
    QFETCH(QPoint, screenPosition);
    QFETCH(int, screenIndex);
    QFETCH(int, expected);
    QCOMPARE(kanetoki::outputForScreen(outputs, screenName, screenPosition, screenIndex), expected);
}

void TestLayerShellCover::popUpPlacement_data()
{
    QTest::addColumn<QRect>("output");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    const QRect first(0, 0, 1280, 800);
    const QRect second(1280, 0, 1024, 768); // right of the first
    const QSize menu(120, 70);
    QTest::newRow("room right of and below the point") << first << QPoint(300, 400) << menu << QPoint(300, 400);
    QTest::newRow("just fits at the corner") << first << QPoint(1160, 730) << menu << QPoint(1160, 730);
    // A bar along the bottom: the menu opens above the point, not under the edge.
    QTest::newRow("at the bottom edge: above") << first << QPoint(600, 790) << menu << QPoint(600, 720);
    QTest::newRow("at the right edge: left of it") << first << QPoint(1275, 10) << menu << QPoint(1155, 10);
    QTest::newRow("at the bottom right corner") << first << QPoint(1279, 799) << menu << QPoint(1159, 729);
    // Neither side has room: kept on the output.
    QTest::newRow("near the top of a short output")
        << QRect(0, 0, 1280, 100) << QPoint(10, 50) << menu << QPoint(10, 30);
    QTest::newRow("larger than the output: at its top left")
        << first << QPoint(50, 50) << QSize(2000, 900) << QPoint(0, 0);
    QTest::newRow("on the second output") << second << QPoint(2290, 5) << menu << QPoint(2170, 5);
    QTest::newRow("the second output's left edge stays its own")
        << second << QPoint(1290, 760) << QSize(30, 70) << QPoint(1290, 690);
}

void TestLayerShellCover::popUpPlacement()
{
    QFETCH(QRect, output);
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(kanetoki::popUpPlacement(output, at, size), expected);
}

QTEST_GUILESS_MAIN(TestLayerShellCover)
#include "tst_layershellcover.moc"
