// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every window fits its text and its screen: a 1280 x 800 monitor on the offscreen platform, at the
// scale and in the locale the test is run with (CTest runs it in C and ja, at scale 1 and 2). Each
// window is also kept as a picture when KANETOKI_SHOTS names a folder.
#include "Form1.h"
#include "Form10.h"
#include "InterfaceFont.h"
#include "MessageLabel.h"
#include "PreferenceForm.h"

#include "AlarmTable.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace kanetoki;
using namespace kanetoki::test;

namespace {

// A fixed date for the forms and ticks, so that no result depends on the day the tests are run.
const QDate day(2027, 3, 1);

// Names a widget in failure messages. Reading a property a widget does not have gives an empty
// string, so the text of a label and the title of a group box can be joined without asking which
// kind it is.
QString where(const QWidget* w)
{
    return w->objectName() + QStringLiteral(" (") + w->metaObject()->className() + QStringLiteral(") \"")
        + w->property("text").toString() + w->property("title").toString() + QStringLiteral("\"");
}

// Every caption, button and box of the window is at least as large as its text asks, and the
// window lies on the screen.
void checkFits(QWidget* window)
{
    // A failed check in this helper returns from the helper alone. The test is marked as failed,
    // but its caller goes on with the next line.
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets hidden within the window have no size worth checking. Line edits are left out
        // because they scroll their text; the one inside a spin box is looked at further down.
        if (!w->isVisibleTo(window) || qobject_cast<QLineEdit*>(w))
            continue;
        QSize need;
        // Labels and buttons must have room for their whole text, so their preferred size is the
        // measure. Boxes may be squeezed as far as their minimum. Widgets of other kinds are
        // passed over.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
            need = w->sizeHint();
        else if (qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
            need = w->minimumSizeHint();
        else
            continue;
        ++checked;
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(QStringLiteral("%1 is %2x%3, its text needs %4x%5")
                                .arg(where(w))
                                .arg(w->width())
                                .arg(w->height())
                                .arg(need.width())
                                .arg(need.height())));
        // A spin box's shown value and suffix fit its edit field.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            const QLineEdit* edit = spin->findChild<QLineEdit*>();
            QVERIFY(edit);
            // The box may meet its minimum size while its inner field cuts the number off, so the
            // field is measured against the text shown, prefix and suffix included.
            QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(spin->text()),
                     qPrintable(where(w) + QStringLiteral(": ") + spin->text()));
        }
    }
    // Guards against a check that passes because the search found next to nothing.
    QVERIFY(checked > 5);
}

// No caption overlaps the box it names.
void checkCaptionAbove(QWidget* caption, QWidget* box)
{
    // Caption and box may have different parents, so both are mapped to the window before they are
    // compared.
    const QRect c(caption->mapTo(caption->window(), QPoint(0, 0)), caption->size());
    const QRect b(box->mapTo(box->window(), QPoint(0, 0)), box->size());
    QVERIFY2(!c.intersects(b), qPrintable(where(caption) + QStringLiteral(" overlaps ") + where(box)));
    // QRect::bottom() is the last row inside the rectangle, so a box that starts directly below
    // its caption still passes.
    QVERIFY(c.bottom() < b.top());
}

