// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The message screen, its hide rules and the tray menu, on the offscreen platform.
#include "AlarmTable.h"
#include "Form1.h"
#include "MessageLabel.h"
#include "TestSupport.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace kanetoki;

namespace {

// Drives the message screen through a series of clock strings passed to tickAt, so an alarm comes
// due without waiting for the real clock. A test builds a Fixture, which splits record strings
// into the table, makes the form over that table and a watching speech object, and lets the test
// tick, click or press keys. The form keeps state from one tick to the next, so the order of ticks
// is part of what is tested, and each test builds its own form. Results are read back from the
// form's widgets and from the texts and events the speech object collected. Every tick passes this
// one date, so only the time of day moves.
const QDate today(2026, 12, 22);

// What the screen looked like when each text handed to speech could first be heard: at once, or
// when the sound held for it was released.
struct SpokenAt
{
    // The text as it was handed over; the three fields after it stay false or empty until look()
    // fills them in.
    QString text;
    bool visible;
    // Taken from the form's messageDrawn(), apart from visible, because a window can be shown
    // before its contents have been painted.
    bool drawn;
    QString label;
    bool held; // handed over while the sound was held
};

// Adds a view of the screen to the fake speech. A text handed over while the sound is held cannot
// be heard yet, so its look at the form is put off until releaseSound(); otherwise the look is
// taken inside SpeakText itself. A text whose sound is never released keeps visible and drawn
// false, which makes a test that expects a drawn screen fail.
class WatchingSpeech : public test::FakeSpeech
{
public:
    void SpeakText(const QString& text) override
    {
        FakeSpeech::SpeakText(text);
        // The entry goes in before look() is called, since look() writes into the list by index.
        // The last value keeps whether the sound was held at the moment of handing over, which
        // m_holding itself no longer tells after the release.
        at.append({text, false, false, QString(), m_holding});
        if (!m_holding)
            look(at.size() - 1);
        else
            m_waiting.append(at.size() - 1);
    }
    void holdSound() override { m_holding = true; }
    void releaseSound() override
    {
        // Cleared first, so that a text handed over from now on is looked at straight away. The
        // waiting entries then all see the form as it is at this moment, not as it was when they
        // were handed over.
        m_holding = false;
        for (qsizetype i : std::as_const(m_waiting))
            look(i);
        // Without this a second hold and release would look at the old entries again and overwrite
        // what was seen when they were first heard.
        m_waiting.clear();
    }
    // Set by Fixture after the form is constructed, because the form's constructor needs this
    // object first. It is null until then, which is why look() tests it.
    Form1* form = nullptr;
    QList<SpokenAt> at;

private:
    // Fills in the entry at index i from the form's present state. With no form yet, the entry
    // says not visible, not drawn and no label.
    void look(qsizetype i)
    {
        at[i].visible = form && form->isVisible();
        at[i].drawn = form && form->messageDrawn();
        at[i].label = form ? form->Label1()->text() : QString();
    }
    bool m_holding = false;
    // Indexes into at, not pointers or references, because appending to a QList can move its
    // elements.
    QList<qsizetype> m_waiting;
};

// Ties table, speech and form together for one test. The form is declared last and so destroyed
// first, while the table and the speech object it was built with still exist.
struct Fixture
{
    // A record is "HH:MM", five spaces and the message. The setting is the hour signal's: with
    // "ON" the form also speaks the hour, such as 8時です at 08:00, and the default "OFF" keeps it
    // out of tests about alarms alone.
    explicit Fixture(const QStringList& records, const QString& setting = QStringLiteral("OFF"))
    {
        table.DataSplit(records);
        form = std::make_unique<Form1>(table, setting, speech);
        speech.form = form.get();
    }
    AlarmTable table;
    WatchingSpeech speech;
    std::unique_ptr<Form1> form;
};

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The point is in window coordinates, near the top left corner. A message long enough to reach
// that corner would take the click itself, so the tests that use it show short messages.
QPoint blackArea(const Form1& form)
{
    // Well away from the centred message.
    Q_UNUSED(form);
    return QPoint(5, 5);
}

// Renders the widget into an image and stops at the first pixel with a grey value above 128, so
// black background alone gives false and so does an empty image. It shows that something light was
// painted, not that the right characters were.
bool hasWhitePixels(QWidget* w)
{
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                return true;
    return false;
}

} // namespace

// QTest runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data is not a test: it runs before the slot of the same name without the ending, which is then
// called once for each row it added.
class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coversTheScreenAndIsDrawnBeforeSpeaking();
    void twoAlarmsOfOneMinuteKeepTheLast();
    void nextMinuteTakesTheScreenOver();
    void messageLayout_data();
    void messageLayout();
    void messageFitsTheSizeTheWindowGets_data();
    void messageFitsTheSizeTheWindowGets();
    void drawnAsTyped_data();
    void drawnAsTyped();
    void hideRules_data();
    void hideRules();
    void dismissedStaysHiddenForItsMinute();
    void speechEndsWithItsScreen_data();
    void speechEndsWithItsScreen();
    void closedByTheWindowManagerOnlyHides();
    void trayIconAndMenu();
    void preferenceOnlyAsks();
    void aboutBox();
    void loadAndEnd();
    void snoozeOrDismiss_data();
    void snoozeOrDismiss();
    void hintLineSaysHowToSnooze_data();
    void hintLineSaysHowToSnooze();
    void snoozeIsSeenOnTheScreenAndInTheTray();
    void lateAlarmShowsItsTime();
    void speechRenderedAhead_data();
    void speechRenderedAhead();
    void aMillionAlarmsRenderOnlyTheNext();
};

