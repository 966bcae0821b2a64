// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Kotodoke's Preference form: its extra controls, the Test button, and what its close writes.
#include "PreferenceForm.h"

#include "RuleControls.h"

#include "AlarmFile.h"
#include "AlarmTable.h"
#include "DataDir.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using namespace kanetoki;
using namespace kanetoki::test;

namespace {

// Members are destroyed in reverse order of declaration, so the form goes before the table, the
// speech and the directory it works on. Keep form below those three.
struct Dialog
{
    // The defaults give each dialog two entries, 07:30 and 12:00, in time order. Several tests
    // below compare against exactly these two, so changing them changes the expected files and
    // table keys as well.
    explicit Dialog(const QString& setting, const QStringList& lines = {"07:30     起きる", "12:00     昼"},
                    const VoiceSettings& voice = {})
    {
        // The directory has to exist before the alarm file can be written into it, and the file
        // has to be there before both the table and the form load it.
        dir.makeDataDir();
        writeBytes(dir.alarmFile(), crlfLines(lines));
        table.DataLoad(dir.alarmFile());
        form = std::make_unique<PreferenceForm>(speech, dir.dataDir(), table, setting);
        // The voice is handed over before load() and show(), so a test sees the controls as a user
        // would on opening the dialog.
        form->setVoiceSettings(voice);
        // The result is kept, not checked here, so that a test can assert on it itself.
        error = form->load();
        form->show();
    }

    TempDataDir dir;
    FakeSpeech speech;
    AlarmTable table;
    std::unique_ptr<PreferenceForm> form;
    MaybeError error;
};

// Flattens the table to one "time|message" string per row, such as "07:30|起きる", so a single
// comparison covers the rows, their order and their number.
QStringList tableKeys(const AlarmTable& table)
{
    QStringList keys;
    for (int i = 0; i < table.DataCount(); ++i)
        keys << table.row(i).timeKey + QLatin1Char('|') + table.row(i).message;
    return keys;
}

} // namespace

class TestPreferenceForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots as test functions. A slot whose name ends in _data is not run
    // as a test: it fills the rows for the slot of the same name without the suffix, so the two
    // must be renamed together.
    void layout();
    void tabOrderGoesOnToTestAndSwitch();
    void escClosesAsTheCloseBoxDoes_data();
    void escClosesAsTheCloseBoxDoes();
    void aboutButtonShowsKotodokes();
    void switchShowsSettingInForce_data();
    void switchShowsSettingInForce();
    void testSpeaksHour_data();
    void testSpeaksHour();
    void closeSavesReloadsAndWritesSwitch_data();
    void closeSavesReloadsAndWritesSwitch();
    void closeCreatesMissingSettingsFile();
    void closeKeepsRestOfSettingsFile();
    void failedSaveChangesNothingElse();
    void closeWithNothingChangedWritesNothing_data();
    void closeWithNothingChangedWritesNothing();
    void voiceShowsSettingInForce_data();
    void voiceShowsSettingInForce();
    void testSpeaksWithTheVoiceAsSet();
    void closeWritesAndAppliesTheVoice();
    void scheduleShownWrittenAndApplied_data();
    void scheduleShownWrittenAndApplied();
};

