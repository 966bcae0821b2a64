// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window on the offscreen platform: its layout, the controls' events, the message and
// About boxes, and the save when it closes.
#include "Form10.h"

#include "AlarmFile.h"
#include "RuleControls.h"
#include "RulesFile.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace kanetoki;
using namespace kanetoki::test;

// Drives a real Form10 with synthetic mouse, key and input method events, then checks the list its
// logic holds, the lines handed to the fake speech and the bytes on disk. Most tests build an
// Editor, which writes an alarm file into its own data directory, loads a window from it and waits
// until it is shown. A modal box keeps the call that opened it waiting in an event loop, so a
// ModalAnswerer or Chooser has to be alive before the click or close that may raise one. Tests
// that need a missing, unreadable or hand-made file build the directory and window themselves.
// Each function ending in _data supplies the rows for the test of the same name.
Q_DECLARE_METATYPE(kanetoki::EditorVariant)

namespace {

// Answers every modal box that opens while it lives, noting its title and text.
class ModalAnswerer : public QObject
{
public:
    // text is filled only for a QMessageBox. For another kind of dialog it stays empty, and labels
    // carries the contents.
    struct Seen
    {
        QString title;
        QString text;
        QStringList labels; // the texts of its labels, for the About box
    };

    // Polling starts with construction. The call that opens a box does not return until the box is
    // closed, so only a timer firing inside the box's own event loop can read it and close it.
    ModalAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A tick may come before the box is on screen; it is then left for a later one, so
            // what gets noted is a box the user would really see.
            if (!modal || !modal->isVisible())
                return;
            Seen s;
            s.title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                s.text = box->text();
            // Each label is noted as objectName=text, for example "aboutFirstLine=Yoteicho for
            // Kanetoki", so a test can look for one label whatever its place in the box.
            for (const QLabel* label : modal->findChildren<QLabel*>())
                s.labels << label->objectName() + QLatin1Char('=') + label->text();
            if (auto* icon = modal->findChild<QLabel*>(QStringLiteral("aboutIcon")))
                iconShown = !icon->pixmap().isNull();
            seen.append(s);
            modal->close();
        });
        // The timer repeats, so several boxes raised one after the other are all answered by the
        // same object.
        m_timer.start(5);
    }

    // In the order the boxes appeared; tests count it to prove that a box came exactly once, or
    // not at all.
    QList<Seen> seen;
    bool iconShown = false;

private:
    QTimer m_timer;
};

struct Editor
{
    // The lines are written in the order given, sorted or not. An empty list still writes a file,
    // and the window then starts with no entries; with no file at all it would start with the
    // default line, as missingFileShowsDefault checks. The result of load() is kept for the test
    // to look at.
    Editor(EditorVariant variant, const QStringList& lines)
    {
        dir.makeDataDir();
        writeBytes(dir.alarmFile(), crlfLines(lines));
        form = std::make_unique<Form10>(variant, speech, dir.dataDir());
        error = form->load();
        form->show();
        // Row rectangles and click positions mean something only once the window is laid out and
        // exposed, so no test gets an Editor before that.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Replaces the text of both boxes, then goes through the button, so that the parsing, the
    // prompts and the emptying of the boxes all take part. When the input is refused, the call
    // returns only after the prompt is closed, so a ModalAnswerer must already be running.
    void typeAndAdd(const QString& time, const QString& message)
    {
        form->Combo1()->setEditText(time);
        form->Text1()->setText(message);
        QTest::mouseClick(form->Command1(), Qt::LeftButton);
    }

    // The click goes to the viewport because an item view takes its mouse events there and
    // visualRect() answers in its coordinates. The row has to be in view. A selection made this
    // way counts as the user's and is spoken, unlike the one Add makes.
    void clickRow(int row)
    {
        QTableView* list = form->List1();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // In the list's own order, by time and not by place in the file. An entry is HH:MM, five
    // spaces and the message, so the message starts at index 10.
    QStringList entries() const { return form->logic().list().entries(); }

    // Members are destroyed in reverse order, so the form goes before the speech object it speaks
    // through and before the data directory it was opened on. Keep form below both.
    TempDataDir dir;
    FakeSpeech speech;
    std::unique_ptr<Form10> form;
    MaybeError error;
};

} // namespace

class TestForm10 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void tabOrder();
    void windowGrowsFromItsFirstSizeWithCloseBoxOnly();
    void listGrowsWithTheWindow();
    void rulesThroughTheWindow();
    void addThroughTheWindow_data();
    void addThroughTheWindow();
    void addSelectsNewEntryQuietly();
    void unstorableCharacterKeepsBoxes();
    void inputMethodTypesIntoBothBoxes();
    void compositionOpenAtAddIsSavedAsShown_data();
    void compositionOpenAtAddIsSavedAsShown();
    void returnConfirmingCompositionAddsNothing_data();
    void returnConfirmingCompositionAddsNothing();
    void dropDownRecordsAddedTimes();
    void pickKeepsTimeForNextAdd();
    void selectionSpeaksWholeLine_data();
    void selectionSpeaksWholeLine();
    void arrowKeysSpeakEachEntry();
    void deleteWithAndWithoutSelection_data();
    void deleteWithAndWithoutSelection();
    void identicalEntriesDeleteOne();
    void doubleClickInMessageBox_data();
    void doubleClickInMessageBox();
    void aboutBoxOnLabel2();
    void enterInEitherBoxAdds_data();
    void enterInEitherBoxAdds();
    void deleteCanBeUndone();
    void timesInOneFaceWhateverTheMessage();
    void closeSavesSortedByteExact();
    void failedSaveKeepsWindowAndList();
    void unreadableFileIsNeverOverwritten();
    void unstorableListClosesAsChosen_data();
    void unstorableListClosesAsChosen();
    void missingFileShowsDefault();
    void closeAfterAnotherProgramSavedKeepsItsListAndSaysWhere();
    void undecodableLineIsSavedBackAsItWas();
};

