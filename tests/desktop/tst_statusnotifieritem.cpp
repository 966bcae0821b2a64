// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the tray icon tells a StatusNotifierItem host, without a bus: the menu as com.canonical.dbusmenu
// lays it out and its clicks, and the icon's pixmaps in the byte order the host reads.
#include "StatusNotifierItem.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

using namespace kanetoki;

// Builds a small QMenu, hands it to sni::MenuExporter and checks what a host would get from it:
// the tree of ids and properties, the effect of events sent back by id, and the signal and
// revision that follow a change. The ids tie these together, since a click names an entry by the
// number that the layout gave it. The icon test stands apart and needs no menu. Every test builds
// its own objects, so no state passes from one to the next.
class TestStatusNotifierItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuLayout();
    void clicks_data();
    void clicks();
    void changedMenuIsAnnounced();
    void iconBytesInNetworkOrder();
};

namespace {

// The entries get the ids 1 to 7 in the order they are added, separators and the hidden entry
// included. The tests below spell these numbers out, so an entry put in the middle shifts the ones
// after it. The menu owns the actions; the pointers are good for as long as it lives.
struct TrayMenu
{
    TrayMenu()
    {
        preference = menu.addAction(QStringLiteral("Preference"));
        menu.addSeparator();
        about = menu.addAction(QStringLiteral("&About && more"));
        off = menu.addAction(QStringLiteral("Off"));
        off->setEnabled(false);
        hidden = menu.addAction(QStringLiteral("Hidden"));
        hidden->setVisible(false);
        menu.addSeparator();
        end = menu.addAction(QStringLiteral("End_now"));
    }
    QMenu menu;
    QAction* preference;
    QAction* about;
    QAction* off;
    QAction* hidden;
    QAction* end;
};

} // namespace

void TestStatusNotifierItem::menuLayout()
{
    TrayMenu m;
    // Declared after the menu it points to, so it is destroyed first.
    sni::MenuExporter exporter(&m.menu);
    // Id 0 is the root, depth -1 asks for the whole tree, and an empty list of names asks for all
    // properties.
    const sni::MenuLayout root = exporter.layout(0, -1, {});
    QCOMPARE(root.id, 0);
    QCOMPARE(root.properties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    QStringList shown;
    for (const sni::MenuLayout& item : root.children) {
        QVERIFY(item.children.isEmpty());
        const QVariantMap& p = item.properties;
        QString text = p.value(QStringLiteral("type")).toString() == QLatin1String("separator")
            ? QStringLiteral("-")
            : p.value(QStringLiteral("label")).toString();
        // The mere presence of the key marks the entry, not its value. The exporter has to leave
        // out enabled and visible where they hold their default of true, or every entry would read
        // as disabled and hidden here.
        if (p.contains(QStringLiteral("enabled")))
            text += QStringLiteral(" (disabled)");
        if (p.contains(QStringLiteral("visible")))
            text += QStringLiteral(" (hidden)");
        shown << QStringLiteral("%1:%2").arg(item.id).arg(text);
    }
    // Qt's access-key mark & becomes the host's _, a literal _ is doubled and && is one &.
    QCOMPARE(shown,
             (QStringList {"1:Preference", "2:-", "3:_About & more", "4:Off (disabled)", "5:Hidden (hidden)", "6:-",
                           "7:End__now"}));

    // Depth 0: the root alone; a property list: those properties only.
    QVERIFY(exporter.layout(0, 0, {}).children.isEmpty());
    const sni::MenuLayout labels = exporter.layout(0, 1, {QStringLiteral("label")});
    QCOMPARE(labels.children.size(), 7);
    // Child 1 is the first separator. It has no label, so a request for labels leaves its
    // properties empty, yet it keeps its place among the seven.
    QCOMPARE(labels.children.at(1).properties, QVariantMap());
    QCOMPARE(labels.children.at(0).properties.keys(), QStringList {QStringLiteral("label")});
}

void TestStatusNotifierItem::clicks_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("triggered");

    QTest::newRow("Preference clicked") << 1 << "clicked" << true << "Preference";
    QTest::newRow("End clicked") << 7 << "clicked" << true << "End_now";
    // The result says whether the id is known, not whether something was triggered: a hover, a
    // separator and a disabled entry all give true and set nothing off.
    QTest::newRow("hovered only") << 1 << "hovered" << true << "";
    QTest::newRow("a separator") << 2 << "clicked" << true << "";
    QTest::newRow("a disabled item") << 4 << "clicked" << true << "";
    QTest::newRow("no such item") << 42 << "clicked" << false << "";
    // The root can be laid out, but it is no entry, so an event for it is refused like the unknown
    // id 42.
    QTest::newRow("the root") << 0 << "clicked" << false << "";
}

void TestStatusNotifierItem::clicks()
{
    QFETCH(int, id);
    QFETCH(QString, event);
    QFETCH(bool, known);
    QFETCH(QString, triggered);
    TrayMenu m;
    sni::MenuExporter exporter(&m.menu);
    QStringList seen;
    // Records the action's own text, so entry 7 reads "End_now" here and not "End__now" as in the
    // layout.
    connect(&m.menu, &QMenu::triggered, this, [&seen](QAction* a) { seen << a->text(); });
    QCOMPARE(exporter.event(id, event), known);
    // Not during the host's call: the action may open a modal box or end the program.
    QVERIFY(seen.isEmpty());
    // Lets the event loop run, so that the postponed trigger arrives. The fixed wait also gives a
    // wrong trigger time to show up in the rows that expect none.
    QTest::qWait(20);
    QCOMPARE(seen, triggered.isEmpty() ? QStringList {} : QStringList {triggered});
}

void TestStatusNotifierItem::changedMenuIsAnnounced()
{
    TrayMenu m;
    sni::MenuExporter exporter(&m.menu);
    QSignalSpy spy(&exporter, &sni::MenuExporter::layoutUpdated);
    const uint before = exporter.revision();
    m.about->setEnabled(false);
    m.menu.addAction(QStringLiteral("New"));
    // Two changes were made, but one change may be announced more than once, so the count is a
    // lower bound. No event loop runs in between: the signals have to come during the changes
    // themselves.
    QVERIFY(spy.count() >= 2);
    QVERIFY(exporter.revision() > before);
    QCOMPARE(spy.last().at(0).toUInt(), exporter.revision());
    QCOMPARE(exporter.layout(0, -1, {}).children.size(), 8);
}

void TestStatusNotifierItem::iconBytesInNetworkOrder()
{
    // Opaque red shows a wrong byte order: the same pixel stored as a little-endian 32-bit number
    // would begin 00 00 ff ff instead of ff ff 00 00.
    QPixmap red(64, 64);
    red.fill(QColor(255, 0, 0, 255));
    const sni::PixmapList list = sni::pixmaps(QIcon(red));
    QList<int> sizes;
    for (const sni::Pixmap& p : list) {
        sizes << p.width;
        QCOMPARE(p.height, p.width);
        // Four bytes a pixel with no padding between rows: 16 by 16 gives 1024 bytes, 64 by 64
        // gives 16384.
        QCOMPARE(p.bytes.size(), p.width * p.height * 4);
        // Alpha, red, green, blue: what the host reads, whatever the machine's byte order.
        QCOMPARE(p.bytes.left(4), QByteArray("\xff\xff\x00\x00", 4));
    }
    QCOMPARE(sizes, (QList<int> {16, 22, 24, 32, 48, 64}));
}

// QMenu is a widget and QPixmap needs a GUI application, so the guiless main will not do here.
QTEST_MAIN(TestStatusNotifierItem)
#include "tst_statusnotifieritem.moc"