void TestPreferenceForm::layout()
{
    Dialog d(QStringLiteral("OFF"));
    PreferenceForm* f = d.form.get();
    QCOMPARE(f->windowTitle(), QStringLiteral("Kanetoki Setting"));
    // Never smaller than the twips layout's 4410 x 7170 twips; the frames one below the other, as
    // wide as the list's, their controls inside them.
    QVERIFY(f->width() >= 294 && f->height() >= 478);
    // Listed from top to bottom, because the loops below compare each frame with the one before it
    // and take frames[0], the list's frame, as the model for position and width.
    const QList<QGroupBox*> frames {f->Frame1(), f->Frame2(), f->voiceFrame(), f->scheduleFrame()};
    for (qsizetype i = 1; i < frames.size(); ++i) {
        // QRect::bottom() is the last row inside the rectangle (top + height - 1), so a strict
        // comparison already rules out overlap while letting two frames touch.
        QVERIFY(frames[i]->geometry().top() > frames[i - 1]->geometry().bottom());
        QCOMPARE(frames[i]->x(), frames[0]->x());
        QCOMPARE(frames[i]->width(), frames[0]->width());
    }
    QVERIFY(f->Check1()->geometry().right() < f->Command4()->geometry().left());
    // A child's geometry is in its parent's coordinates, so the lowest control is measured against
    // the height of its frame and not against the frame's own geometry.
    QVERIFY(f->everyMonitorCheck()->geometry().bottom() < f->scheduleFrame()->height());
    QCOMPARE(f->voiceCombo()->count(), 2);
    QCOMPARE(f->Frame2()->title(), QStringLiteral("Effect"));
    QCOMPARE(f->Check1()->text(), QStringLiteral("時報"));
    QCOMPARE(f->Command4()->text(), QStringLiteral("Test"));
    QCOMPARE(f->Command1()->text(), QStringLiteral("追加"));

    // Taller, the list grows and the frames below it move down; wider, every frame widens.
    QList<QRect> before;
    // The rectangles are copied before the resize. The checks afterwards are all relative to them,
    // so they do not depend on the font or style in use.
    for (QGroupBox* g : frames)
        before << g->geometry();
    f->resize(f->width() + 40, f->height() + 50);
    // Layouts may settle only once events are processed, hence the retrying comparison. The first
    // frame takes up all of the extra size: its right edge moves by 40 and its bottom by 50.
    QTRY_COMPARE(f->Frame1()->geometry(), before[0].adjusted(0, 0, 40, 50));
    // The first frame is settled by now. The others move down by the full 50 and widen by 40, but
    // keep their height.
    for (qsizetype i = 1; i < frames.size(); ++i)
        QCOMPARE(frames[i]->geometry(), before[i].translated(0, 50).adjusted(0, 0, 40, 0));
}

void TestPreferenceForm::tabOrderGoesOnToTestAndSwitch()
{
    Dialog d(QStringLiteral("OFF"));
    PreferenceForm* f = d.form.get();
    f->activateWindow();
    // Focus can be taken only once the window is active, and the window system may grant that
    // late. The walk starts from Command2, so the wait below must succeed before the first Tab is
    // sent.
    f->Command2()->setFocus();
    QTRY_VERIFY(f->Command2()->hasFocus());
    // As the controls stand: Delete, Add, then the frames below, each left to right.
    QList<QWidget*> order;
    // The expected order ends with the list: after the last check box, Tab wraps round to the top
    // of the form.
    order << f->Command1() << f->Check1() << f->Command4() << f->voiceCombo() << f->speedBox() << f->volumeBox()
          << f->snoozeBox() << f->graceBox() << f->quietCheck() << f->everyMonitorCheck()
          << f->List1(); // the quiet hours' times are off while the box is
    // Each Tab goes to whatever holds the focus at that moment, so every step starts where the
    // last one ended and the first wrong stop fails the test.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestPreferenceForm::escClosesAsTheCloseBoxDoes_data()
{
    // The values are object names, looked up with findChild(), so they must match the names set on
    // the widgets.
    QTest::addColumn<QString>("focus");
    QTest::newRow("list") << "List1";
    QTest::newRow("time box") << "Combo1";
    QTest::newRow("message box") << "Text1";
    QTest::newRow("snooze box") << "SnoozeBox";
    QTest::newRow("Test button") << "Command4";
}

void TestPreferenceForm::escClosesAsTheCloseBoxDoes()
{
    QFETCH(QString, focus);
    Dialog d(QStringLiteral("OFF"));
    QSignalSpy applied(d.form.get(), &PreferenceForm::timeSignalApplied);
    d.form->activateWindow();
    QWidget* w = d.form->findChild<QWidget*>(focus);
    QVERIFY(w);
    w->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
    // Added through the logic and not the controls, so the focus stays where the row put it. It
    // also gives the close something to save: the new 08:00 entry must land between 07:30 and
    // 12:00 in the file.
    d.form->logic().add(QStringLiteral("08:00"), QStringLiteral("出発"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The key press may not have closed the window by the time it returns, so visibility is
    // polled.
    QTRY_VERIFY(!d.form->isVisible());
    // Closed with its close steps: the list saved, the switch handed back.
    QCOMPARE(readBytes(d.dir.alarmFile()), crlfLines({"07:30     起きる", "08:00     出発", "12:00     昼"}));
    QCOMPARE(applied.size(), 1);
}

void TestPreferenceForm::aboutButtonShowsKotodokes()
{
    Dialog d(QStringLiteral("OFF"));
    QStringList titles;
    QTimer answer;
    // The box holds up the click that opens it until it is closed, so something must answer it
    // from inside its event loop. The timer does that, noting the title first.
    QObject::connect(&answer, &QTimer::timeout, [&titles] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            titles << modal->windowTitle();
            modal->close();
        }
    });
    // Has to run before the clicks: once a box is open, the test function itself gets no further.
    answer.start(5);
    QTest::mouseClick(d.form->aboutButton(), Qt::LeftButton);
    // The second way to the same box. One title from the button and one from this double click
    // make the two expected below.
    QTest::mouseDClick(d.form->Label2(), Qt::LeftButton);
    answer.stop();
    QCOMPARE(titles, (QStringList {"Kotodoke のバージョン情報", "Kotodoke のバージョン情報"}));
}

void TestPreferenceForm::switchShowsSettingInForce_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("checked");
    // Only the exact text "ON" ticks the box. Lower case, a trailing space and an empty value all
    // leave it clear.
    QTest::newRow("ON") << "ON" << true;
    QTest::newRow("OFF") << "OFF" << false;
    QTest::newRow("lower case is not ON") << "on" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("with a space") << "ON " << false;
}