void TestForm1::coversTheScreenAndIsDrawnBeforeSpeaking()
{
    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    QVERIFY(!form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Kotodoke"));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::Tool)); // no task-bar entry

    // One second early, to show that the alarm comes up at its minute and not before.
    form.tickAt(QStringLiteral("07:29:59"), today);
    QVERIFY(!form.isVisible());
    QVERIFY(f.speech.spoken.isEmpty());

    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    QCOMPARE(form.geometry(), screenRect());
    QVERIFY(form.isFullScreen());
    QCOMPARE(form.Label1()->text(), QStringLiteral("起きろ"));
    QCOMPARE(f.speech.spoken, QStringList {QStringLiteral("起きろ")});
    QVERIFY2(f.speech.at[0].visible && f.speech.at[0].drawn, "the screen is drawn before the message is heard");
    // Handed over before the screen was up, so its sound output opens meanwhile.
    QVERIFY(f.speech.at[0].held);
    QCOMPARE(f.speech.at[0].label, QStringLiteral("起きろ"));
    // The corner pixel is checked because the message is centred: black there means the background
    // covers the window out to its edges.
    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::black));

    // The last second of the alarm's minute still shows the screen, and the first second of the
    // next minute takes it down. The message is spoken once over all of these ticks.
    form.tickAt(QStringLiteral("07:30:59"), today);
    QVERIFY(form.isVisible());
    form.tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!form.isVisible());
    QCOMPARE(f.speech.spoken.size(), 1);
}

void TestForm1::twoAlarmsOfOneMinuteKeepTheLast()
{
    Fixture f({QStringLiteral("12:00     一番目"), QStringLiteral("12:00     二番目")}, QStringLiteral("ON"));
    f.form->tickAt(QStringLiteral("12:00:00"), today);
    // Both messages are handed over in file order within one tick, and the hour signal comes after
    // them because the setting is "ON" and the minute is on the hour.
    QCOMPARE(f.speech.spoken, (QStringList {"一番目", "二番目", "12時です"}));
    // The label had the first text when the first message could be heard. This fails if the second
    // message is put on the screen before the first one's sound is released, although the label
    // ends up the same either way.
    QCOMPARE(f.speech.at[0].label, QStringLiteral("一番目"));
    QCOMPARE(f.speech.at[1].label, QStringLiteral("二番目"));
    QVERIFY(f.speech.at[0].drawn && f.speech.at[1].drawn);
    QCOMPARE(f.form->Label1()->text(), QStringLiteral("二番目"));
}

// The alarm of the next minute replaces the message on the screen that is up: the window is not
// unmapped and mapped again (a window manager still handling the unmapping may drop the new map).
void TestForm1::nextMinuteTakesTheScreenOver()
{
    Fixture f({QStringLiteral("07:59     一つ目"), QStringLiteral("08:00     二つ目")});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:59:00"), today);
    QVERIFY(form.isVisible());
    int hides = 0;
    // Counts the hide events of the object it is installed on. Checking isVisible() after the tick
    // would miss a hide followed by a show within the same tick, as the window would be visible
    // again by then.
    struct HideCounter : QObject
    {
        int* count;
        explicit HideCounter(int* c)
            : count(c)
        { }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                ++*count;
            // False passes the event on, so the form handles it as it would without the filter.
            return false;
        }
    } counter(&hides);
    form.installEventFilter(&counter);
    form.tickAt(QStringLiteral("08:00:00"), today);
    QVERIFY(form.isVisible());
    QCOMPARE(hides, 0);
    QCOMPARE(form.Label1()->text(), QStringLiteral("二つ目"));
    QCOMPARE(f.speech.spoken, (QStringList {"一つ目", "二つ目"}));
    QVERIFY(f.speech.at[1].drawn);
    // With nothing in the minute after, the screen goes as before.
    form.tickAt(QStringLiteral("08:01:00"), today);
    QVERIFY(!form.isVisible());
    form.removeEventFilter(&counter);
}

void TestForm1::messageLayout_data()
{
    // oneLine says whether the message stays on a single line, and fullSize whether it keeps the
    // 36 point font. The rows go from a message that needs neither wrapping nor shrinking to one
    // that needs both.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<bool>("fullSize");

    QTest::newRow("short") << QStringLiteral("起きろ") << true << true;
    QTest::newRow("empty") << QString() << true << true;
    QTest::newRow("wider than the screen, Japanese")
        << QStringLiteral("あっ！、１２時やで、ごはんにしようかー").repeated(3) << false << true;
    // A word of 120 letters has no space to wrap at, so it must be broken inside the word to stay
    // on the screen at full size.
    QTest::newRow("wider than the screen, one long word") << QStringLiteral("x").repeated(120) << false << true;
    QTest::newRow("wider than the screen, words")
        << QStringLiteral("time to get up and go to work now ").repeated(4).trimmed() << false << true;
    // 4 characters 400 times are 1600, too many for the screen at 36 points even when wrapped, so
    // here the font has to shrink as well.
    QTest::newRow("taller than the screen when wrapped") << QStringLiteral("長い伝言").repeated(400) << false << false;
}