// Most checks compare the edges of two controls, so a font with larger text may move everything
// without breaking them. The smallest client size is 4410 / 15 = 294 by 3885 / 15 = 259 pixels.
void TestForm10::layout()
{
    Editor e(EditorVariant::Yoteicho, {});
    Form10* f = e.form.get();
    QCOMPARE(f->windowTitle(), QStringLiteral("Yoteicho"));
    // Never smaller than the client of 4410 x 3885 twips at 15 twips a pixel, larger where the
    // controls' texts ask for more. The frame holds, top to bottom: the list, the captions above
    // their boxes, the two rows of rule controls, then Delete left of Add.
    QVERIFY(f->width() >= 294 && f->height() >= 259);
    QCOMPARE(f->Frame1()->title(), QStringLiteral("Alarm Data List"));
    QCOMPARE(f->Frame1()->pos(), QPoint(12, 0));
    // Brings a control into the frame's coordinates whatever its direct parent is, so that
    // controls held by different widgets can be compared. mapTo() needs the frame to be an
    // ancestor of the control.
    const auto in = [f](QWidget* w) { return QRect(w->mapTo(f->Frame1(), QPoint(0, 0)), w->size()); };
    QVERIFY(in(f->List1()).bottom() < in(f->Label1()).top());
    QVERIFY(in(f->Label1()).bottom() < in(f->Combo1()).top());
    QVERIFY(in(f->Label2()).bottom() < in(f->Text1()).top());
    QCOMPARE(in(f->Label1()).left(), in(f->Combo1()).left());
    QCOMPARE(in(f->Label2()).left(), in(f->Text1()).left());
    QVERIFY(in(f->Combo1()).right() < in(f->Text1()).left());
    QVERIFY(in(f->Command2()).right() < in(f->Command1()).left());
    QVERIFY(f->Command1()->width() >= 100 && f->Command1()->height() >= 27);
    // The rule controls fit between the boxes and the buttons, inside the frame.
    const QRect boxes = in(f->Combo1()).united(in(f->Text1()));
    // The first and last day buttons stand for the whole row of seven.
    for (QWidget* w : QList<QWidget*> {f->rules()->dayButton(1), f->rules()->dayButton(7), f->rules()->holidayBox(),
                                       f->rules()->dateBox(), f->rules()->dateEdit()}) {
        QVERIFY2(in(w).top() >= boxes.bottom(), qPrintable(w->objectName()));
        QVERIFY2(in(w).bottom() < in(f->Command1()).top(), qPrintable(w->objectName()));
        QVERIFY2(in(w).right() < f->Frame1()->width(), qPrintable(w->objectName()));
    }
    QVERIFY(in(f->rules()->dayButton(7)).right() < in(f->rules()->holidayBox()).left());
    // Day buttons are numbered from 1 for Monday to 7 for Sunday; the other tests rely on this
    // when they turn off 6 and 7 for the weekend.
    QCOMPARE(f->rules()->dayButton(1)->text(), QStringLiteral("月"));
    QCOMPARE(f->rules()->dayButton(7)->text(), QStringLiteral("日"));
    QCOMPARE(f->rules()->holidayBox()->text(), QStringLiteral("祝日は鳴らさない"));

    QCOMPARE(f->Label1()->text(), QStringLiteral("設定時間"));
    QCOMPARE(f->Label2()->text(), QStringLiteral("表示内容"));
    QCOMPARE(f->Command1()->text(), QStringLiteral("追加"));
    QCOMPARE(f->Command2()->text(), QStringLiteral("削除"));
    QVERIFY(f->Combo1()->isEditable());
    QVERIFY(f->Combo1()->currentText().isEmpty());
    QVERIFY(f->Text1()->text().isEmpty());
    QCOMPARE(f->Combo1()->count(), 0);
    // The captions fit their text (tst_windowfit checks every control, in C and ja, at scale 1 and 2).
    QVERIFY(f->Label1()->width() >= f->Label1()->fontMetrics().horizontalAdvance(f->Label1()->text()));
    QVERIFY(f->Label1()->height() >= f->Label1()->sizeHint().height());

    Editor k(EditorVariant::Kotodoke, {});
    QCOMPARE(k.form->windowTitle(), QStringLiteral("Kanetoki Setting"));
}

// Starts on the list and tabs until it is back there: two boxes, seven days, the holiday and date
// boxes, two buttons and the list make 14 steps. The About button is not among the stops, so
// giving it a place in the Tab chain would break this test.
void TestForm10::tabOrder()
{
    Editor e(EditorVariant::Yoteicho, {"07:30     a"});
    Form10* f = e.form.get();
    f->activateWindow();
    f->List1()->setFocus();
    // Focus arrives only once the window has become active, which takes a turn of the event loop,
    // hence the retrying check.
    QTRY_VERIFY(f->List1()->hasFocus());
    // The time box's focus lands on its line edit, whose focus proxy is the combo box.
    // The date box is off, so the date itself is skipped.
    // As the controls stand: top to bottom, left to right.
    QList<QWidget*> expected = {f->Combo1(), f->Text1()};
    for (int d = 1; d <= 7; ++d)
        expected << f->rules()->dayButton(d);
    expected << f->rules()->holidayBox() << f->rules()->dateBox() << f->Command2() << f->Command1() << f->List1();
    for (QWidget* next : expected) {
        // The key goes to whatever holds the focus now, so each step starts from where the last
        // Tab really landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // A stop is accepted if the focus is on the control itself, on a widget that has it as
        // focus proxy, or on a direct child of it, such as the line edit inside the combo box.
        QVERIFY2(focused == next || focused->focusProxy() == next || focused->parentWidget() == next,
                 qPrintable(focused->objectName()));
    }
}

void TestForm10::windowGrowsFromItsFirstSizeWithCloseBoxOnly()
{
    Editor e(EditorVariant::Yoteicho, {});
    const Qt::WindowFlags flags = e.form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    // The first size is also the smallest. The maximum stays above it, so the window can still be
    // enlarged by its edges although it has no maximize button.
    QCOMPARE(e.form->minimumSize(), e.form->size());
    QVERIFY(e.form->maximumWidth() > e.form->width() && e.form->maximumHeight() > e.form->height());
    QVERIFY(!e.form->windowIcon().isNull());

    // Centred on the primary screen when first shown.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = e.form->frameGeometry();
    // It is the frame with its title bar that is centred, not the client area. On a screen 800
    // pixels wide starting at 0, a frame 294 wide would begin at (800 - 294) / 2 = 253.
    QCOMPARE(frame.left(), screen.left() + (screen.width() - frame.width()) / 2);
    QCOMPARE(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);
}

void TestForm10::listGrowsWithTheWindow()
{
    Editor e(EditorVariant::Yoteicho, {"07:30     a"});
    Form10* f = e.form.get();
    // The geometries are taken before the resize, so that each later check can be stated as a
    // difference from the first layout.
    const QRect list = f->List1()->geometry();
    const QRect text = f->Text1()->geometry();
    const QRect add = f->Command1()->geometry();
    const QRect day = f->rules()->dayButton(1)->geometry();
    f->resize(f->width() + 100, f->height() + 80);
    // The list takes all of the extra 100 by 80 pixels. This check retries until the layout has
    // settled, and the plain comparisons after it depend on that.
    QTRY_COMPARE(f->List1()->geometry(), list.adjusted(0, 0, 100, 80));
    // The message box moves down by 80 and takes the extra width, while its height stays as it
    // was.
    QCOMPARE(f->Text1()->geometry(), text.adjusted(0, 80, 100, 80));
    // The buttons stay in the middle of their row.
    QCOMPARE(f->Command1()->geometry().size(), add.size());
    QCOMPARE(f->Command1()->y(), add.y() + 80);
    // 100 more pixels of width move the middle by 50; one pixel either way is allowed for the
    // halves that rounding drops.
    QVERIFY(qAbs(f->Command1()->x() - (add.x() + 50)) <= 1);
    QCOMPARE(f->rules()->dayButton(1)->geometry(), day.translated(0, 80));
    // The button's geometry is relative to the frame, so it is shifted by the frame's position
    // before both are compared in window coordinates.
    QVERIFY(f->Frame1()->geometry().contains(f->Command1()->geometry().translated(f->Frame1()->pos())));
    // Never smaller than at first.
    f->resize(100, 100);
    // The request for 100 by 100 is held at the minimum size, which brings back the first layout
    // exactly.
    QCOMPARE(f->size(), f->minimumSize());
    QTRY_COMPARE(f->List1()->geometry(), list);
}