void TestPreferenceForm::switchShowsSettingInForce()
{
    QFETCH(QString, setting);
    QFETCH(bool, checked);
    Dialog d(setting);
    QCOMPARE(d.form->Check1()->isChecked(), checked);
}

void TestPreferenceForm::testSpeaksHour_data()
{
    // The minutes and seconds are dropped, not rounded, and the hour loses its leading zero:
    // "09:59:59" is spoken as 9, "00:15:00" as 0.
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("00:15") << "00:15:00"
                           << "0時です";
    QTest::newRow("07:45") << "07:45:30"
                           << "7時です";
    QTest::newRow("09:59") << "09:59:59"
                           << "9時です";
    QTest::newRow("10:00") << "10:00:00"
                           << "10時です";
    QTest::newRow("14:05") << "14:05:00"
                           << "14時です";
    QTest::newRow("23:30") << "23:30:00"
                           << "23時です";
}

void TestPreferenceForm::testSpeaksHour()
{
    QFETCH(QString, clock);
    QFETCH(QString, spoken);
    // The switch does not matter: Test speaks whether it is on or off.
    for (const QString& setting : {QStringLiteral("ON"), QStringLiteral("OFF")}) {
        // A new dialog for each setting brings a new FakeSpeech, so the spoken list must hold this
        // one phrase and nothing left over from the previous pass.
        Dialog d(setting);
        // Replaces the clock the form reads, so the hour does not depend on when the test runs.
        d.form->setClock([clock] { return clock; });
        QTest::mouseClick(d.form->Command4(), Qt::LeftButton);
        QCOMPARE(d.speech.spoken, QStringList {spoken});
    }
}

void TestPreferenceForm::closeSavesReloadsAndWritesSwitch_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("after");
    QTest::newRow("switched on") << "OFF" << true << "ON";
    QTest::newRow("switched off") << "ON" << false << "OFF";
    // An untouched switch is a case of its own: the signal is still expected once, carrying "ON".
    QTest::newRow("left on") << "ON" << true << "ON";
}

void TestPreferenceForm::closeSavesReloadsAndWritesSwitch()
{
    QFETCH(QString, before);
    QFETCH(bool, check);
    QFETCH(QString, after);

    Dialog d(before);
    // load() returns an error only when it fails, so the negation means success.
    QVERIFY(!d.error);
    QVERIFY(!IniDefault(d.dir.dataDir()));
    QSignalSpy applied(d.form.get(), &PreferenceForm::timeSignalApplied);

    // Delete the last entry of the old list and add one.
    QTableView* list = d.form->List1();
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates.
    // Row 1 is the 12:00 entry, which the next click on Command2 removes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QTest::mouseClick(d.form->Command2(), Qt::LeftButton);
    // Typed without its leading zero on purpose: the saved file and the table must both hold it as
    // 08:00.
    d.form->Combo1()->setEditText(QStringLiteral("8:00"));
    d.form->Text1()->setText(QStringLiteral("出発"));
    QTest::mouseClick(d.form->Command1(), Qt::LeftButton);
    d.form->Check1()->setChecked(check);

    // While the dialog is open, the running program keeps the table it had.
    QCOMPARE(tableKeys(d.table), (QStringList {"07:30|起きる", "12:00|昼"}));

    // The close does three things checked below: it saves the list, reloads the running program's
    // table from it, and writes the switch before handing it on through the signal.
    QVERIFY(d.form->close());
    QCOMPARE(readBytes(d.dir.alarmFile()), crlfLines({"07:30     起きる", "08:00     出発"}));
    QCOMPARE(tableKeys(d.table), (QStringList {"07:30|起きる", "08:00|出発"}));
    QCOMPARE(IniRead(d.dir.dataDir()), after);
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first().first().toString(), after);
}