void TestForm1::messageLayout()
{
    QFETCH(QString, message);
    QFETCH(bool, oneLine);
    QFETCH(bool, fullSize);

    Fixture f({QStringLiteral("07:30     ") + message});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    const MessageLabel* label = form.Label1();
    // An empty message shows the alarm's time.
    QCOMPARE(label->text(), message.isEmpty() ? QStringLiteral("07:30") : message);

    const QRect screen = screenRect();
    const QRect box = label->geometry();
    QVERIFY2(screen.contains(box) || box.isEmpty(), "all of the message is on the screen");
    // One pixel is allowed because QRect::center() works in whole pixels and rounds, so two boxes
    // with the same true middle can differ by one.
    QVERIFY(qAbs(box.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(box.center().y() - screen.center().y()) <= 1);
    QCOMPARE(label->lineCount() == 1, oneLine);
    QCOMPARE(label->usedFont().pointSizeF() == 36.0, fullSize);
    // Shrinking has a lower limit: the message may be smaller than 36 points but not below
    // minimumPointSize.
    if (!fullSize)
        QVERIFY(label->usedFont().pointSizeF() >= MessageLabel::minimumPointSize);
}

void TestForm1::messageFitsTheSizeTheWindowGets_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QSize>("windowSize"); // as a fraction of the screen, in percent

    const QString sentence = QStringLiteral("今日は朝から会議があるので、七時半には家を出てください。傘を忘れずに。");
    // A desktop of two monitors that Qt sees as one screen: the window manager puts the full-screen
    // window on one monitor, half as wide as the screen.
    QTest::newRow("one of two monitors side by side") << sentence << QSize(50, 100);
    QTest::newRow("one of two monitors, one long word") << QStringLiteral("x").repeated(80) << QSize(50, 100);
    QTest::newRow("one of two monitors stacked") << sentence.repeated(8) << QSize(100, 40);
}

// Whatever size the window manager gives the message screen, all of the message is inside it,
// centred.
void TestForm1::messageFitsTheSizeTheWindowGets()
{
    QFETCH(QString, message);
    QFETCH(QSize, windowSize);

    Fixture f({QStringLiteral("07:30     ") + message});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());

    const QRect screen = screenRect();
    // Multiplied before dividing, since this is integer arithmetic: for a screen 800 wide, 800 *
    // 50 / 100 is 400, while 50 / 100 taken first would be 0.
    const QSize given(screen.width() * windowSize.width() / 100, screen.height() * windowSize.height() / 100);
    // The message was laid out for the whole screen by the tick above, so this checks that a later
    // change of size lays it out again.
    form.resize(given);
    // Waits with the event loop running, because the new size may reach the window only after
    // events are handled. The label's geometry is read after that.
    QTRY_COMPARE(form.size(), given);

    const QRect box = form.Label1()->geometry();
    QVERIFY2(form.rect().contains(box),
             qPrintable(QStringLiteral("message %1x%2+%3+%4 in a window of %5x%6")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(box.x())
                            .arg(box.y())
                            .arg(given.width())
                            .arg(given.height())));
    QVERIFY(qAbs(box.center().x() - form.rect().center().x()) <= 1);
    QVERIFY(qAbs(box.center().y() - form.rect().center().y()) <= 1);
    QCOMPARE(form.Label1()->text(), message);
}

void TestForm1::drawnAsTyped_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("lone ampersand") << QStringLiteral("&");
    QTest::newRow("ampersand before a letter") << QStringLiteral("A&B");
    QTest::newRow("two ampersands") << QStringLiteral("ご飯&&味噌汁");
    QTest::newRow("markup") << QStringLiteral("<b>太字</b>");
    QTest::newRow("entity") << QStringLiteral("&amp;");
}

// Every character takes its place: nothing is taken as an access key or as markup.
void TestForm1::drawnAsTyped()
{
    QFETCH(QString, message);
    Fixture f({QStringLiteral("07:30     ") + message});
    f.form->tickAt(QStringLiteral("07:30:00"), today);
    MessageLabel* label = f.form->Label1();
    QCOMPARE(label->text(), message);
    const QFontMetricsF metrics(label->usedFont(), label);
    // A character lost to an access key or to markup would leave the label narrower than the plain
    // text: "A&B" would lose the width of its ampersand, and "<b>太字</b>" that of both tags. Two
    // pixels are left for rounding, as the label's width is whole and the text's advance is not.
    QVERIFY2(qAbs(label->width() - metrics.horizontalAdvance(message)) <= 2,
             qPrintable(
                 QStringLiteral("label %1 wide, text %2").arg(label->width()).arg(metrics.horizontalAdvance(message))));
    QVERIFY(hasWhitePixels(label));
    QCOMPARE(f.speech.spoken, QStringList {message});
}

