// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The message screen on a desktop of two monitors (the offscreen platform given two screens).
#include "AlarmTable.h"
#include "Form1.h"
#include "MessageLabel.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

using namespace kanetoki;

namespace {

const QDate today(2026, 12, 22);

struct Fixture
{
    explicit Fixture(bool everyMonitor)
    {
        table.DataSplit({QStringLiteral("07:30     起きろ")});
        form = std::make_unique<Form1>(table, QStringLiteral("OFF"), speech);
        ScheduleSettings settings;
        settings.everyMonitor = everyMonitor;
        form->setScheduleSettings(settings);
    }
    AlarmTable table;
    test::FakeSpeech speech;
    std::unique_ptr<Form1> form;
};

} // namespace

class TestMonitors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMonitorCoveredOneDismissalHidesAll_data();
    void everyMonitorCoveredOneDismissalHidesAll();
    void primaryOnly();
    void otherClosedByTheWindowManager();
};

void TestMonitors::everyMonitorCoveredOneDismissalHidesAll_data()
{
    QTest::addColumn<QString>("dismissal");
    QTest::newRow("key on the main screen") << QStringLiteral("key main");
    QTest::newRow("click on the other monitor") << QStringLiteral("click other");
    QTest::newRow("key on the other monitor") << QStringLiteral("key other");
    QTest::newRow("S on the other monitor") << QStringLiteral("S other");
    QTest::newRow("the next minute") << QStringLiteral("minute");
}

void TestMonitors::everyMonitorCoveredOneDismissalHidesAll()
{
    QFETCH(QString, dismissal);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    Fixture f(true);
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    QCOMPARE(form.otherScreens().size(), 1);
    QPointer<QWidget> other = form.otherScreens().first();
    QVERIFY(other->isVisible());
    QCOMPARE(other->geometry(), screens[1]->geometry());
    QCOMPARE(form.geometry(), screens[0]->geometry());
    // The message, centred on the other monitor too.
    const auto labels = other->findChildren<MessageLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("起きろ"));
    QVERIFY(qAbs(labels.first()->geometry().center().x() - other->rect().center().x()) <= 1);
    QCOMPARE(f.speech.spoken.size(), 1); // spoken once, not once a monitor

    if (dismissal == u"key main")
        QTest::keyClick(&form, Qt::Key_Escape);
    else if (dismissal == u"click other")
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(3, 3));
    else if (dismissal == u"key other")
        QTest::keyClick(other, Qt::Key_Space);
    else if (dismissal == u"S other")
        QTest::keyClick(other, Qt::Key_S);
    else
        form.tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!form.isVisible());
    QVERIFY(form.otherScreens().isEmpty());
    QTRY_VERIFY(!other); // gone, not only hidden

    form.tickAt(QStringLiteral("07:35:00"), today);
    QCOMPARE(form.isVisible(), dismissal == u"S other");
    if (form.isVisible())
        QCOMPARE(form.otherScreens().size(), 1);
}

void TestMonitors::primaryOnly()
{
    Fixture f(false);
    f.form->tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(f.form->isVisible());
    QVERIFY(f.form->otherScreens().isEmpty());
}

// Alt+F4 on the other monitor's screen closes only that one; the alarm goes on as before.
void TestMonitors::otherClosedByTheWindowManager()
{
    Fixture f(true);
    f.form->tickAt(QStringLiteral("07:30:00"), today);
    QPointer<QWidget> other = f.form->otherScreens().value(0);
    QVERIFY(other);
    other->close();
    QTRY_VERIFY(!other);
    QVERIFY(f.form->isVisible());
    QVERIFY(f.form->otherScreens().isEmpty());
    f.form->tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!f.form->isVisible());
}

int main(int argc, char** argv)
{
    // Two monitors side by side, of different sizes.
    QTemporaryFile config;
    if (!config.open())
        return 1;
    config.write(R"({"screens": [{"name": "left", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96},
                                 {"name": "right", "x": 1280, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