void TestPreferenceForm::closeCreatesMissingSettingsFile()
{
    Dialog d(QStringLiteral("OFF"));
    // The fixture writes only the alarm file, so the settings file must be created by the close.
    QVERIFY(!QFileInfo::exists(d.dir.settingsFile()));
    d.form->Check1()->setChecked(true);
    QVERIFY(d.form->close());
    QVERIFY(QFileInfo::exists(d.dir.settingsFile()));
    QCOMPARE(IniRead(d.dir.dataDir()), QStringLiteral("ON"));
}

void TestPreferenceForm::closeKeepsRestOfSettingsFile()
{
    Dialog d(QStringLiteral("ON"));
    const QByteArray original = "; mine\r\n[Other]\r\nKey=1\r\n[Sound Effect]\r\nTimeSignal=ON\r\nVolume=3\r\n";
    // Written after the form has loaded, so the close must start from what is on disk at that
    // moment and not from anything read earlier.
    QVERIFY(writeBytes(d.dir.settingsFile(), original));
    d.form->Check1()->setChecked(false);
    QVERIFY(d.form->close());
    // The expected bytes are the original with one value replaced. A lost comment, a reordered
    // section or a changed line ending would therefore fail the comparison.
    QByteArray expected = original;
    expected.replace("TimeSignal=ON", "TimeSignal=OFF");
    QCOMPARE(readBytes(d.dir.settingsFile()), expected);
}

// Pins the order of the close steps: saving the list comes first, and when it fails the table, the
// settings file and the signal must all be left alone.
void TestPreferenceForm::failedSaveChangesNothingElse()
{
    Dialog d(QStringLiteral("OFF"));
    QVERIFY(!IniDefault(d.dir.dataDir()));
    const QByteArray settings = readBytes(d.dir.settingsFile());
    QSignalSpy applied(d.form.get(), &PreferenceForm::timeSignalApplied);
    d.form->Check1()->setChecked(true);
    QCOMPARE(d.form->logic().add(QStringLiteral("08:00"), QStringLiteral("出発")).status,
             EditorLogic::AddResult::Status::Added);
    // A directory under the alarm file's name makes the save fail without relying on file
    // permissions, which may not bind a privileged user.
    QVERIFY(QFile::remove(d.dir.alarmFile()));
    QVERIFY(QDir().mkdir(d.dir.alarmFile()));

    // Closes any modal box raised by the failed save, which would otherwise keep close() from
    // returning.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    answer.start(5);
    // QWidget::close() returns false when the close event is refused, which leaves the window open
    // with the user's edits.
    QVERIFY(!d.form->close());
    answer.stop();

    QVERIFY(d.form->isVisible());
    // The two entries from the fixture and the one added above: the unsaved edit is still there to
    // be tried again.
    QCOMPARE(d.form->logic().list().count(), 3);
    QCOMPARE(tableKeys(d.table), (QStringList {"07:30|起きる", "12:00|昼"}));
    QCOMPARE(readBytes(d.dir.settingsFile()), settings);
    QCOMPARE(applied.size(), 0);
}

void TestPreferenceForm::closeWithNothingChangedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("list");
    // Out of time order, so a needless save that sorted the entries would show up in the byte
    // comparison.
    QTest::newRow("code page 932, out of order") << crlfLines({"12:00     昼", "07:30     起きる"});
    // Code page 932 cannot store the emoji: an unchanged list must close all the same.
    QTest::newRow("hand-edited UTF-8") << QStringLiteral("08:00     週末の朝ごはん🍳\r\n").toUtf8();
}

