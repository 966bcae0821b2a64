// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Preference dialog inside the running Kotodoke: what the ticks use while it is open and after
// its close, the switch it shows and hands back, and End while it is open.
#include "AlarmTable.h"
#include "DataDir.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "PreferenceForm.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kanetoki;
using namespace kanetoki::test;

namespace {

const QDate today(2026, 12, 22);

// A running Kotodoke on a data directory of its own, its Timer1 stopped: the clock is given.
struct Running
{
    Running(const QStringList& alarms, const QByteArray& settings)
    {
        data.makeDataDir();
        writeBytes(data.alarmFile(), crlfLines(alarms));
        writeBytes(data.settingsFile(), settings);
        kotodoke = std::make_unique<Kotodoke>();
        started = kotodoke->claimInstance() == Kotodoke::Start::Running
            && kotodoke->load(speech) == Kotodoke::Start::Running;
        if (started) {
            form()->Timer1().stop();
            speech.spoken.clear(); // the warm-up text
        }
    }

    Form1* form() const { return kotodoke->form(); }

    // Preference chosen in the tray menu.
    PreferenceForm* preference()
    {
        for (QAction* action : form()->mTrayMenu()->actions()) {
            if (action->text() == QLatin1String("Preference"))
                action->trigger();
        }
        return kotodoke->preference();
    }

    // One tick; true when it put an alarm on the screen.
    bool tick(const QString& clock)
    {
        const bool before = form()->isVisible();
        form()->tickAt(clock, today);
        const bool shown = !before && form()->isVisible();
        form()->hide();
        return shown;
    }

    TempDataDir data;
    FakeSpeech speech;
    std::unique_ptr<Kotodoke> kotodoke;
    bool started = false;
};

QByteArray settingsWith(const char* value)
{
    return QByteArray("[Sound Effect]\r\nTimeSignal=") + value + "\r\n";
}

void addEntry(PreferenceForm* dialog, const QString& time, const QString& message)
{
    dialog->Combo1()->setEditText(time);
    dialog->Text1()->setText(message);
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
}

void deleteRow(PreferenceForm* dialog, int row)
{
    QTableView* list = dialog->List1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
}

int topLevelPreferenceForms()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<PreferenceForm*>(w) && w->isVisible() ? 1 : 0;
    return n;
}

} // namespace

class TestPreference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testSpeaksTheHourOfTheGivenClock_data();
    void testSpeaksTheHourOfTheGivenClock();
    void addedAlarmRingsOnlyAfterTheClose_data();
    void addedAlarmRingsOnlyAfterTheClose();
    void deletedEntryNoLongerRings_data();
    void deletedEntryNoLongerRings();
    void switchTakesEffectAtTheCloseAndShowsAtTheNextOpening_data();
    void switchTakesEffectAtTheCloseAndShowsAtTheNextOpening();
    void secondPreferenceRaisesTheOpenDialog();
    void dialogsAboutIsTheTrayMenus();
    void endWithTheDialogOpenWritesNothing();
    void unreadableListIsNotOpened();
    void voiceFromTheFileAndFromTheClose_data();
    void voiceFromTheFileAndFromTheClose();
    void scheduleInForceAfterTheClose();
};

void TestPreference::testSpeaksTheHourOfTheGivenClock_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("00:15, switch on") << "00:15:07" << settingsWith("ON") << "0時です";
    QTest::newRow("09:59, switch off") << "09:59:59" << settingsWith("OFF") << "9時です";
    QTest::newRow("10:00, switch off") << "10:00:00" << settingsWith("OFF") << "10時です";
    QTest::newRow("23:30, switch on") << "23:30:41" << settingsWith("ON") << "23時です";
}

void TestPreference::testSpeaksTheHourOfTheGivenClock()
{
    QFETCH(QString, clock);
    QFETCH(QByteArray, settings);
    QFETCH(QString, spoken);

    Running k({"12:00     昼"}, settings);
    QVERIFY(k.started);
    k.kotodoke->setClock([clock] { return clock; });
    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->Command4(), Qt::LeftButton);
    QCOMPARE(k.speech.spoken, QStringList {spoken});
    // Test changes nothing: no file written, the switch as it was.
    QCOMPARE(readBytes(k.data.settingsFile()), settings);
}