// Each of the seven actions is tried 0, 1 and 2 ticks after the tick that showed the alarm, which
// makes 21 rows. Clicks and keys on the black area hide at once, and anything on the message hides
// nothing.
void TestForm1::hideRules_data()
{
    QTest::addColumn<int>("ticksAfterShowing");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("hidden");

    for (int ticks : {0, 1, 2}) {
        QTest::addRow("click on the black area, ticks %d", ticks) << ticks << QStringLiteral("click") << true;
        QTest::addRow("right button on the black area, ticks %d", ticks) << ticks << QStringLiteral("right") << true;
        QTest::addRow("key, ticks %d", ticks) << ticks << QStringLiteral("key") << true;
        QTest::addRow("click on the message, ticks %d", ticks) << ticks << QStringLiteral("click label") << false;
        QTest::addRow("pointer over the message, ticks %d", ticks) << ticks << QStringLiteral("move label") << false;
        // Pointer movement and tray notifications hide only from the second tick on, so a movement
        // just as the screen comes up does not dismiss an alarm before it is read.
        QTest::addRow("pointer over the black area, ticks %d", ticks)
            << ticks << QStringLiteral("move") << (ticks >= 2);
        QTest::addRow("tray notification, ticks %d", ticks) << ticks << QStringLiteral("tray") << (ticks >= 2);
    }
}

void TestForm1::hideRules()
{
    QFETCH(int, ticksAfterShowing);
    QFETCH(QString, action);
    QFETCH(bool, hidden);

    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    // The tick that shows the alarm does not count, so after i more ticks ShowTicks() is i. The
    // seconds are built with a single digit, which holds for up to 9 ticks.
    for (int i = 1; i <= ticksAfterShowing; ++i)
        form.tickAt(QStringLiteral("07:30:0%1").arg(i), today);
    QVERIFY(form.isVisible());
    QCOMPARE(form.alarmTick().ShowTicks(), qint16(ticksAfterShowing));

    // Mouse events go through the window, as the window system delivers them: to the widget under
    // the pointer.
    QWindow* window = form.windowHandle();
    // Label1's geometry is relative to its parent, so it serves as a window position as long as
    // the label is a direct child of the form.
    const QPoint onLabel = form.Label1()->geometry().center();
    if (action == u"click")
        QTest::mouseClick(window, Qt::LeftButton, {}, blackArea(form));
    else if (action == u"right")
        QTest::mousePress(window, Qt::RightButton, {}, blackArea(form));
    else if (action == u"key")
        QTest::keyClick(&form, Qt::Key_Space);
    else if (action == u"click label")
        QTest::mouseClick(window, Qt::LeftButton, {}, onLabel);
    else if (action == u"move label")
        QTest::mouseMove(window, onLabel);
    else if (action == u"move")
        QTest::mouseMove(window, blackArea(form));
    else if (action == u"tray")
        form.trayNotification(QSystemTrayIcon::Trigger);

    QCOMPARE(!form.isVisible(), hidden);
    QVERIFY(form.alarmTick().Showing()); // a dismissal leaves the alarm in force
    // Dismissing by pointer or tray also sets the tick count back to 0, while Showing() stays true
    // until the minute ends.
    if (hidden && (action == u"move" || action == u"tray"))
        QCOMPARE(form.alarmTick().ShowTicks(), qint16(0));
}

void TestForm1::dismissedStaysHiddenForItsMinute()
{
    Fixture f({QStringLiteral("07:30     起きろ"), QStringLiteral("07:32     歯を磨く")});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!form.isVisible());
    // Goes through every remaining second, 07:30:01 to 07:30:59, because the alarm is still in
    // force and any of these ticks could bring the screen back.
    for (int s = 1; s < 60; ++s) {
        form.tickAt(QStringLiteral("07:30:%1").arg(s, 2, 10, QLatin1Char('0')), today);
        QVERIFY(!form.isVisible());
    }
    form.tickAt(QStringLiteral("07:31:00"), today);
    QVERIFY(!form.isVisible());
    QCOMPARE(f.speech.spoken, QStringList {QStringLiteral("起きろ")});

    // The next alarm comes up over the whole screen again.
    form.tickAt(QStringLiteral("07:32:00"), today);
    QVERIFY(form.isVisible());
    QCOMPARE(form.geometry(), screenRect());
    QCOMPARE(form.Label1()->text(), QStringLiteral("歯を磨く"));
    QVERIFY(f.speech.at.last().drawn);
}