void TestPreferenceForm::closeWithNothingChangedWritesNothing()
{
    QFETCH(QByteArray, list);
    Dialog d(QStringLiteral("ON"));
    QVERIFY(!IniDefault(d.dir.dataDir()));
    QVERIFY(writeBytes(d.dir.settingsFile(), "[Sound Effect]\r\nTimeSignal=ON\r\n"));
    QVERIFY(writeBytes(d.dir.alarmFile(), list));
    // The fixture's form has loaded the default list, so it is dropped and a new one loads this
    // row's file. The reset comes first because assigning alone would build the new form while the
    // old one still existed.
    d.form.reset();
    d.form = std::make_unique<PreferenceForm>(d.speech, d.dir.dataDir(), d.table, QStringLiteral("ON"));
    QVERIFY(!d.form->load());
    d.form->show();
    // Hidden files are listed too, so a temporary or backup file left behind by the close would be
    // noticed, not just a changed one.
    const QStringList before = QDir(d.dir.dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // A change undone is no change.
    d.form->Check1()->setChecked(false);
    d.form->Check1()->setChecked(true);
    QSignalSpy applied(d.form.get(), &PreferenceForm::timeSignalApplied);

    QTimer answer;
    // Boxes are counted as well as closed. Without the count, an error box over the emoji would be
    // dismissed by the timer and could go unnoticed.
    int boxes = 0;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++boxes;
            modal->close();
        }
    });
    answer.start(5);
    QVERIFY(d.form->close());
    answer.stop();
    QCOMPARE(boxes, 0);
    QCOMPARE(readBytes(d.dir.alarmFile()), list);
    QCOMPARE(readBytes(d.dir.settingsFile()), QByteArray("[Sound Effect]\r\nTimeSignal=ON\r\n"));
    QCOMPARE(QDir(d.dir.dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    // Writing nothing does not mean saying nothing: the switch is still handed back once.
    QCOMPARE(applied.size(), 1);
    // The table must match the file on disk, one row per line. In the UTF-8 row that is 1, while
    // the fixture had loaded 2, so a table that was never reloaded would fail here.
    QCOMPARE(tableKeys(d.table).size(), list.count("\r\n"));
}

void TestPreferenceForm::voiceShowsSettingInForce_data()
{
    // The engine travels as an int because the same number serves as the combo box index: 0 for
    // Natural, 1 for Espeak.
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("volume");
    QTest::newRow("default") << int(VoiceSettings::Engine::Natural) << 1.0 << 100;
    QTest::newRow("espeak, slow, quiet") << int(VoiceSettings::Engine::Espeak) << 0.5 << 0;
    QTest::newRow("natural, fast") << int(VoiceSettings::Engine::Natural) << 2.0 << 35;
}

void TestPreferenceForm::voiceShowsSettingInForce()
{
    QFETCH(int, engine);
    QFETCH(double, speed);
    QFETCH(int, volume);
    const VoiceSettings voice {VoiceSettings::Engine(engine), speed, volume};
    Dialog d(QStringLiteral("OFF"), {"07:30     起きる"}, voice);
    QCOMPARE(d.form->voiceCombo()->currentIndex(), engine);
    QCOMPARE(d.form->speedBox()->value(), speed);
    QCOMPARE(d.form->volumeBox()->value(), volume);
    // The voice is also rebuilt from the controls, so nothing may be lost on the way in and out.
    QCOMPARE(d.form->chosenVoice(), voice);
}

// Test speaks with the controls as they are, before the dialog is closed, and the voice in force
// stays as it was until then.
void TestPreferenceForm::testSpeaksWithTheVoiceAsSet()
{
    Dialog d(QStringLiteral("OFF"));
    d.form->setClock([] { return QStringLiteral("07:00:00"); });
    // Index 1 is Espeak. All three controls are moved off their defaults, so a value not taken
    // from its control shows up in spokenWith.
    d.form->voiceCombo()->setCurrentIndex(1);
    d.form->speedBox()->setValue(1.5);
    d.form->volumeBox()->setValue(40);
    QTest::mouseClick(d.form->Command4(), Qt::LeftButton);
    QCOMPARE(d.speech.spoken, QStringList {QStringLiteral("7時です")});
    QCOMPARE(d.speech.spokenWith, (QList<VoiceSettings> {{VoiceSettings::Engine::Espeak, 1.5, 40}}));
    QCOMPARE(d.speech.voice, VoiceSettings {});
}

// The close writes [Voice] (only when the voice changed, the rest of the file byte for byte) and
// hands the voice back to be in force.
void TestPreferenceForm::closeWritesAndAppliesTheVoice()
{
    // "ON" agrees with the file written below, so the switch is unchanged and any difference in
    // the file comes from the voice.
    Dialog d(QStringLiteral("ON"));
    const QByteArray original = "; mine\r\n[Sound Effect]\r\nTimeSignal=ON\r\n[Voice]\r\nSpeed=fast\r\n";
    QVERIFY(writeBytes(d.dir.settingsFile(), original));
    QSignalSpy applied(d.form.get(), &PreferenceForm::voiceApplied);
    d.form->voiceCombo()->setCurrentIndex(1);
    d.form->speedBox()->setValue(0.75);
    d.form->volumeBox()->setValue(60);
    QVERIFY(d.form->close());
    // The unusable "Speed=fast" is replaced where it stands, and the keys that were missing are
    // added after it, still inside [Voice].
    QCOMPARE(readBytes(d.dir.settingsFile()),
             QByteArray("; mine\r\n[Sound Effect]\r\nTimeSignal=ON\r\n[Voice]\r\nSpeed=0.75\r\nEngine=espeak\r\n"
                        "Volume=60\r\n"));
    const VoiceSettings chosen {VoiceSettings::Engine::Espeak, 0.75, 60};
    QCOMPARE(readVoiceSettings(d.dir.dataDir()), chosen);
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first().first().value<VoiceSettings>(), chosen);
}