void TestPreference::addedAlarmRingsOnlyAfterTheClose_data()
{
    QTest::addColumn<QString>("lastTickOpen");
    QTest::addColumn<QString>("firstTickClosed");
    QTest::addColumn<bool>("rings");
    QTest::newRow("closed before its minute") << "07:29:40"
                                              << "07:30:00" << true;
    // Closed inside the minute: in force from the next tick, which is still the alarm's minute.
    QTest::newRow("closed inside its minute") << "07:30:00"
                                              << "07:30:01" << true;
    QTest::newRow("open through its minute") << "07:30:59"
                                             << "07:31:00" << false;
}

void TestPreference::addedAlarmRingsOnlyAfterTheClose()
{
    QFETCH(QString, lastTickOpen);
    QFETCH(QString, firstTickClosed);
    QFETCH(bool, rings);

    Running k({"12:00     昼"}, settingsWith("OFF"));
    QVERIFY(k.started);
    QVERIFY(!k.tick(QStringLiteral("07:29:10")));
    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    addEntry(dialog, QStringLiteral("7:30"), QStringLiteral("ごはん"));
    // The ticks go on while it is open, with the table as it was.
    for (const QString& clock : {QStringLiteral("07:29:40"), QStringLiteral("07:30:00"), QStringLiteral("07:30:59")}) {
        if (clock <= lastTickOpen)
            QVERIFY2(!k.tick(clock), qPrintable(clock));
    }
    QVERIFY(k.speech.spoken.isEmpty());

    QVERIFY(dialog->close());
    QVERIFY(!k.kotodoke->preference());
    QCOMPARE(readBytes(k.data.alarmFile()), crlfLines({"07:30     ごはん", "12:00     昼"}));
    QCOMPARE(k.kotodoke->table().DataCount(), 2);
    QCOMPARE(k.tick(firstTickClosed), rings);
    QCOMPARE(k.speech.spoken, rings ? QStringList {"ごはん"} : QStringList {});

    // The next day it comes either way.
    k.form()->tickAt(QStringLiteral("07:29:59"), today.addDays(1));
    k.form()->tickAt(QStringLiteral("07:30:00"), today.addDays(1));
    QVERIFY(k.speech.spoken.endsWith(QStringLiteral("ごはん")));
}

void TestPreference::deletedEntryNoLongerRings_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("first entry") << 0 << "07:30:00"
                                 << "12:00:00";
    QTest::newRow("last entry") << 1 << "12:00:00"
                                << "07:30:00";
}

void TestPreference::deletedEntryNoLongerRings()
{
    QFETCH(int, row);
    QFETCH(QString, deleted);
    QFETCH(QString, kept);

    Running k({"07:30     朝", "12:00     昼"}, settingsWith("OFF"));
    QVERIFY(k.started);
    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    deleteRow(dialog, row);
    QVERIFY(dialog->close());
    QCOMPARE(k.kotodoke->table().DataCount(), 1);
    QVERIFY(!k.tick(deleted));
    QVERIFY(k.tick(kept));
}

void TestPreference::switchTakesEffectAtTheCloseAndShowsAtTheNextOpening_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("turned off") << "ON"
                                << "OFF";
    QTest::newRow("turned on") << "OFF"
                               << "ON";
}

void TestPreference::switchTakesEffectAtTheCloseAndShowsAtTheNextOpening()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Lines of the user's own around the key, to be kept as they are.
    const QByteArray original = "; mine\r\n[Other]\r\nTimeSignal=keep\r\n\r\n[Sound Effect]\r\nVolume=3\r\nTimeSignal="
        + before.toLatin1() + "\r\nTail=x\r\n";
    Running k({"12:00     昼"}, original);
    QVERIFY(k.started);
    QCOMPARE(k.kotodoke->TimeSignalSetting(), before);

    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    QCOMPARE(dialog->Check1()->isChecked(), before == QLatin1String("ON"));
    dialog->Check1()->setChecked(after == QLatin1String("ON"));
    // Not in force while the dialog is open.
    k.tick(QStringLiteral("08:00:00"));
    QCOMPARE(k.speech.spoken, before == QLatin1String("ON") ? QStringList {"8時です"} : QStringList {});
    QVERIFY(dialog->close());

    QByteArray expected = original;
    expected.replace(QByteArray("TimeSignal=").append(before.toLatin1()),
                     QByteArray("TimeSignal=").append(after.toLatin1()));
    QCOMPARE(readBytes(k.data.settingsFile()), expected);
    QCOMPARE(k.kotodoke->TimeSignalSetting(), after);

    k.speech.spoken.clear();
    k.tick(QStringLiteral("09:00:00"));
    QCOMPARE(k.speech.spoken, after == QLatin1String("ON") ? QStringList {"9時です"} : QStringList {});

    // Reopened and closed untouched: the change stays.
    dialog = k.preference();
    QVERIFY(dialog);
    QCOMPARE(dialog->Check1()->isChecked(), after == QLatin1String("ON"));
    QVERIFY(dialog->close());
    QCOMPARE(readBytes(k.data.settingsFile()), expected);
    QCOMPARE(k.kotodoke->TimeSignalSetting(), after);
}