void TestForm10::rulesThroughTheWindow()
{
    Editor e(EditorVariant::Yoteicho, {"06:00     first"});
    Form10* f = e.form.get();
    // A fixed today keeps the marks and the date first offered independent of the clock of the
    // machine running the test.
    f->setToday(QDate(2026, 12, 22));
    RuleControls* rules = f->rules();
    const QAbstractItemModel* model = f->List1()->model();
    // Reads the text that the list shows in its mark column for a row; an entry that rings every
    // day has an empty one.
    auto markOf = [&](int row) { return model->index(row, AlarmList::MarkColumn).data().toString(); };

    // Set before Add: the new alarm rings on weekdays, not on holidays.
    QTest::mouseClick(rules->dayButton(6), Qt::LeftButton);
    // All seven days start turned on, so switching off 6 and 7 leaves Monday to Friday, the rule
    // marked 平日 further down.
    QTest::mouseClick(rules->dayButton(7), Qt::LeftButton);
    // A check box may be wider than its indicator and text and ignores a click on the blank part.
    // A point 5 pixels from the left edge, at half the height, lands on the indicator.
    QTest::mouseClick(rules->holidayBox(), Qt::LeftButton, {}, QPoint(5, rules->holidayBox()->height() / 2));
    e.typeAndAdd(QStringLiteral("07:30"), QStringLiteral("起きろ"));
    QCOMPARE(e.entries(), (QStringList {"06:00     first", "07:30     起きろ"}));
    QCOMPARE(markOf(0), QString());
    QCOMPARE(markOf(1), QStringLiteral("平日 祝休"));

    // Selecting an entry shows its rule; changing the controls changes that entry.
    e.clickRow(0);
    // The entry from the file has no rule of its own, so the controls must go back from the
    // weekday rule just used to every day, with holidays included.
    QVERIFY(rules->dayButton(6)->isChecked());
    QVERIFY(!rules->holidayBox()->isChecked());
    QVERIFY(!rules->dateEdit()->isEnabled());
    QTest::mouseClick(rules->dateBox(), Qt::LeftButton, {}, QPoint(5, rules->dateBox()->height() / 2));
    QVERIFY(rules->dateEdit()->isEnabled());
    // A single date and a set of days exclude each other, so turning on the date locks the day
    // buttons.
    QVERIFY(!rules->dayButton(1)->isEnabled());
    QCOMPARE(markOf(0), QStringLiteral("12/22")); // the box offers today first
    // The new date goes straight into the selected entry; there is no button to confirm it.
    rules->dateEdit()->setDate(QDate(2026, 12, 31));
    QCOMPARE(markOf(0), QStringLiteral("12/31"));
    e.clickRow(1);
    // Row 1 still has its own weekday rule: the edits made while row 0 was selected must not have
    // reached it.
    QVERIFY(!rules->dayButton(6)->isChecked());
    QVERIFY(rules->holidayBox()->isChecked());

    // The last day turned off turns every day on again, no alarm without a day: the selected
    // entry rings every day again.
    AlarmRule mondays;
    // Bit 0 stands for Monday. With only that bit set, one click on day button 1 takes away the
    // last day, which is the case under test.
    mondays.days = 0x01;
    rules->setRule(mondays);
    QTest::mouseClick(rules->dayButton(1), Qt::LeftButton);
    QVERIFY(rules->dayButton(1)->isChecked() && rules->dayButton(7)->isChecked());
    QCOMPARE(markOf(1), QString());

    // A one-date alarm whose day is over is marked and greyed.
    f->setToday(QDate(2027, 1, 1));
    // On 2027-01-01 the date 2026-12-31 is over, so the mark gains 済. The entry itself stays in
    // the list.
    QCOMPARE(markOf(0), QStringLiteral("12/31 済"));
    QVERIFY(model->index(0, 0).data(AlarmList::PastRole).toBool());
    // Row 1 rings by weekday and has no date, so it cannot be over.
    QVERIFY(!model->index(1, 0).data(AlarmList::PastRole).toBool());

    // Saved beside the list, and shown again by the next window.
    QVERIFY(e.form->close());
    // The rules file is read only after close(), since closing is what saves it.
    const QString saved = QString::fromUtf8(readBytes(RulesFile::path(e.dir.dataDir())));
    // A rule line is the date, a tab and the whole entry line. The text ends there, so the 07:30
    // entry, which rings every day again, has no line after it.
    QVERIFY2(saved.endsWith(QStringLiteral("\n2026-12-31\t06:00     first\n")), qPrintable(saved));
    Form10 again(EditorVariant::Yoteicho, e.speech, e.dir.dataDir());
    // One day before the alarm's date, so the mark must read 12/31 without 済: whether a date is
    // over is worked out from today and not stored.
    again.setToday(QDate(2026, 12, 30));
    QVERIFY(!again.load());
    QCOMPARE(again.List1()->model()->index(0, AlarmList::MarkColumn).data().toString(), QStringLiteral("12/31"));
}

void TestForm10::addThroughTheWindow_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("entry"); // empty: refused with the time prompt

    QTest::newRow("plain") << "07:30"
                           << "起きる"
                           << "07:30     起きる";
    // A one-digit hour is accepted and padded to two digits, so that entries keep one width.
    QTest::newRow("H:MM") << "7:05"
                          << "出発"
                          << "07:05     出発";
    // Full-width digits and colon count as their plain forms, and the leading space and the
    // trailing ideographic space U+3000 are dropped.
    QTest::newRow("full-width with spaces") << " １２：００\u3000"
                                            << "昼ごはん"
                                            << "12:00     昼ごはん";
    // An empty message is allowed; the entry keeps the five spaces after its time.
    QTest::newRow("empty message") << "23:59"
                                   << ""
                                   << "23:59     ";
    QTest::newRow("empty time") << ""
                                << "残る"
                                << "";
    QTest::newRow("no colon") << "0730"
                              << "残る"
                              << "";
    // Written in the right form, but with an hour above 23, so the form alone is not enough.
    QTest::newRow("out of range") << "25:00"
                                  << "残る"
                                  << "";
}

void TestForm10::addThroughTheWindow()
{
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(QString, entry);

    // Both variants must behave alike here. Each gets a fresh Editor, so nothing carries over from
    // the first to the second.
    for (const EditorVariant variant : {EditorVariant::Kotodoke, EditorVariant::Yoteicho}) {
        Editor e(variant, {"06:00     first"});
        ModalAnswerer answerer;
        e.typeAndAdd(time, message);
        if (entry.isEmpty()) {
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen.first().title, programName(variant));
            QCOMPARE(answerer.seen.first().text, QStringLiteral("時：分(24時間制) で入力してください"));
            QCOMPARE(e.entries(), QStringList {"06:00     first"});
            // A refused time is cleared from its box while the message stays, so the user has only
            // the time to type again.
            QVERIFY(e.form->Combo1()->currentText().isEmpty());
            QCOMPARE(e.form->Text1()->text(), message);
            QCOMPARE(e.form->Combo1()->count(), 0);
        } else {
            QVERIFY(answerer.seen.isEmpty());
            // The accepted times in the table all come after 06:00, so the new entry is expected
            // second.
            QCOMPARE(e.entries(), (QStringList {"06:00     first", entry}));
            QVERIFY(e.form->Combo1()->currentText().isEmpty());
            QVERIFY(e.form->Text1()->text().isEmpty());
        }
        QVERIFY(e.speech.spoken.isEmpty());
    }
}

void TestForm10::addSelectsNewEntryQuietly()
{
    Editor e(EditorVariant::Kotodoke, {"06:00     a", "08:00     c"});
    e.typeAndAdd(QStringLiteral("07:00"), QStringLiteral("b"));
    // 07:00 sorts between 06:00 and 08:00. The selection must land on that place, not on the end
    // of the list.
    QCOMPARE(e.form->selectedRow(), 1);
    QCOMPARE(e.entries().at(1), QStringLiteral("07:00     b"));
    // Selecting it was ours, not the user's: nothing spoken, and Kotodoke's boxes stay empty.
    QVERIFY(e.speech.spoken.isEmpty());
    QVERIFY(e.form->Combo1()->currentText().isEmpty());
    QVERIFY(e.form->Text1()->text().isEmpty());
}