// The schedule the dialog shows is the one in force (as Kotodoke read it from the file); the close
// writes only the keys the user changed, every other byte kept, and hands the chosen schedule back.
// Whatever the file holds, the settings read back from it are the ones handed back.
void TestPreferenceForm::scheduleShownWrittenAndApplied_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("shown"); // snooze|grace|quiet hours|every or primary
    QTest::addColumn<QString>("set"); // the same, what the controls are set to before the close
    QTest::addColumn<QByteArray>("written");

    const QByteArray head = "; mine\r\n[Sound Effect]\r\nTimeSignal=ON\r\n";
    // Each of the four values is unusable in its own way: not a number, negative, an hour past 23,
    // and an unknown word. The form must show the defaults without correcting the file.
    const QByteArray bad = head
        + "[Schedule]\r\nSnoozeMinutes=abc\r\nGraceMinutes=-3\r\nQuietHours=25:00-07:00\r\n"
          "Monitors=some\r\n";
    // There is no GraceMinutes here, so the rows using it show the default 10 beside the values
    // from the file.
    const QByteArray hand = head + "[Schedule]\r\nSnoozeMinutes=300\r\nQuietHours=22:30-07:00\r\nMonitors=primary\r\n";
    QTest::newRow("no section, untouched") << head << "5|10||every"
                                           << "5|10||every" << head;
    // With no [Schedule] section in the file, it is added at the end with all four keys.
    QTest::newRow("no section, all changed")
        << head << "5|10||every"
        << "1|0|23:00-06:59|primary"
        << head + "[Schedule]\r\nSnoozeMinutes=1\r\nGraceMinutes=0\r\nQuietHours=23:00-06:59\r\nMonitors=primary\r\n";
    QTest::newRow("bad values are the defaults, kept untouched") << bad << "5|10||every"
                                                                 << "5|10||every" << bad;
    // Only the snooze goes from 5 to 60, so only its line is rewritten. The other three lines stay
    // as they were, even though the form showed defaults for them.
    QTest::newRow("bad values, one changed") << bad << "5|10||every"
                                             << "60|10||every"
                                             << head
            + "[Schedule]\r\nSnoozeMinutes=60\r\nGraceMinutes=-3\r\nQuietHours=25:00-07:00\r\n"
              "Monitors=some\r\n";
    QTest::newRow("hand edit beyond the controls, untouched") << hand << "300|10|22:30-07:00|primary"
                                                              << "300|10|22:30-07:00|primary" << hand;
    // Turning the quiet hours off leaves the key with an empty value. GraceMinutes goes from 10 to
    // 120 and, being absent, is added at the end, while the unchanged 300 keeps its line.
    QTest::newRow("quiet hours off, every monitor")
        << hand << "300|10|22:30-07:00|primary"
        << "300|120||every"
        << head + "[Schedule]\r\nSnoozeMinutes=300\r\nQuietHours=\r\nMonitors=every\r\nGraceMinutes=120\r\n";
}