// The Preference dialog's "?" is Kotodoke's About box, the one the tray menu shows.
void TestPreference::dialogsAboutIsTheTrayMenus()
{
    QCOMPARE(PreferenceForm::kotodokeAboutText, Form1::aboutApplicationText);
}

void TestPreference::secondPreferenceRaisesTheOpenDialog()
{
    Running k({"07:30     朝", "12:00     昼"}, settingsWith("ON"));
    QVERIFY(k.started);
    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    deleteRow(dialog, 0);
    dialog->Text1()->setText(QStringLiteral("書きかけ"));
    dialog->Check1()->setChecked(false);

    // Another window in front, and the file changed behind the dialog.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QVERIFY(writeBytes(k.data.alarmFile(), crlfLines({"06:00     別"})));

    QCOMPARE(k.preference(), dialog);
    QCOMPARE(topLevelPreferenceForms(), 1);
    QTRY_VERIFY(dialog->isActiveWindow());
    QCOMPARE(dialog->List1()->model()->rowCount(), 1);
    QCOMPARE(dialog->Text1()->text(), QStringLiteral("書きかけ"));
    QVERIFY(!dialog->Check1()->isChecked());

    // Once closed, the next Preference opens it afresh, from the file. The close saves the dialog's
    // list over the file changed behind it, keeping that version aside, and says so in a box.
    QString notice;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&notice] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            notice = box->text();
            box->close();
        }
    });
    answer.start(10);
    QVERIFY(dialog->close());
    answer.stop();
    QVERIFY2(notice.contains(QStringLiteral(".bak")), qPrintable(notice));
    QCOMPARE(QDir(k.data.dataDir()).entryList({QStringLiteral("Kanetoki.dat.*.bak")}).size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = k.preference();
    QVERIFY(dialog);
    QCOMPARE(topLevelPreferenceForms(), 1);
    QCOMPARE(dialog->List1()->model()->rowCount(), 1);
    QVERIFY(dialog->Text1()->text().isEmpty());
    QVERIFY(!dialog->Check1()->isChecked()); // the switch as the close left it
}

void TestPreference::endWithTheDialogOpenWritesNothing()
{
    Running k({"07:30     朝", "12:00     昼"}, settingsWith("ON"));
    QVERIFY(k.started);
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (const QString& path : {k.data.alarmFile(), k.data.settingsFile()}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray alarms = readBytes(k.data.alarmFile());
    const QByteArray settings = readBytes(k.data.settingsFile());

    QPointer<PreferenceForm> dialog = k.preference();
    QVERIFY(dialog);
    addEntry(dialog, QStringLiteral("8:00"), QStringLiteral("出発"));
    dialog->Check1()->setChecked(false);

    k.form()->mEnd_Click();
    k.kotodoke->unload();
    QVERIFY(!dialog);
    k.kotodoke.reset();

    QCOMPARE(readBytes(k.data.alarmFile()), alarms);
    QCOMPARE(readBytes(k.data.settingsFile()), settings);
    QCOMPARE(QFileInfo(k.data.alarmFile()).lastModified(), old);
    QCOMPARE(QFileInfo(k.data.settingsFile()).lastModified(), old);
    const QStringList left = QDir(k.data.dataDir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        QVERIFY2(!name.contains(QLatin1String(".dat")) || name == QLatin1String("Kanetoki.dat"), qPrintable(name));
}

void TestPreference::unreadableListIsNotOpened()
{
    Running k({"07:30     朝"}, settingsWith("OFF"));
    QVERIFY(k.started);
    QVERIFY(QFile::remove(k.data.alarmFile()));
    QVERIFY(QDir().mkdir(k.data.alarmFile()));

    QVERIFY(!k.preference());
    QCOMPARE(topLevelPreferenceForms(), 0);
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("PreferenceLoadError") && w->isVisible())
            box = qobject_cast<QMessageBox*>(w);
    }
    QVERIFY(box);
    QVERIFY(box->text().contains(k.data.alarmFile()));
    QVERIFY(!box->isModal());

    // The alarms in force go on, and nothing was written over the unreadable file.
    QVERIFY(k.tick(QStringLiteral("07:30:00")));
    QVERIFY(QFileInfo(k.data.alarmFile()).isDir());

    // Asked again: one report, not a pile of them; and it goes with the program.
    QVERIFY(!k.preference());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int reports = 0;
    QPointer<QWidget> last;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("PreferenceLoadError") && w->isVisible()) {
            ++reports;
            last = w;
        }
    }
    QCOMPARE(reports, 1);
    k.kotodoke->unload();
    QVERIFY(!last);
}

