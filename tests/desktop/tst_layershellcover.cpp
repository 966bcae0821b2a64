// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which Wayland output covers which of Qt's screens: the compositor's outputs against the screens
// Qt on Wayland or on XWayland reports.
#include "LayerShellCover.h"

#include <QTest>

using namespace kanetoki;

class TestLayerShellCover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputForScreen_data();
    void outputForScreen();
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

QTEST_GUILESS_MAIN(TestLayerShellCover)
#include "tst_layershellcover.moc"