void TestForm1::speechEndsWithItsScreen_data()
{
    // Each row is a script of steps and the exact list of speech events it must give, so an extra
    // or a missing silence fails as surely as a wrong order. An alarm and the hour signal are
    // silenced separately: starting new speech silences both, dismissing the screen silences only
    // the alarm.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("steps"); // a clock "HH:MM:SS", or "click", "key", "close"
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("the next minute's alarm: the last one's speech is cut first")
        << QStringList {"07:30     長い伝言", "07:31     次"} << "OFF"
        << QStringList {"07:30:00", "07:30:30", "07:31:00"}
        << QStringList {"speak alarm:長い伝言", "silence alarm", "silence hour", "speak alarm:次"};
    // Sixty alarms of one minute take longer than the minute to say: all are heard.
    QTest::newRow("the next minute without anything to say: spoken to the end")
        << QStringList {"07:30     長い伝言"} << "OFF" << QStringList {"07:30:00", "07:31:00", "07:31:01", "07:32:00"}
        << QStringList {"speak alarm:長い伝言"};
    // The empty minute at 07:31 takes the screen down but leaves the speech alone, so the cut
    // comes at 07:34, just before the new message.
    QTest::newRow("an alarm minutes later still cuts what is left")
        << QStringList {"07:30     長い伝言", "07:34     次"} << "OFF"
        << QStringList {"07:30:00", "07:31:00", "07:34:00"}
        << QStringList {"speak alarm:長い伝言", "silence alarm", "silence hour", "speak alarm:次"};
    QTest::newRow("the next hour cuts what is left")
        << QStringList {"07:59     長い伝言"} << "ON" << QStringList {"07:59:00", "08:00:00"}
        << QStringList {"speak alarm:長い伝言", "silence alarm", "silence hour", "speak hour:8時です"};
    QTest::newRow("dismissed by a click")
        << QStringList {"07:30     長い伝言"} << "OFF" << QStringList {"07:30:00", "click", "07:30:01", "07:31:00"}
        << QStringList {"speak alarm:長い伝言", "silence alarm"};
    QTest::newRow("dismissed by a key") << QStringList {"07:30     長い伝言"} << "OFF"
                                        << QStringList {"07:30:00", "07:30:01", "key"}
                                        << QStringList {"speak alarm:長い伝言", "silence alarm"};
    QTest::newRow("closed by the window manager")
        << QStringList {"07:30     長い伝言"} << "OFF" << QStringList {"07:30:00", "close"}
        << QStringList {"speak alarm:長い伝言", "silence alarm"};
    // The click gives "silence alarm" without "silence hour", so 8時です, already handed over, is
    // still heard.
    QTest::newRow("dismissed on the hour: the hour is still spoken after it")
        << QStringList {"08:00     朝"} << "ON" << QStringList {"08:00:00", "click", "08:01:00"}
        << QStringList {"speak alarm:朝", "speak hour:8時です", "silence alarm"};
    QTest::newRow("the hour with no alarm is not cut by the next minute")
        << QStringList {} << "ON" << QStringList {"08:00:00", "08:00:01", "08:01:00"}
        << QStringList {"speak hour:8時です"};
    // The first tick is ten seconds into its minute and still gives the alarm: a minute is taken
    // at its first tick, whatever the second.
    QTest::newRow("an alarm on the hour after another: cut, then the alarm, then the hour")
        << QStringList {"07:59     前", "08:00     後"} << "ON" << QStringList {"07:59:10", "08:00:00"}
        << QStringList {"speak alarm:前", "silence alarm", "silence hour", "speak alarm:後", "speak hour:8時です"};
}

void TestForm1::speechEndsWithItsScreen()
{
    QFETCH(QStringList, records);
    QFETCH(QString, setting);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    Fixture f(records, setting);
    Form1& form = *f.form;
    for (const QString& step : steps) {
        if (step == u"click")
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, blackArea(form));
        else if (step == u"key")
            QTest::keyClick(&form, Qt::Key_Space);
        else if (step == u"close")
            form.close();
        else
            form.tickAt(step, today);
    }
    QCOMPARE(f.speech.events, expected);
}

void TestForm1::closedByTheWindowManagerOnlyHides()
{
    Fixture f({QStringLiteral("07:30     起きろ")});
    // Loading starts the timer and shows the tray icon, which this test needs. The timer is then
    // stopped so that the real time of day cannot tick the form between the given clocks.
    f.form->Form_Load();
    f.form->Timer1().stop(); // the clock is given from here on
    f.form->tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(f.form->isVisible());
    f.form->close();
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.form->trayIcon()->isVisible());
    f.form->tickAt(QStringLiteral("07:31:00"), today);
    f.form->tickAt(QStringLiteral("07:31:01"), today);
    // The table is filled anew while the screen is closed. The alarm at 07:32 coming up shows both
    // that the closed form still works and that it reads the table it was built with, not an
    // earlier copy.
    f.table.DataSplit({QStringLiteral("07:32     次")});
    f.form->tickAt(QStringLiteral("07:32:00"), today);
    QVERIFY(f.form->isVisible());
}