// Does nothing unless the variable is set, so an ordinary run writes no files. A picture of the
// same name is replaced.
void keepPicture(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("KANETOKI_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editorFits_data();
    void editorFits();
    void preferenceFitsAndScrolls();
    void messageEndsAboveTheSnoozeControls_data();
    void messageEndsAboveTheSnoozeControls();
};

void TestWindowFit::editorFits_data()
{
    QTest::addColumn<EditorVariant>("variant");
    QTest::newRow("Yoteicho") << EditorVariant::Yoteicho;
    QTest::newRow("Kotodoke") << EditorVariant::Kotodoke;
}

void TestWindowFit::editorFits()
{
    QFETCH(EditorVariant, variant);
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // The alarm file has to be in place before load() is called on the form.
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     起きろ", "12:00     ごはん"})));
    FakeSpeech speech;
    Form10 form(variant, speech, dir.dataDir());
    form.setToday(day);
    QVERIFY(!form.load());
    form.show();
    // Sizes are read after the window is exposed, when its layout has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    checkFits(&form);
    checkCaptionAbove(form.Label1(), form.Combo1());
    checkCaptionAbove(form.Label2(), form.Text1());

    // The frame grows with the window, the list with it.
    const QSize frame = form.Frame1()->size();
    const QSize list = form.List1()->size();
    form.resize(form.size() + QSize(60, 40));
    // The resize may reach the layout through the event loop, so the first comparison is retried
    // until the frame has grown. The list is compared after that, in the settled layout.
    QTRY_COMPARE(form.Frame1()->width(), frame.width() + 60);
    QCOMPARE(form.List1()->width(), list.width() + 60);
    QVERIFY(form.List1()->height() > list.height());
    form.resize(form.minimumSize());
    // The file name does not tell the variants apart, so a picture from both would overwrite
    // itself.
    if (variant == EditorVariant::Yoteicho)
        keepPicture(&form, QStringLiteral("editor"));
}

void TestWindowFit::preferenceFitsAndScrolls()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     起きろ"})));
    FakeSpeech speech;
    AlarmTable table;
    PreferenceForm form(speech, dir.dataDir(), table, QStringLiteral("ON"));
    form.setToday(day);
    QVERIFY(!form.load());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    checkFits(&form);
    keepPicture(&form, QStringLiteral("preference"));

    // Each frame can be brought into view, whatever the screen leaves of the dialog.
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll);
    for (QWidget* frame : QList<QWidget*> {form.Frame1(), form.Frame2(), form.voiceFrame(), form.scheduleFrame()}) {
        // Scrolling aims at the last child found in the frame, with no margin around it.
        scroll->ensureWidgetVisible(frame->findChildren<QWidget*>().last(), 0, 0);
        const QRect inView(frame->mapTo(scroll->viewport(), QPoint(0, 0)), frame->size());
        // Some part of the frame in view is enough, since a frame may be taller than the viewport.
        QVERIFY2(scroll->viewport()->rect().intersects(inView), qPrintable(frame->objectName()));
    }
    scroll->ensureWidgetVisible(form.everyMonitorCheck(), 0, 0);
    const QRect last(form.everyMonitorCheck()->mapTo(scroll->viewport(), QPoint(0, 0)),
                     form.everyMonitorCheck()->size());
    // A single check box does fit the viewport, so here the whole of it has to be visible.
    QVERIFY(scroll->viewport()->rect().contains(last));
    // The second picture is taken when the content needs more height than the dialog has, that is,
    // when there was something to scroll.
    if (form.height() < form.findChild<QWidget*>(QStringLiteral("Content"))->minimumSizeHint().height())
        keepPicture(&form, QStringLiteral("preference-scrolled"));
}

void TestWindowFit::messageEndsAboveTheSnoozeControls_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << QStringLiteral("起きろ");
    QTest::newRow("long sentence")
        << QStringLiteral("今日は燃えるゴミの日です、忘れずに出してから駅へ向かいましょう。").repeated(12);
    // A word without spaces offers no place to wrap between words, so it tests the width as well
    // as the height.
    QTest::newRow("a word of 2000 characters") << QString(2000, u'W');
    QTest::newRow("2000 kana") << QStringLiteral("あ").repeated(2000);
}

void TestWindowFit::messageEndsAboveTheSnoozeControls()
{
    QFETCH(QString, message);
    AlarmTable table;
    table.DataSplit({QStringLiteral("07:30     ") + message});
    FakeSpeech speech;
    Form1 form(table, QStringLiteral("OFF"), speech);
    // The tick falls on the alarm's minute, which brings up the message window without a call of
    // show().
    form.tickAt(QStringLiteral("07:30:00"), day);
    QVERIFY(form.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), form.screen()->geometry());
    const QRect text = form.Label1()->geometry();
    const QRect button = form.snoozeButton()->geometry();
    const QRect hint = form.hintLabel()->geometry();
    // The message may grow no further than the controls: it has to end above both, however long it
    // is. The failure message gives the two edges in pixels.
    QVERIFY2(
        text.bottom() < button.top() && text.bottom() < hint.top(),
        qPrintable(
            QStringLiteral("text ends at %1, the snooze button begins at %2").arg(text.bottom()).arg(button.top())));
    QVERIFY(form.rect().contains(text) && form.rect().contains(button) && form.rect().contains(hint));
    QVERIFY(button.bottom() < hint.top());
    // The hint must show its text in full, not just lie on the screen.
    QVERIFY(hint.width() >= form.hintLabel()->sizeHint().width());
    if (QTest::currentDataTag() == QLatin1String("long sentence"))
        keepPicture(&form, QStringLiteral("message-screen"));
}

// QTEST_MAIN would create the application straight away. The screen has to be described before
// that, because the platform plugin is loaded when the QApplication is constructed.
int main(int argc, char** argv)
{
    // One monitor the size of a common laptop's.
    QTemporaryFile config;
    if (!config.open())
        return 1;
    const QJsonObject screen {{"name", "laptop"}, {"x", 0},   {"y", 0},          {"width", 1280},
                              {"height", 800},    {"dpr", 1}, {"logicalDpi", 96}};
    config.write(QJsonDocument(QJsonObject {{"screens", QJsonArray {screen}}}).toJson());
    // The plugin opens the file by its name, so the text must have left the buffer first. The file
    // is removed when config is destroyed; being declared before app, it outlives it.
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    // As the programs start: the interface in the locale's language, the dialogs' face.
    installTranslations();
    // Translations and font are set before any form is built, since both decide how much room the
    // texts need.
    QApplication::setFont(interfaceFont(QApplication::font()));
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