void TestPreferenceForm::scheduleShownWrittenAndApplied()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, shown);
    QFETCH(QString, set);
    QFETCH(QByteArray, written);

    TempDataDir dir;
    dir.makeDataDir();
    writeBytes(dir.alarmFile(), crlfLines({"07:30     起きる"}));
    QVERIFY(writeBytes(dir.settingsFile(), original));
    FakeSpeech speech;
    AlarmTable table;
    table.DataLoad(dir.alarmFile());
    // Declared last, so it is destroyed before the speech, table and directory it was given.
    PreferenceForm form(speech, dir.dataDir(), table, QStringLiteral("ON"));
    // The schedule comes from the same reader that checks the file after the close, so both ends
    // of the test judge its values alike.
    form.setScheduleSettings(ScheduleSettings::read(dir.settingsFile()));
    QVERIFY(!form.load());
    form.show();

    // Renders the controls in the format of the "shown" and "set" columns, for example
    // "300|10|22:30-07:00|primary". With the quiet hours off the third part is empty, whatever the
    // time boxes hold.
    auto controls = [&] {
        QString quiet;
        if (form.quietCheck()->isChecked())
            quiet = form.quietFromEdit()->time().toString(u"HH:mm") + u'-'
                + form.quietToEdit()->time().toString(u"HH:mm");
        return QStringLiteral("%1|%2|%3|%4")
            .arg(form.snoozeBox()->value())
            .arg(form.graceBox()->value())
            .arg(quiet, form.everyMonitorCheck()->isChecked() ? QStringLiteral("every") : QStringLiteral("primary"));
    };
    QCOMPARE(controls(), shown);
    QCOMPARE(form.quietFromEdit()->isEnabled(), form.quietCheck()->isChecked());

    // split() keeps empty parts, so "5|10||every" still gives four: "5", "10", "" and "every". The
    // indexes below rely on that.
    const QStringList parts = set.split(u'|');
    form.snoozeBox()->setValue(parts[0].toInt());
    form.graceBox()->setValue(parts[1].toInt());
    form.quietCheck()->setChecked(!parts[2].isEmpty());
    if (!parts[2].isEmpty()) {
        // In "23:00-06:59" the first five characters are the start and the text from index 6 is
        // the end, with the hyphen at index 5 skipped.
        form.quietFromEdit()->setTime(QTime::fromString(parts[2].left(5), u"HH:mm"));
        form.quietToEdit()->setTime(QTime::fromString(parts[2].mid(6), u"HH:mm"));
    }
    form.everyMonitorCheck()->setChecked(parts[3] == u"every");
    // Read back before the close, so a value a control had clamped or refused fails here and not
    // later as a puzzling difference in the file.
    QCOMPARE(controls(), set);
    // Zero minutes of grace is shown as words; any other value is the number followed by its unit,
    // such as "10 分".
    QCOMPARE(form.graceBox()->text(), parts[1] == u"0" ? QStringLiteral("遅れない") : parts[1] + QStringLiteral(" 分"));

    QSignalSpy applied(&form, &PreferenceForm::scheduleApplied);
    QVERIFY(form.close());
    QCOMPARE(readBytes(dir.settingsFile()), written);
    QCOMPARE(applied.size(), 1);
    const ScheduleSettings inForce = applied.first().first().value<ScheduleSettings>();
    // The schedule handed back must equal what a fresh read of the file gives, including the rows
    // where unusable values were left in place.
    QCOMPARE(inForce, ScheduleSettings::read(dir.settingsFile()));
    QCOMPARE(inForce.snoozeMinutes, parts[0].toInt());
    QCOMPARE(inForce.graceMinutes, parts[1].toInt());
    QCOMPARE(inForce.quietHoursText(), parts[2]);
    QCOMPARE(inForce.everyMonitor, parts[3] == u"every");
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPreferenceForm)
#include "tst_preferenceform.moc"