// The voice in force at start-up is the file's (its default where a value is missing or bad); the
// dialog shows it and its close puts the chosen one in force at once.
void TestPreference::voiceFromTheFileAndFromTheClose_data()
{
    QTest::addColumn<QByteArray>("voiceSection");
    QTest::addColumn<int>("engine");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("volume");
    QTest::newRow("none") << QByteArray() << int(VoiceSettings::Engine::Natural) << 1.0 << 100;
    QTest::newRow("all set") << QByteArray("[Voice]\r\nEngine=espeak\r\nSpeed=1.5\r\nVolume=30\r\n")
                             << int(VoiceSettings::Engine::Espeak) << 1.5 << 30;
    QTest::newRow("bad values") << QByteArray("[Voice]\r\nEngine=robot\r\nSpeed=9\r\nVolume=-4\r\n")
                                << int(VoiceSettings::Engine::Natural) << 1.0 << 100;
}

void TestPreference::voiceFromTheFileAndFromTheClose()
{
    QFETCH(QByteArray, voiceSection);
    QFETCH(int, engine);
    QFETCH(double, speed);
    QFETCH(int, volume);
    Running k({"07:30     起きる"}, "[Sound Effect]\r\nTimeSignal=OFF\r\n" + voiceSection);
    QVERIFY(k.started);
    const VoiceSettings fromFile {VoiceSettings::Engine(engine), speed, volume};
    QCOMPARE(k.speech.voice, fromFile);

    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    QCOMPARE(dialog->chosenVoice(), fromFile);
    dialog->volumeBox()->setValue(volume == 100 ? 50 : 100);
    // Not in force while the dialog is open.
    QCOMPARE(k.speech.voice, fromFile);
    QVERIFY(dialog->close());
    VoiceSettings chosen = fromFile;
    chosen.volume = volume == 100 ? 50 : 100;
    QCOMPARE(k.speech.voice, chosen);
    QCOMPARE(readVoiceSettings(k.data.dataDir()), chosen);
    QTRY_VERIFY(!k.kotodoke->preference());
    QCOMPARE(k.preference()->chosenVoice(), chosen);
}

// The dialog shows the [Schedule] read at start-up (a bad value as its default); its close puts the
// chosen schedule in force in the tick and the message screen at once, and the next opening shows it.
void TestPreference::scheduleInForceAfterTheClose()
{
    Running k({"07:30     起きる"},
              "[Sound Effect]\r\nTimeSignal=OFF\r\n[Schedule]\r\nSnoozeMinutes=many\r\nGraceMinutes=30\r\n");
    QVERIFY(k.started);
    PreferenceForm* dialog = k.preference();
    QVERIFY(dialog);
    QCOMPARE(dialog->snoozeBox()->value(), 5);
    QCOMPARE(dialog->graceBox()->value(), 30);
    dialog->snoozeBox()->setValue(12);
    dialog->quietCheck()->setChecked(true);
    // Not in force while the dialog is open.
    QCOMPARE(k.form()->alarmTick().schedule().settings().snoozeMinutes, 5);
    QVERIFY(dialog->close());

    ScheduleSettings chosen;
    chosen.snoozeMinutes = 12;
    chosen.graceMinutes = 30;
    chosen.quietFrom = 23 * 60;
    chosen.quietTo = 6 * 60 + 59;
    QCOMPARE(k.kotodoke->scheduleSettings(), chosen);
    QCOMPARE(k.form()->alarmTick().schedule().settings(), chosen);
    QVERIFY(k.form()->hintLabel()->text().contains(QStringLiteral("12")));
    QCOMPARE(ScheduleSettings::read(settingsFilePath(k.data.dataDir())), chosen);
    QTRY_VERIFY(!k.kotodoke->preference());
    QCOMPARE(k.preference()->chosenSchedule(), chosen);
}

QTEST_MAIN(TestPreference)
#include "tst_preference.moc"