void TestForm1::trayIconAndMenu()
{
    Fixture f({});
    TrayIcon* tray = f.form->trayIcon();
    QCOMPARE(tray->toolTip(), QStringLiteral("Kotodoke"));
    QVERIFY(!tray->icon().isNull());
    // QIcon does not enlarge a pixmap beyond its source, so getting the full 64 by 64 means the
    // icon has an image at least that large or one that scales.
    for (int size : {16, 22, 24, 32, 48, 64})
        QCOMPARE(tray->icon().pixmap(size, size).size(), QSize(size, size));

    QMenu* menu = f.form->mTrayMenu();
    QCOMPARE(tray->contextMenu(), menu);
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QVERIFY(a->isVisible() && a->isEnabled() && !a->isCheckable() && a->shortcut().isEmpty() && !a->menu());
    }
    // The order matters to the other tests as well, which pick commands by index with the
    // separators counted: 0 is Preference, 2 is About and 4 is End.
    QCOMPARE(items, (QStringList {"Preference", "-", "About", "-", "End"}));

    // Clicks on the icon other than the menu's own button open nothing and run no command.
    QSignalSpy preference(f.form.get(), &Form1::preferenceRequested);
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Unknown}) {
        f.form->trayNotification(reason);
        QVERIFY(!menu->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!f.form->isVisible());
    }
    QCOMPARE(preference.count(), 0);
}

void TestForm1::preferenceOnlyAsks()
{
    Fixture f({});
    QSignalSpy spy(f.form.get(), &Form1::preferenceRequested);
    // Triggering the first menu entry emits the signal once and shows nothing, so opening a
    // settings window is left to whoever is connected to the signal.
    f.form->mTrayMenu()->actions().at(0)->trigger();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!f.form->isVisible());
}

void TestForm1::aboutBox()
{
    Fixture f({});
    QString title, firstLine, otherText, version;
    bool hadIcon = false;
    QPoint centre;
    // Queued before the menu command is triggered, because the about box is modal and trigger()
    // does not return until it closes. The lambda runs inside the box's own event loop, copies
    // what it finds into the locals and closes the box, which lets the test go on.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // On failure this returns from the lambda only. The locals then stay empty and the
        // comparisons after trigger() fail too.
        QVERIFY(box);
        centre = box->geometry().center();
        title = box->windowTitle();
        // The labels are found by object name. One that is missing leaves its string empty, which
        // shows up in the comparison below instead of as a null pointer here.
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("aboutFirstLine")))
            firstLine = l->text();
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("aboutOtherText")))
            otherText = l->text();
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("aboutVersion")))
            version = l->text();
        if (auto* l = box->findChild<QLabel*>(QStringLiteral("aboutIcon")))
            hadIcon = !l->pixmap().isNull();
        box->close();
    });
    f.form->mTrayMenu()->actions().at(2)->trigger();
    QCOMPARE(title, QStringLiteral("Kotodoke のバージョン情報"));
    QCOMPARE(firstLine, QStringLiteral("Kotodoke コトドケ"));
    QCOMPARE(otherText, QStringLiteral("Copyright © 2026 the Kanetoki developers"));
    // The version macro has to be a string literal, since it is joined to the text before it at
    // compile time.
    QCOMPARE(version, QStringLiteral("バージョン " KANETOKI_TEST_VERSION));
    QVERIFY(hadIcon);
    // The main window is hidden: the box stands in the middle of the screen, not over the hidden
    // window's corner.
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((centre - middle).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centred at %1,%2, screen at %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(middle.x())
                            .arg(middle.y())));
}

void TestForm1::loadAndEnd()
{
    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    QVERIFY(!form.timerActive());
    form.Form_Load();
    QVERIFY(!form.isVisible());
    QVERIFY(form.timerActive());
    QVERIFY(form.trayIcon()->isVisible());
    // Loading speaks a lone comma and nothing else, and leaves the alarm state untouched: nothing
    // showing, no ticks counted and no hour spoken.
    QCOMPARE(f.speech.spoken, QStringList {QStringLiteral("、")});
    QVERIFY(!form.alarmTick().Showing());
    QCOMPARE(form.alarmTick().ShowTicks(), qint16(0));
    QVERIFY(!form.alarmTick().HourSpoken());

    // End stops the timer and takes the tray icon away, undoing what Form_Load started.
    form.mTrayMenu()->actions().at(4)->trigger(); // End
    QVERIFY(!form.timerActive());
    QVERIFY(!form.trayIcon()->isVisible());
}

void TestForm1::snoozeOrDismiss_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("S key") << QStringLiteral("S") << true;
    QTest::newRow("snooze button") << QStringLiteral("button") << true;
    QTest::newRow("another key") << QStringLiteral("A") << false;
    QTest::newRow("click") << QStringLiteral("click") << false;
}