void TestForm10::unstorableCharacterKeepsBoxes()
{
    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    // U+1F600 has no code in code page 932. Add refuses it before it reaches the list, instead of
    // leaving the trouble to the save.
    e.typeAndAdd(QStringLiteral("07:30"), QStringLiteral("おはよう😀"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Yoteicho"));
    QVERIFY2(answerer.seen.first().text.contains(QStringLiteral("U+1F600")), qPrintable(answerer.seen.first().text));
    QVERIFY(e.entries().isEmpty());
    // Unlike a bad time, this refusal leaves both boxes alone: the time was right, and the user
    // needs the message to find the character in it.
    QCOMPARE(e.form->Combo1()->currentText(), QStringLiteral("07:30"));
    QCOMPARE(e.form->Text1()->text(), QStringLiteral("おはよう😀"));
}

void TestForm10::inputMethodTypesIntoBothBoxes()
{
    Editor e(EditorVariant::Yoteicho, {});
    e.form->activateWindow();
    // What an input method sends: a composition shown in place, then the committed text.
    const auto compose = [](QWidget* box, const QString& reading, const QString& committed) {
        box->setFocus();
        QVERIFY(box->testAttribute(Qt::WA_InputMethodEnabled));
        const Qt::InputMethodHints hints = box->inputMethodHints();
        // Any of these hints could make an input method switch Japanese composition off for the
        // box.
        QVERIFY(!(hints & (Qt::ImhLatinOnly | Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhSensitiveData)));
        // A preedit event shows text in the box without making it part of the box's text; only the
        // commit string of the next event is inserted.
        QInputMethodEvent preedit(reading, {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(box, &commit);
    };
    compose(e.form->Combo1()->lineEdit(), QStringLiteral("０７：３０"), QStringLiteral("０７：３０"));
    compose(e.form->Text1(), QStringLiteral("おきる"), QStringLiteral("起きる"));
    // The box keeps the full-width form as typed. Turning it into 07:30 is done by Add, as the
    // entry below shows.
    QCOMPARE(e.form->Combo1()->currentText(), QStringLiteral("０７：３０"));
    QCOMPARE(e.form->Text1()->text(), QStringLiteral("起きる"));
    QTest::mouseClick(e.form->Command1(), Qt::LeftButton);
    QCOMPARE(e.entries(), QStringList {"07:30     起きる"});
}

namespace {

// What an input method shows in a box while composing; a converted candidate is shown highlighted.
void sendComposition(QWidget* box, const QString& shown)
{
    QList<QInputMethodEvent::Attribute> attributes;
    QTextCharFormat highlighted;
    highlighted.setBackground(Qt::blue);
    // The format covers the whole composition, from 0 to its length, the way a converted candidate
    // is shown.
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, shown.size(), highlighted);
    QInputMethodEvent event(shown, attributes);
    QApplication::sendEvent(box, &event);
}

// An event with a commit string and no preedit text closes an open composition and inserts the
// string in its place.
void sendCommit(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

} // namespace

// time and message hold text already committed, and the two Composing columns hold what is still
// open in each box. The entry must join both: "Standup, then " and かえる give one message.
void TestForm10::compositionOpenAtAddIsSavedAsShown_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("timeComposing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("messageComposing");
    QTest::addColumn<bool>("committedOnFocusChange");
    QTest::addColumn<QString>("entry");

    // An input method that leaves its composition open when the focus moves to the button.
    QTest::newRow("kana being composed") << "07:30"
                                         << ""
                                         << ""
                                         << "かえる" << false << "07:30     かえる";
    QTest::newRow("conversion shown") << "07:30"
                                      << ""
                                      << ""
                                      << "会議" << false << "07:30     会議";
    QTest::newRow("after committed text") << "21:00"
                                          << ""
                                          << "Standup, then "
                                          << "かえる" << false << "21:00     Standup, then かえる";
    // The time box can have an open composition as well, and it must be taken in before the time
    // is checked, or the empty committed text would be refused.
    QTest::newRow("time being composed") << ""
                                         << "０７：３０"
                                         << "起きる"
                                         << "" << false << "07:30     起きる";
    QTest::newRow("both being composed") << ""
                                         << "６：１５"
                                         << ""
                                         << "朝ご飯" << false << "06:15     朝ご飯";
    // One that commits it then (fcitx5, IBus): taken once, not twice.
    QTest::newRow("committed on focus change") << "07:30"
                                               << ""
                                               << ""
                                               << "会議" << true << "07:30     会議";
}

void TestForm10::compositionOpenAtAddIsSavedAsShown()
{
    QFETCH(QString, time);
    QFETCH(QString, timeComposing);
    QFETCH(QString, message);
    QFETCH(QString, messageComposing);
    QFETCH(bool, committedOnFocusChange);
    QFETCH(QString, entry);

    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    e.form->activateWindow();
    QLineEdit* timeBox = e.form->Combo1()->lineEdit();
    e.form->Combo1()->setEditText(time);
    // The committed texts go in first. setText() leaves the cursor at the end, so a composition
    // started afterwards is shown behind them.
    e.form->Text1()->setText(message);
    if (!timeComposing.isEmpty()) {
        e.form->Combo1()->setFocus();
        // The input method talks to the focused combo box, which hands its events to the line edit.
        sendComposition(e.form->Combo1(), timeComposing);
        // An open composition is not in currentText(), so Add would lose it if it read only the
        // box's text.
        QCOMPARE(e.form->Combo1()->currentText(), time);
    }
    if (!messageComposing.isEmpty()) {
        e.form->Text1()->setFocus();
        sendComposition(e.form->Text1(), messageComposing);
        QCOMPARE(e.form->Text1()->text(), message);
    }
    // Here the composition is committed before the click, so Add must not also append what was
    // shown. The time row is empty in that case, and its commit changes nothing.
    if (committedOnFocusChange) {
        sendCommit(e.form->Text1(), messageComposing);
        sendCommit(timeBox, timeComposing);
    }
    QTest::mouseClick(e.form->Command1(), Qt::LeftButton);
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(e.entries(), QStringList {entry});
    QVERIFY(e.form->Text1()->text().isEmpty());
    QVERIFY(e.form->Combo1()->currentText().isEmpty());

    // Nothing of it is left to come back with the next alarm.
    e.typeAndAdd(QStringLiteral("23:00"), QString());
    // The second message is empty. Had a composition survived the first Add, it would turn up
    // behind these five spaces.
    QCOMPARE(e.entries(), (QStringList {entry, "23:00     "}));
}

void TestForm10::returnConfirmingCompositionAddsNothing_data()
{
    QTest::addColumn<bool>("inTimeBox");
    QTest::newRow("message box") << false;
    QTest::newRow("time box") << true;
}

void TestForm10::returnConfirmingCompositionAddsNothing()
{
    QFETCH(bool, inTimeBox);
    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    e.form->activateWindow();
    // The other box is filled, so that after the commit both hold good input. If a key press
    // reached Add, an entry would appear and the test would fail.
    e.form->Combo1()->setEditText(inTimeBox ? QString() : QStringLiteral("07:30"));
    e.form->Text1()->setText(inTimeBox ? QStringLiteral("起きる") : QString());
    // The combo box itself gets the events, as the focused widget that an input method talks to.
    // The cast gives both branches one type.
    QWidget* box = inTimeBox ? static_cast<QWidget*>(e.form->Combo1()) : e.form->Text1();
    box->setFocus();
    const QString shown = inTimeBox ? QStringLiteral("０７：３０") : QStringLiteral("会議");
    sendComposition(box, shown);
    // Return confirms the conversion: the input method commits it, and some pass the key on.
    sendCommit(box, shown);
    QTest::keyClick(box, Qt::Key_Return);
    // The second key press straight after the commit must add nothing either, so ignoring just one
    // key would not pass.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(e.entries(), QStringList {});
    QVERIFY(answerer.seen.isEmpty());
    // The committed text stays in its box, ready for a Return meant to add it.
    QCOMPARE(e.form->Combo1()->currentText(), inTimeBox ? shown : QStringLiteral("07:30"));
    QCOMPARE(e.form->Text1()->text(), inTimeBox ? QStringLiteral("起きる") : shown);
    QCOMPARE(e.form->Combo1()->count(), 0);
}

void TestForm10::dropDownRecordsAddedTimes()
{
    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    e.typeAndAdd(QStringLiteral("7:30"), QStringLiteral("a"));
    // Refused, so it opens the time prompt, which the answerer above has to close before the test
    // can go on.
    e.typeAndAdd(QStringLiteral("bad"), QStringLiteral("b"));
    e.typeAndAdd(QStringLiteral("12:00"), QStringLiteral("c"));
    e.typeAndAdd(QStringLiteral("07:30"), QStringLiteral("d"));
    QComboBox* combo = e.form->Combo1();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The record follows the order of adding and not of time, keeps duplicates and holds the
    // normalized form: 7:30 is listed as 07:30, and "bad" is missing.
    QCOMPARE(items, (QStringList {"07:30", "12:00", "07:30"}));
    QVERIFY(combo->currentText().isEmpty());

    // A window opened afresh starts with an empty record.
    e.form->close();
    Form10 again(EditorVariant::Yoteicho, e.speech, e.dir.dataDir());
    QVERIFY(!again.load());
    QCOMPARE(again.Combo1()->count(), 0);
}

void TestForm10::pickKeepsTimeForNextAdd()
{
    Editor e(EditorVariant::Yoteicho, {});
    e.typeAndAdd(QStringLiteral("07:30"), QStringLiteral("a"));
    e.typeAndAdd(QStringLiteral("12:00"), QStringLiteral("b"));
    QComboBox* combo = e.form->Combo1();
    QVERIFY(combo->currentText().isEmpty());

    // The user picks 07:30 from the drop-down list with the keyboard.
    combo->setFocus();
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    // This only moves the highlight; the Return that follows makes the choice, as a user at the
    // keyboard would.
    combo->view()->setCurrentIndex(combo->model()->index(0, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // Add empties the time box, but a time picked from the list has to stay there for the next
    // Add.
    QTRY_COMPARE(combo->currentText(), QStringLiteral("07:30"));

    e.form->Text1()->setText(QStringLiteral("again"));
    QTest::mouseClick(e.form->Command1(), Qt::LeftButton);
    // Two entries now share 07:30. The check only asks that the new one is there, so it does not
    // depend on the order of equal times.
    QVERIFY(e.entries().contains(QStringLiteral("07:30     again")));
}

void TestForm10::selectionSpeaksWholeLine_data()
{
    QTest::addColumn<EditorVariant>("variant");
    QTest::addColumn<QString>("timeBox");
    QTest::addColumn<QString>("messageBox");

    QTest::newRow("Kotodoke fills the boxes") << EditorVariant::Kotodoke << "07:30"
                                              << "起きる";
    QTest::newRow("Yoteicho leaves them") << EditorVariant::Yoteicho << "12:34"
                                          << "typed";
}

void TestForm10::selectionSpeaksWholeLine()
{
    QFETCH(EditorVariant, variant);
    QFETCH(QString, timeBox);
    QFETCH(QString, messageBox);

    Editor e(variant, {"07:30     起きる", "12:00     昼"});
    // Both boxes are filled beforehand with text unlike the entry, so that being filled and being
    // left alone give different results.
    e.form->Combo1()->setEditText(QStringLiteral("12:34"));
    e.form->Text1()->setText(QStringLiteral("typed"));
    e.clickRow(0);
    // The whole line is spoken, time and message, and exactly once for one click.
    QCOMPARE(e.speech.spoken, QStringList {"07:30     起きる"});
    QCOMPARE(e.form->Combo1()->currentText(), timeBox);
    QCOMPARE(e.form->Text1()->text(), messageBox);
}

void TestForm10::arrowKeysSpeakEachEntry()
{
    Editor e(EditorVariant::Yoteicho, {"07:30     a", "08:00     b", "09:00     c"});
    // From the focus alone, the first Down selects the first entry.
    e.form->activateWindow();
    // The focus is put elsewhere first, so that the list gains it through a real change, as with
    // the Tab key. Gaining it must not speak anything.
    e.form->Text1()->setFocus();
    e.form->List1()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(e.form->List1()->hasFocus());
    QTest::keyClick(e.form->List1(), Qt::Key_Down);
    QTest::keyClick(e.form->List1(), Qt::Key_Down);
    QTest::keyClick(e.form->List1(), Qt::Key_Down);
    QTest::keyClick(e.form->List1(), Qt::Key_Up);
    // Nothing is selected at first, so the first Down lands on row 0. Three Down and one Up give
    // a, b, c and b again, each spoken as it is reached.
    QCOMPARE(e.speech.spoken, (QStringList {"07:30     a", "08:00     b", "09:00     c", "08:00     b"}));
}

void TestForm10::deleteWithAndWithoutSelection_data()
{
    QTest::addColumn<EditorVariant>("variant");
    QTest::addColumn<bool>("boxesEmptied");

    QTest::newRow("Kotodoke") << EditorVariant::Kotodoke << true;
    QTest::newRow("Yoteicho") << EditorVariant::Yoteicho << false;
}

void TestForm10::deleteWithAndWithoutSelection()
{
    QFETCH(EditorVariant, variant);
    QFETCH(bool, boxesEmptied);

    Editor e(variant, {"07:30     a", "08:00     b"});
    e.form->Combo1()->setEditText(QStringLiteral("09:00"));
    e.form->Text1()->setText(QStringLiteral("typed"));

    // Nothing selected: nothing happens, the boxes included.
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    QCOMPARE(e.entries().size(), 2);
    QCOMPARE(e.form->Text1()->text(), QStringLiteral("typed"));

    e.clickRow(1);
    // In Kotodoke the click has just put the entry into the boxes, so both are set again to known
    // text before the deletion is judged.
    e.form->Combo1()->setEditText(QStringLiteral("09:00"));
    e.form->Text1()->setText(QStringLiteral("typed"));
    // Drops what the click on the row made it speak, so the later check sees only what Delete
    // does.
    e.speech.spoken.clear();
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    QCOMPARE(e.entries(), QStringList {"07:30     a"});
    // The selection must not slip to a neighbouring row, or a second press of Delete would remove
    // an entry the user never chose.
    QCOMPARE(e.form->selectedRow(), -1);
    QVERIFY(e.speech.spoken.isEmpty());
    QCOMPARE(e.form->Text1()->text().isEmpty(), boxesEmptied);
    QCOMPARE(e.form->Combo1()->currentText().isEmpty(), boxesEmptied);

    // With the selection gone, a second Delete removes nothing.
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    QCOMPARE(e.entries(), QStringList {"07:30     a"});
}

void TestForm10::identicalEntriesDeleteOne()
{
    Editor e(EditorVariant::Yoteicho, {"07:30     same", "07:30     same", "07:30     same"});
    QCOMPARE(e.entries().size(), 3);
    e.clickRow(1);
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    // Deletion goes by row and not by text, so entries that read the same are not removed
    // together.
    QCOMPARE(e.entries(), (QStringList {"07:30     same", "07:30     same"}));
}

void TestForm10::doubleClickInMessageBox_data()
{
    QTest::addColumn<EditorVariant>("variant");
    QTest::addColumn<QString>("after");

    QTest::newRow("Kotodoke empties it") << EditorVariant::Kotodoke << "";
    QTest::newRow("Yoteicho leaves it") << EditorVariant::Yoteicho << "two words";
}

void TestForm10::doubleClickInMessageBox()
{
    QFETCH(EditorVariant, variant);
    QFETCH(QString, after);
    Editor e(variant, {});
    e.form->Text1()->setText(QStringLiteral("two words"));
    // In Yoteicho the box keeps its usual double click, which leaves the text unchanged; in
    // Kotodoke the same gesture clears it.
    QTest::mouseDClick(e.form->Text1(), Qt::LeftButton);
    QCOMPARE(e.form->Text1()->text(), after);
}

void TestForm10::aboutBoxOnLabel2()
{
    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    QTest::mouseDClick(e.form->Label2(), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    // This refers to an element inside seen, and noting another box may move the elements, so it
    // is used only until the next box opens.
    const ModalAnswerer::Seen& about = answerer.seen.first();
    QCOMPARE(about.title, QStringLiteral("Yoteicho のバージョン情報"));
    QVERIFY2(about.labels.contains(QStringLiteral("aboutFirstLine=Yoteicho for Kanetoki")),
             qPrintable(about.labels.join('|')));
    QVERIFY(about.labels.contains(QStringLiteral("aboutOtherText=Copyright © 2026 the Kanetoki developers")));
    QVERIFY2(about.labels.contains(QStringLiteral("aboutVersion=バージョン " KANETOKI_TEST_VERSION)),
             qPrintable(about.labels.join('|')));
    QVERIFY(answerer.iconShown);

    // The other caption is not a way in.
    QTest::mouseDClick(e.form->Label1(), Qt::LeftButton);
    // The count is still 1, so the double click on the time caption opened nothing.
    QCOMPARE(answerer.seen.size(), 1);

    // The button beside Add, in plain sight, is.
    QVERIFY(e.form->aboutButton()->isVisibleTo(e.form.get()));
    QTest::mouseClick(e.form->aboutButton(), Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.last().title, QStringLiteral("Yoteicho のバージョン情報"));
}

void TestForm10::enterInEitherBoxAdds_data()
{
    QTest::addColumn<bool>("inTimeBox");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("prompts");

    // Three cases for each of the two boxes. "7時" has no colon, so it is refused with one prompt,
    // and the row expects no entries.
    for (const bool inTimeBox : {false, true}) {
        const char* box = inTimeBox ? "time box" : "message box";
        QTest::addRow("%s, Return", box) << inTimeBox << int(Qt::Key_Return) << "7:30"
                                         << QStringList {"07:30     起きる"} << 0;
        QTest::addRow("%s, keypad Enter", box)
            << inTimeBox << int(Qt::Key_Enter) << "07:30" << QStringList {"07:30     起きる"} << 0;
        QTest::addRow("%s, not a time: the prompt, nothing added", box)
            << inTimeBox << int(Qt::Key_Return) << "7時" << QStringList {} << 1;
    }
}

void TestForm10::enterInEitherBoxAdds()
{
    QFETCH(bool, inTimeBox);
    QFETCH(int, key);
    QFETCH(QString, time);
    QFETCH(QStringList, entries);
    QFETCH(int, prompts);
    Editor e(EditorVariant::Yoteicho, {});
    ModalAnswerer answerer;
    e.form->activateWindow();
    e.form->Combo1()->setEditText(time);
    e.form->Text1()->setText(QStringLiteral("起きる"));
    // The key goes to the line edit inside the combo box, where typing ends up. Nothing was
    // composed before it, so this Return adds, unlike in returnConfirmingCompositionAddsNothing.
    QWidget* box = inTimeBox ? static_cast<QWidget*>(e.form->Combo1()->lineEdit()) : e.form->Text1();
    box->setFocus();
    QTest::keyClick(box, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(e.entries(), entries);
    QCOMPARE(answerer.seen.size(), prompts);
    // The drop-down records the times Add took, and nothing else.
    QCOMPARE(e.form->Combo1()->count(), entries.size());
    if (!entries.isEmpty()) {
        QVERIFY(e.form->Text1()->text().isEmpty());
        QVERIFY(e.form->Combo1()->currentText().isEmpty());
        QCOMPARE(e.form->selectedRow(), 0);
    }
}

// Delete can be taken back, entry and rule, one deletion after the other, from the Undo button,
// Ctrl+Z and the list's menu, which offers it only while there is something to undo; Ctrl+Z in a
// text box stays the box's own.
void TestForm10::deleteCanBeUndone()
{
    const QStringList lines {"07:30     起きる", "12:00     ごはん"};
    Editor e(EditorVariant::Yoteicho, lines);
    // Kept to show at the end that deleting everything and undoing it leaves the file exactly as
    // it was.
    const QByteArray before = readBytes(e.dir.alarmFile());
    AlarmRule weekdays;
    weekdays.days = AlarmRule::weekdays;
    QVERIFY(e.form->logic().setRule(0, weekdays));
    QVERIFY(!e.form->undoButton()->isVisibleTo(e.form.get()));

    e.clickRow(0);
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    // The remaining entry has moved up, so the second deletion also takes row 0. 起きる is deleted
    // first and ごはん second.
    e.clickRow(0);
    QTest::mouseClick(e.form->Command2(), Qt::LeftButton);
    QCOMPARE(e.entries(), QStringList {});
    QVERIFY(e.form->undoButton()->isVisibleTo(e.form.get()));

    // Typing undone in the message box is the box's: no entry comes back.
    e.form->activateWindow();
    e.form->Text1()->setFocus();
    QTest::keyClicks(e.form->Text1(), QStringLiteral("abc"));
    QTest::keyClick(e.form->Text1(), Qt::Key_Z, Qt::ControlModifier);
    // The box was empty before the typing, so one Ctrl+Z takes back all of "abc" and touches
    // nothing in the list.
    QCOMPARE(e.form->Text1()->text(), QString());
    QCOMPARE(e.entries(), QStringList {});

    // Ctrl+Z elsewhere brings back the last one deleted, selected.
    e.form->List1()->setFocus();
    QTRY_VERIFY(e.form->List1()->hasFocus());
    QTest::keyClick(e.form->List1(), Qt::Key_Z, Qt::ControlModifier);
    // Undo works from the last deletion backwards: ごはん was deleted second and returns first.
    QCOMPARE(e.entries(), QStringList {"12:00     ごはん"});
    QCOMPARE(e.form->selectedRow(), 0);
    QVERIFY(e.form->undoButton()->isVisibleTo(e.form.get()));

    QTest::mouseClick(e.form->undoButton(), Qt::LeftButton);
    QCOMPARE(e.entries(), lines);
    // The weekday rule set before the deletion comes back with its entry; the entry's text alone
    // would not show that it had been lost.
    QCOMPARE(e.form->logic().list().ruleAt(0), weekdays);
    QVERIFY(!e.form->undoButton()->isVisibleTo(e.form.get()));

    // The list's menu: Undo greyed now, and the About box.
    QStringList items;
    bool undoEnabled = true;
    // The menu keeps the signal below from returning while it is open, so the reading and closing
    // are queued first and run in the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            items << a->text();
            if (a->text().startsWith(QStringLiteral("削除を元に戻す")))
                undoEnabled = a->isEnabled();
        }
        menu->close();
    });
    // Raised by hand in place of a right click. It returns only after the menu has closed, so
    // items and undoEnabled are filled when the next lines check them.
    Q_EMIT e.form->List1()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(items, (QStringList {"削除を元に戻す(&U)", "バージョン情報(&A)"}));
    QVERIFY(!undoEnabled);

    QVERIFY(e.form->close());
    QCOMPARE(readBytes(e.dir.alarmFile()), before);
}

// The time of every entry is drawn in the same face, whatever script its message starts with.
void TestForm10::timesInOneFaceWhateverTheMessage()
{
    Editor e(EditorVariant::Yoteicho, {});
    const QFont font = e.form->List1()->font();
    QSet<QString> faces;
    for (const QString& entry : {QStringLiteral("12:00     lunch"), QStringLiteral("12:00     あっ！、１２時やで"),
                                 QStringLiteral("12:00     「会議」"), QStringLiteral("12:00     ")}) {
        // Text is laid out outside the list widget because QTextLayout can tell which font each
        // glyph was really taken from, fallback fonts included.
        QTextLayout layout(entry, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // The first five characters are the time, HH:MM; the message starts at 10, after the five
        // spaces.
        for (const QGlyphRun& run : layout.glyphRuns(0, 5))
            faces << run.rawFont().familyName();
        // The message in that face too, no fallback.
        for (const QGlyphRun& run : layout.glyphRuns(10, entry.size() - 10))
            faces << run.rawFont().familyName();
    }
    QCOMPARE(faces.size(), 1);
    // One face for all could still be a substitute, so the list's own font must also contain a
    // kana itself.
    QVERIFY2(QFontMetrics(font).inFont(QChar(u'あ')), qPrintable(*faces.begin()));
}

void TestForm10::closeSavesSortedByteExact()
{
    Editor e(EditorVariant::Yoteicho, {"23:00     寝る", "07:30     起きる", "12:00     ごはん"});
    QVERIFY(!e.error);
    e.typeAndAdd(QStringLiteral("８：００"), QStringLiteral("出発"));
    QVERIFY(e.form->close());
    // The file was out of order and the new time was full-width. The save writes one order by
    // time, with 8:00 as 08:00 between the old entries.
    QCOMPARE(readBytes(e.dir.alarmFile()),
             crlfLines({"07:30     起きる", "08:00     出発", "12:00     ごはん", "23:00     寝る"}));
}

void TestForm10::failedSaveKeepsWindowAndList()
{
    Editor e(EditorVariant::Yoteicho, {"07:30     起きる"});
    e.typeAndAdd(QStringLiteral("08:00"), QStringLiteral("出発"));
    const QStringList before = e.entries();
    // A directory takes the place of the alarm file, so writing a file under that name has to
    // fail.
    QVERIFY(QFile::remove(e.dir.alarmFile()));
    QVERIFY(QDir().mkdir(e.dir.alarmFile()));

    {
        ModalAnswerer answerer;
        // close() must be refused while the list exists only in this window; the box names the
        // path, so the user can find what is in the way.
        QVERIFY(!e.form->close());
        QVERIFY(e.form->isVisible());
        QCOMPARE(e.entries(), before);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().title, QStringLiteral("Yoteicho"));
        QVERIFY2(answerer.seen.first().text.contains(e.dir.alarmFile()), qPrintable(answerer.seen.first().text));
    }

    // The user clears the way and closes again: the same list is saved.
    QVERIFY(QDir().rmdir(e.dir.alarmFile()));
    QVERIFY(e.form->close());
    // The failed attempt must not mark the list as saved, or this second close would write
    // nothing.
    QCOMPARE(readBytes(e.dir.alarmFile()), crlfLines(before));
}

void TestForm10::unreadableFileIsNeverOverwritten()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    // A directory under the file's name makes the load fail with an error, which is not the same
    // case as a missing file.
    QVERIFY(QDir().mkdir(dir.alarmFile()));
    FakeSpeech speech;
    Form10 form(EditorVariant::Kotodoke, speech, dir.dataDir());
    QVERIFY(form.load());
    QVERIFY(!form.isFilled());
    QVERIFY(QDir().rmdir(dir.alarmFile()));
    // The file is good again before the window closes. A window that saved now would replace a
    // list it never managed to read.
    QVERIFY(writeBytes(dir.alarmFile(), crlfLines({"07:30     keep me"})));
    form.show();
    // No answerer is running here, so the close also has to go through without a box.
    QVERIFY(form.close());
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     keep me"}));
}

namespace {

// Answers each question box by the button of that object name, or by Esc when none is named.
class Chooser : public QObject
{
public:
    // button is the object name of the button to click, not its text. Esc is pressed when the name
    // is empty, and also when the box has no such button.
    explicit Chooser(const QString& button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text() + QLatin1Char('\n') + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // The name is checked as well, because findChild() with a null name would return a
            // button of any name.
            if (QPushButton* b = box->findChild<QPushButton*>(button); b && !button.isEmpty())
                b->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        m_timer.start(5);
    }
    QStringList texts;
    QStringList buttons;

private:
    QTimer m_timer;
};

} // namespace

void TestForm10::unstorableListClosesAsChosen_data()
{
    QTest::addColumn<EditorVariant>("variant");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray utf8
        = QStringLiteral("07:30     起きる\r\n08:00     週末の朝ごはん🍳\r\n12:00     昼\r\n").toUtf8();
    const QByteArray untouched = QStringLiteral("08:00     週末の朝ごはん🍳\r\n07:30     起きる\r\n").toUtf8();
    // The same list without the character, in the encoding of an ordinary save and sorted like the
    // UTF-8 one.
    const QByteArray leftOut = crlfLines({"07:30     起きる", "08:00     週末の朝ごはん", "12:00     昼"});
    for (const EditorVariant v : {EditorVariant::Yoteicho, EditorVariant::Kotodoke}) {
        const char* name = v == EditorVariant::Yoteicho ? "Yoteicho" : "Kotodoke";
        QTest::addRow("%s, kept in UTF-8", name) << v << "KeepUtf8" << true << utf8;
        QTest::addRow("%s, characters left out", name) << v << "LeaveOut" << true << leftOut;
        // Going back leaves the file as the user wrote it, with 08:00 still before 07:30. Esc in
        // the next row has to mean the same.
        QTest::addRow("%s, back to editing", name) << v << "BackToEditing" << false << untouched;
        QTest::addRow("%s, Esc", name) << v << "" << false << untouched;
    }
}

void TestForm10::unstorableListClosesAsChosen()
{
    // A list saved by hand in UTF-8 with what code page 932 cannot store: the user is asked once,
    // in Japanese, and whatever the answer, nothing of the list is lost.
    QFETCH(EditorVariant, variant);
    QFETCH(QString, choice);
    QFETCH(bool, closes);
    QFETCH(QByteArray, saved);

    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QByteArray handEdit = QStringLiteral("08:00     週末の朝ごはん🍳\r\n07:30     起きる\r\n").toUtf8();
    QVERIFY(writeBytes(dir.alarmFile(), handEdit));
    FakeSpeech speech;
    {
        // Unchanged, it closes at once and is not written.
        Form10 form(variant, speech, dir.dataDir());
        QVERIFY(!form.load());
        form.show();
        Chooser chooser(QStringLiteral("KeepUtf8"));
        QVERIFY(form.close());
        // Without a change there is nothing to save, so the character raises no question, and the
        // bytes keep their unsorted order.
        QVERIFY(chooser.texts.isEmpty());
        QCOMPARE(readBytes(dir.alarmFile()), handEdit);
    }

    auto form = std::make_unique<Form10>(variant, speech, dir.dataDir());
    QVERIFY(!form->load());
    form->show();
    // Added through the logic, past the boxes and the button. Its purpose is to make the list
    // differ from the file, so that closing has to save.
    QCOMPARE(form->logic().add(QStringLiteral("12:00"), QStringLiteral("昼")).status,
             EditorLogic::AddResult::Status::Added);
    const QStringList typed = form->logic().list().entries();
    {
        Chooser chooser(choice);
        QCOMPARE(form->close(), closes);
        QCOMPARE(chooser.texts.size(), 1);
        // One Japanese voice, naming the character.
        const QString said = chooser.texts.first() + chooser.buttons.join(QLatin1Char(' '));
        QVERIFY2(said.contains(QStringLiteral("「🍳」(U+1F373)")), qPrintable(said));
        // The box must speak to the user in plain Japanese and not pass on the English wording of
        // an error.
        QVERIFY2(!said.contains(QStringLiteral("cannot")) && !said.contains(QStringLiteral("code page")),
                 qPrintable(said));
    }
    QCOMPARE(readBytes(dir.alarmFile()), saved);
    // The file at this path exists only after the choice to keep UTF-8, so leaving the characters
    // out must not create it.
    QCOMPARE(QFileInfo::exists(alarmEncodingPath(dir.dataDir())), choice == QLatin1String("KeepUtf8"));
    if (!closes) {
        // Still open with all that was typed; it closes once the character is gone.
        QVERIFY(form->isVisible());
        QCOMPARE(form->logic().list().entries(), typed);
        QCOMPARE(typed.at(1), QStringLiteral("08:00     週末の朝ごはん🍳"));
        // Row 1 of the sorted list 07:30, 08:00, 12:00 is the entry with the character. Once it is
        // gone, the rest saves as usual without a question.
        form->logic().remove(1);
        Chooser chooser {QString()};
        QVERIFY(form->close());
        QVERIFY(chooser.texts.isEmpty());
        QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     起きる", "12:00     昼"}));
        return;
    }
    // The first window is gone before the next one opens, so what that one knows can come only
    // from the files.
    form.reset();

    // Read back as saved; a later save keeps the choice without asking again.
    Form10 again(variant, speech, dir.dataDir());
    QVERIFY(!again.load());
    QCOMPARE(again.logic().list().entries(), splitRecords(TextFile::decode(saved).text));
    again.show();
    QCOMPARE(again.logic().add(QStringLiteral("23:00"), QStringLiteral("寝る")).status,
             EditorLogic::AddResult::Status::Added);
    Chooser chooser {QString()};
    QVERIFY(again.close());
    QVERIFY(chooser.texts.isEmpty());
    // 23:00 sorts last, so the new file is the old bytes plus one record, in UTF-8 or in the
    // ordinary encoding according to the earlier choice.
    if (choice == QLatin1String("KeepUtf8"))
        QCOMPARE(readBytes(dir.alarmFile()), saved + QStringLiteral("23:00     寝る\r\n").toUtf8());
    else
        QCOMPARE(readBytes(dir.alarmFile()), saved + crlfLines({"23:00     寝る"}));
}

void TestForm10::missingFileShowsDefault()
{
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    FakeSpeech speech;
    Form10 form(EditorVariant::Yoteicho, speech, dir.dataDir());
    QVERIFY(!form.load());
    QCOMPARE(form.logic().list().entries(), QStringList {defaultAlarmLine});
    // The window was neither shown nor closed, so it is load() that writes the default list to the
    // missing file.
    QCOMPARE(readBytes(dir.alarmFile()).size(), 50);
}

void TestForm10::closeAfterAnotherProgramSavedKeepsItsListAndSaysWhere()
{
    // Two copies open on one file: the first saves, then the second closes.
    Editor first(EditorVariant::Yoteicho, {"07:30     起きる"});
    FakeSpeech speech;
    Form10 second(EditorVariant::Yoteicho, speech, first.dir.dataDir());
    // Loaded before the first window saves, so this window does not know of the 09:00 entry.
    QVERIFY(!second.load());
    second.show();
    first.typeAndAdd(QStringLiteral("09:00"), QStringLiteral("歯医者"));
    QVERIFY(first.form->close());
    const QByteArray firstSaved = readBytes(first.dir.alarmFile());

    second.logic().add(QStringLiteral("22:00"), QStringLiteral("寝る"));
    ModalAnswerer answerer;
    QVERIFY(second.close());
    // The second window's list becomes the alarm file and is not merged with the first one's:
    // 09:00 is missing here.
    QCOMPARE(readBytes(first.dir.alarmFile()), crlfLines({"07:30     起きる", "22:00     寝る"}));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Yoteicho"));
    const QStringList kept = QDir(first.dir.dataDir()).entryList({QStringLiteral("Kanetoki.dat.*.bak")});
    QCOMPARE(kept.size(), 1);
    const QString keptPath = first.dir.dataDir() + u'/' + kept.first();
    QVERIFY2(answerer.seen.first().text.contains(keptPath), qPrintable(answerer.seen.first().text));
    // The list that was replaced is kept byte for byte in the .bak file, whose full path the box
    // tells the user.
    QCOMPARE(readBytes(keptPath), firstSaved);
}

void TestForm10::undecodableLineIsSavedBackAsItWas()
{
    // A line with bytes neither CP932 nor UTF-8 takes (a user-defined character from another
    // machine, a stray byte): the window closes, and the line is saved as it was read.
    TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QByteArray bad("12:00     \x85\x40\xff\r\n");
    // The bad line comes first in the file, although its time is the later one.
    QVERIFY(writeBytes(dir.alarmFile(), bad + crlfLines({"07:30     起きる"})));
    FakeSpeech speech;
    Form10 form(EditorVariant::Yoteicho, speech, dir.dataDir());
    QVERIFY(!form.load());
    form.show();
    form.logic().add(QStringLiteral("08:00"), QStringLiteral("出発"));
    ModalAnswerer answerer;
    QVERIFY(form.close());
    QCOMPARE(answerer.seen.size(), 0);
    // The line's time can still be read, so 12:00 moves to the end in sorted order while its odd
    // bytes are written back unchanged.
    QCOMPARE(readBytes(dir.alarmFile()), crlfLines({"07:30     起きる", "08:00     出発"}) + bad);
}

// The test class is defined in this .cpp with Q_OBJECT, so its generated moc code has to be
// included below.
QTEST_MAIN(TestForm10)
#include "tst_form10.moc"
