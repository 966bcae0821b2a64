// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The message screen on a desktop of two monitors (the offscreen platform given two screens), and
// monitors plugged in and out (the offscreen platform configured anew while the test runs).
#include "AlarmTable.h"
#include "Form1.h"
#include "MessageLabel.h"
#include "TestSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#ifdef KANETOKI_HAVE_QPA
#include <qpa/qplatformnativeinterface.h>
#endif

using namespace kanetoki;

namespace {

const QDate today(2026, 12, 22);

QJsonObject screenConfig(const QString& name, int x, int width, int height)
{
    return {{"name", name}, {"x", x}, {"y", 0}, {"width", width}, {"height", height}, {"logicalDpi", 96}};
}

// The desktop the tests start from: two monitors side by side, of different sizes.
const QJsonArray twoMonitors {screenConfig(QStringLiteral("left"), 0, 1280, 800),
                              screenConfig(QStringLiteral("right"), 1280, 1024, 768)};

// Plugs monitors in and out: the offscreen platform takes a new list of screens, told apart by name,
// and tells the application of each one added, removed or changed, as a window system does.
bool setMonitors(const QJsonArray& screens)
{
#ifdef KANETOKI_HAVE_QPA
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto set = native ? reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"))
                      : nullptr;
    if (!set)
        return false;
    set(QJsonObject {{"screens", screens}}, native);
    QCoreApplication::processEvents();
    return true;
#else
    Q_UNUSED(screens);
    return false;
#endif
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

// The snooze button and hint line of a screen, both shown within it at its foot, centred.
void verifySnoozeControls(QWidget* screen)
{
    auto* button = screen->findChild<QPushButton*>(QStringLiteral("Snooze"));
    auto* hint = screen->findChild<QLabel*>(QStringLiteral("SnoozeHint"));
    QVERIFY(button && hint);
    QVERIFY(button->isVisible() && hint->isVisible());
    QVERIFY(screen->rect().contains(button->geometry()) && screen->rect().contains(hint->geometry()));
    QVERIFY(qAbs(button->geometry().center().x() - screen->rect().center().x()) <= 1);
    QVERIFY(button->geometry().bottom() < hint->geometry().top());
    QVERIFY(hint->geometry().bottom() > screen->height() * 3 / 4);
    const auto labels = screen->findChildren<MessageLabel*>();
    QVERIFY(!labels.isEmpty());
    QVERIFY(button->geometry().top() > labels.first()->geometry().bottom());
}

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
    void snoozeFromAnyMonitor();
    void monitorsPluggedWhileShowing_data();
    void monitorsPluggedWhileShowing();
    void monitorsPluggedBetweenAlarms();

    void cleanup();
};

void TestMonitors::everyMonitorCoveredOneDismissalHidesAll_data()
{
    QTest::addColumn<QString>("dismissal");
    QTest::addColumn<bool>("snoozed");
    QTest::newRow("key on the main screen") << QStringLiteral("key main") << false;
    QTest::newRow("click on the other monitor") << QStringLiteral("click other") << false;
    QTest::newRow("key on the other monitor") << QStringLiteral("key other") << false;
    QTest::newRow("S on the other monitor") << QStringLiteral("S other") << true;
    QTest::newRow("the snooze button on the other monitor") << QStringLiteral("button other") << true;
    QTest::newRow("the next minute") << QStringLiteral("minute") << false;
}

void TestMonitors::everyMonitorCoveredOneDismissalHidesAll()
{
    QFETCH(QString, dismissal);
    QFETCH(bool, snoozed);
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
    else if (dismissal == u"button other") {
        auto* button = other->findChild<QPushButton*>(QStringLiteral("Snooze"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else
        form.tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!form.isVisible());
    QVERIFY(form.otherScreens().isEmpty());
    QTRY_VERIFY(!other); // gone, not only hidden

    form.tickAt(QStringLiteral("07:35:00"), today);
    QCOMPARE(form.isVisible(), snoozed);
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

// Back to the two monitors, the left one primary again: Qt makes the first monitor plugged into a
// desktop without any its primary one.
void TestMonitors::cleanup()
{
    if (screenNamed(QStringLiteral("left")) == QGuiApplication::primaryScreen()) {
        setMonitors(twoMonitors);
        return;
    }
    setMonitors({screenConfig(QStringLiteral("interim"), 0, 640, 480)});
    setMonitors(twoMonitors);
}

// The snooze button and its hint are on every monitor's screen, not only the main one's, each
// with the snooze time the settings give.
void TestMonitors::snoozeFromAnyMonitor()
{
    Fixture f(true);
    ScheduleSettings settings;
    settings.snoozeMinutes = 7;
    f.form->setScheduleSettings(settings);
    f.form->tickAt(QStringLiteral("07:30:00"), today);
    QCOMPARE(f.form->otherScreens().size(), 1);
    for (QWidget* screen : QList<QWidget*> {f.form.get(), f.form->otherScreens().first()}) {
        verifySnoozeControls(screen);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("SnoozeHint"))->text().contains(QStringLiteral("7 分")));
    }
}

// Monitors plugged in or out, or changed, while the message shows: every monitor there is now is
// covered, each once, the main screen on the primary one, and nothing is left on a monitor gone.
void TestMonitors::monitorsPluggedWhileShowing_data()
{
    QTest::addColumn<QJsonArray>("monitors");
    QTest::newRow("a third monitor plugged in")
        << QJsonArray {twoMonitors[0], twoMonitors[1], screenConfig(QStringLiteral("third"), 2304, 800, 600)};
    QTest::newRow("the other monitor unplugged") << QJsonArray {twoMonitors[0]};
    QTest::newRow("the primary monitor unplugged") << QJsonArray {twoMonitors[1]};
    QTest::newRow("the other monitor's size changed")
        << QJsonArray {twoMonitors[0], screenConfig(QStringLiteral("right"), 1280, 1920, 1080)};
    QTest::newRow("one unplugged and another plugged in")
        << QJsonArray {twoMonitors[0], screenConfig(QStringLiteral("projector"), 1280, 640, 480)};
}

void TestMonitors::monitorsPluggedWhileShowing()
{
    QFETCH(QJsonArray, monitors);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("left"));
    Fixture f(true);
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QCOMPARE(form.otherScreens().size(), 1);
    QPointer<QWidget> before = form.otherScreens().first();
    if (!setMonitors(monitors))
        QSKIP("the offscreen platform cannot be given other monitors here (Qt's private headers, package "
              "qt6-base-private-dev, are needed to build this test)");
    QCOMPARE(QGuiApplication::screens().size(), monitors.size());

    QScreen* primary = QGuiApplication::primaryScreen();
    QTRY_COMPARE(form.geometry(), primary->geometry());
    QVERIFY(form.isVisible());
    QTRY_COMPARE(form.otherScreens().size(), monitors.size() - 1);
    QTRY_VERIFY(!before || !before->isVisible());
    QList<QRect> covered;
    for (QWidget* other : form.otherScreens()) {
        QVERIFY(other->isVisible());
        covered << other->geometry();
        QCOMPARE(other->findChildren<MessageLabel*>().value(0)->text(), QStringLiteral("起きろ"));
        verifySnoozeControls(other);
        if (QTest::currentTestFailed())
            return;
    }
    QList<QRect> expected;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != primary)
            expected << s->geometry();
    }
    std::sort(covered.begin(), covered.end(), [](QRect a, QRect b) { return a.x() < b.x(); });
    std::sort(expected.begin(), expected.end(), [](QRect a, QRect b) { return a.x() < b.x(); });
    QCOMPARE(covered, expected);
    verifySnoozeControls(&form);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.speech.spoken.size(), 1); // not spoken again for a monitor

    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QVERIFY(form.otherScreens().isEmpty());
}