void TestForm1::snoozeOrDismiss()
{
    QFETCH(QString, action);
    QFETCH(bool, comesBack);
    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    // Only the S key and the snooze button snooze. Another key or a click on the black area
    // dismisses the alarm for good, though the screen vanishes the same way in all four cases.
    if (action == u"S")
        QTest::keyClick(&form, Qt::Key_S);
    else if (action == u"A")
        QTest::keyClick(&form, Qt::Key_A);
    else if (action == u"button")
        QTest::mouseClick(form.snoozeButton(), Qt::LeftButton);
    else
        QTest::mouseClick(&form, Qt::LeftButton, {}, blackArea(form));
    QVERIFY(!form.isVisible());
    // The snooze length is not set here, so the default applies: 07:30 plus 5 minutes is 07:35.
    // The last of these clocks is one second short of it, and the screen must stay hidden until
    // then.
    for (const char* clock : {"07:30:30", "07:31:00", "07:34:59"}) {
        form.tickAt(QString::fromLatin1(clock), today);
        QVERIFY2(!form.isVisible(), clock);
    }
    form.tickAt(QStringLiteral("07:35:00"), today);
    QCOMPARE(form.isVisible(), comesBack);
    // A snoozed alarm is spoken again when it returns, so the count goes from 1 to 2.
    QCOMPARE(f.speech.spoken.size(), comesBack ? 2 : 1);
    if (comesBack)
        QCOMPARE(form.Label1()->text(), QStringLiteral("起きろ"));
}

void TestForm1::hintLineSaysHowToSnooze_data()
{
    QTest::addColumn<QByteArray>("waylandDisplay"); // empty: an X11 desktop
    QTest::addColumn<bool>("coverUncertain");
    QTest::newRow("X11") << QByteArray() << false;
    // A Wayland session whose compositor has no layer shell (here: none answers at all): the screen
    // says it may be covered, as stderr does.
    QTest::newRow("Wayland without a layer shell") << QByteArray("/nonexistent/wayland-0") << true;
}

void TestForm1::hintLineSaysHowToSnooze()
{
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(bool, coverUncertain);
    // Declared before the fixture, so the variable has its value when the form is built and keeps
    // it until the form is gone.
    const test::EnvVar wayland("WAYLAND_DISPLAY",
                               waylandDisplay.isEmpty() ? std::nullopt : std::optional<QByteArray>(waylandDisplay));
    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    ScheduleSettings settings;
    // Not the default length, so the hint can name 9 minutes only by reading the settings it was
    // given.
    settings.snoozeMinutes = 9;
    form.setScheduleSettings(settings);
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    QVERIFY(form.hintLabel()->isVisible());
    QVERIFY(form.hintLabel()->text().contains(QStringLiteral("9 分")));
    QVERIFY(form.hintLabel()->text().startsWith(u'S'));
    QCOMPARE(form.hintLabel()->text().contains(QStringLiteral("ほかのウィンドウがこの画面の上に出ることがあります")),
             coverUncertain);
    // Small, at the bottom, clear of the message and on the screen.
    const QRect hint = form.hintLabel()->geometry();
    const QRect button = form.snoozeButton()->geometry();
    QVERIFY(form.rect().contains(hint) && form.rect().contains(button));
    // From top to bottom the order is message, snooze button, hint, with no overlap between the
    // message and the hint or between the button and the hint.
    QVERIFY(hint.top() > form.Label1()->geometry().bottom());
    QVERIFY(button.bottom() < hint.top());
    QVERIFY(qAbs(hint.center().x() - form.rect().center().x()) <= 1);
    QVERIFY(form.hintLabel()->font().pointSizeF() < MessageLabel::messageFont().pointSizeF());
}

void TestForm1::snoozeIsSeenOnTheScreenAndInTheTray()
{
    Fixture f({QStringLiteral("07:30     起きろ"), QStringLiteral("12:00     ごはん")});
    Form1& form = *f.form;
    ScheduleSettings settings;
    settings.snoozeMinutes = 9;
    form.setScheduleSettings(settings);
    form.tickAt(QStringLiteral("07:00:00"), today);
    // The status names the next alarm by its time and message, before anything has been shown.
    QCOMPARE(form.trayIcon()->statusText(), QStringLiteral("次: 07:30 起きろ"));
    QVERIFY(form.trayIcon()->toolTip().startsWith(QStringLiteral("Kotodoke")));
    form.tickAt(QStringLiteral("07:30:00"), today);
    QVERIFY(form.isVisible());
    QTest::keyClick(&form, Qt::Key_S);
    QVERIFY(!form.isVisible());
    // For a moment a word says the snooze was taken, with its real minutes, taking no input.
    QVERIFY(form.snoozeTakenLabel());
    QVERIFY(form.snoozeTakenLabel()->isVisible());
    QCOMPARE(form.snoozeTakenLabel()->text(), QStringLiteral("9 分後にもう一度"));
    QVERIFY(form.snoozeTakenLabel()->windowFlags() & Qt::WindowTransparentForInput);
    // 07:30 plus the 9 minutes set above gives 07:39. The snoozed alarm has a line of its own and
    // the next one in the table follows it, so a snooze does not hide what else is due.
    QCOMPARE(form.trayIcon()->statusText(), QStringLiteral("スヌーズ中: 07:39 にもう一度\n次: 12:00 ごはん"));
    // Nothing in the test closes the label: it must vanish by itself while the event loop runs,
    // within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!form.snoozeTakenLabel()->isVisible(), 5000);
}

void TestForm1::lateAlarmShowsItsTime()
{
    Fixture f({QStringLiteral("07:30     起きろ")});
    Form1& form = *f.form;
    form.tickAt(QStringLiteral("07:29:59"), today);
    // The clock jumps from 07:29:59 to 07:33:00 with no tick in the alarm's own minute, and the
    // missed alarm is shown at the first tick after the jump.
    form.tickAt(QStringLiteral("07:33:00"), today); // the machine slept over 07:30
    QVERIFY(form.isVisible());
    // The time it was due is added as a second line on the screen only; the spoken text stays the
    // bare message. The later ticks check that it is not given a second time.
    QCOMPARE(form.Label1()->text(), QStringLiteral("起きろ\n07:30 の予定"));
    QCOMPARE(form.Label1()->lineCount(), 2);
    QCOMPARE(f.speech.spoken, QStringList {QStringLiteral("起きろ")});
    form.tickAt(QStringLiteral("07:33:30"), today);
    form.tickAt(QStringLiteral("07:34:00"), today);
    QCOMPARE(f.speech.spoken.size(), 1);
}

// What is due next is named to the speech side to be rendered ahead: the next minute's alarms, then
// its hour signal, again after every minute that gave something and whatever the clock.
void TestForm1::speechRenderedAhead_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QStringList>("prepared");
    // The two records of 08:00 check that all the alarms of the next minute are named, in file
    // order, with the hour signal last when it is on.
    const QStringList day {QStringLiteral("07:30     起きろ"), QStringLiteral("08:00     出発"),
                           QStringLiteral("08:00     鍵を持つ")};
    QTest::newRow("before the first") << day << "OFF"
                                      << "07:29:10" << QStringList {"起きろ"};
    QTest::newRow("at an alarm: the next") << day << "OFF"
                                           << "07:30:00" << QStringList {"出発", "鍵を持つ"};
    QTest::newRow("with the hour signal") << day << "ON"
                                          << "07:30:00" << QStringList {"出発", "鍵を持つ", "8時です"};
    QTest::newRow("the hour signal alone") << QStringList() << "ON"
                                           << "10:15:00" << QStringList {"11時です"};
    // No alarm is left before midnight, so the search goes on into the next day and finds 06:00.
    QTest::newRow("past midnight") << QStringList {QStringLiteral("06:00     朝")} << "OFF"
                                   << "23:59:30" << QStringList {"朝"};
    // The only alarm is the one being shown, so the next one due is the same record a day later.
    QTest::newRow("the same minute tomorrow") << QStringList {QStringLiteral("06:00     朝")} << "OFF"
                                              << "06:00:00" << QStringList {"朝"};
}

void TestForm1::speechRenderedAhead()
{
    QFETCH(QStringList, records);
    QFETCH(QString, setting);
    QFETCH(QString, tick);
    QFETCH(QStringList, prepared);
    Fixture f(records, setting);
    f.form->tickAt(tick, today);
    QVERIFY(!f.speech.prepared.isEmpty());
    // Each entry of prepared is the list of texts from one call, and the last is what now stands
    // to be rendered.
    QCOMPARE(f.speech.prepared.last(), prepared);
    // The ticks of the same minute name nothing again.
    const int calls = int(f.speech.prepared.size());
    // The first six characters keep the hour and minute: "07:29:10" becomes "07:29:59". The number
    // of calls must not grow within the minute.
    f.form->tickAt(tick.left(6) + QStringLiteral("59"), today);
    QCOMPARE(f.speech.prepared.size(), calls);
}

void TestForm1::aMillionAlarmsRenderOnlyTheNext()
{
    QByteArray file;
    // A record takes at most 24 bytes: 5 for the time, 5 spaces, 6 for "alarm " with its space, up
    // to 6 digits and the line end. A million of them fit without the array growing on the way.
    file.reserve(30'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        // 7 and 1440 have no common factor, so any 1440 records in a row cover every minute of the
        // day once, out of time order. Each minute ends up with 694 or 695 alarms.
        const int minute = (i * 7) % 1440;
        file += QStringLiteral("%1:%2     alarm %3\r\n")
                    .arg(minute / 60, 2, 10, QLatin1Char('0'))
                    .arg(minute % 60, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .toLatin1();
    }
    Fixture f({});
    f.table.loadBytes(file);
    QCOMPARE(f.table.DataCount(), 1'000'000);
    // Minute 720 has alarms of its own, so this tick has to handle them as well as name those of
    // minute 721.
    f.form->tickAt(QStringLiteral("12:00:30"), today);
    QVERIFY(!f.speech.prepared.isEmpty());
    const QStringList texts = f.speech.prepared.last();
    // 12:01 is minute 721: the records i with 7 i = 721 (mod 1440), the first of them in file order.
    QCOMPARE(texts.size(), 8);
    for (const QString& t : texts) {
        // Dropping the six characters of "alarm " leaves the record number. Record 103 gives 721,
        // and 1543 gives 10801, which is 7 * 1440 + 721. There are 695 such records and only 8 are
        // named, so the work done ahead is bounded however full a minute is.
        const int i = t.mid(6).toInt();
        QCOMPARE((i * 7) % 1440, 721);
    }
}

// Supplies main() with the application object that the widgets need, then runs the slots of the
// class. The include after it brings in the meta-object code, which is needed here because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