// The monitors an alarm covers are those there are at its minute.
void TestMonitors::monitorsPluggedBetweenAlarms()
{
    Fixture f(true);
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QCOMPARE(form.otherScreens().size(), 1);
    form.tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!form.isVisible());

    if (!setMonitors({screenConfig(QStringLiteral("right"), 0, 1024, 768)}))
        QSKIP("the offscreen platform cannot be given other monitors here (Qt's private headers, package "
              "qt6-base-private-dev, are needed to build this test)");
    form.tickAt(QStringLiteral("07:30:00"), today.addDays(1));
    QVERIFY(form.isVisible());
    QCOMPARE(form.geometry(), screenNamed(QStringLiteral("right"))->geometry());
    QVERIFY(form.otherScreens().isEmpty());
    form.tickAt(QStringLiteral("07:31:00"), today.addDays(1));

    QVERIFY(setMonitors({twoMonitors[0], twoMonitors[1], screenConfig(QStringLiteral("third"), 2304, 800, 600)}));
    form.tickAt(QStringLiteral("07:30:00"), today.addDays(2));
    QVERIFY(form.isVisible());
    QCOMPARE(form.geometry(), QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(form.otherScreens().size(), 2);
    QCOMPARE(f.speech.spoken.size(), 3);
}

int main(int argc, char** argv)
{
    QTemporaryFile config;
    if (!config.open())
        return 1;
    config.write(QJsonDocument(QJsonObject {{"screens", twoMonitors}}).toJson());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
