// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferenceForm.h"

#include "RuleControls.h"
#include "Twips.h"

#include "AlarmTable.h"
#include "DataDir.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>

namespace kanetoki {

// Builds the Preference dialog on top of the alarm list window and carries the hour signal, voice
// and schedule between the values in force and the controls. The setters and constructor store
// those values, load() puts them in the controls, and the two chosen...() methods read the
// controls back. Nothing the user changes touches the stored members until closeSteps() runs;
// there each group is compared with its stored value, written if it differs, and announced by a
// signal. The Test button reads the controls directly, so it speaks with a voice not yet applied.
const QString PreferenceForm::kotodokeAboutText = QStringLiteral("Kotodoke のバージョン情報#Kotodoke コトドケ");

namespace {

// The voice's frame, below the hour signal's.
constexpr int voiceFrameTopTwips = 3825;
// Heights in twips, taken up in the sum that gives the window's first height; the frames
// themselves are sized by their layouts.
constexpr int voiceFrameHeightTwips = 1035;
// The schedule's frame, below the voice's.
constexpr int scheduleFrameTopTwips = voiceFrameTopTwips + voiceFrameHeightTwips + 60;
constexpr int scheduleFrameHeightTwips = 1410;
// Adds up to 7170 twips: 3885 + 1035 + 60 + 1410 + 60 + 720, the last for the rule rows Form10
// shows. A taller frame has to be counted here too.
constexpr int preferenceClientHeightTwips
    = 3885 + voiceFrameHeightTwips + 60 + scheduleFrameHeightTwips + 60 + Form10::ruleRowsHeightTwips;

// The controls' ranges; a value in force beyond them (a hand edit) is still shown as it is, and
// kept unless the user changes it.
constexpr int maxSnoozeControl = 60;
// Also the floor for the box's maximum: showSchedule() only ever raises it above this, never
// below.
constexpr int maxGraceControl = 120;

const QString hhmmFormat = QStringLiteral("HH:mm");

// Takes minutes since midnight, 0 to 1439: 1380 gives 23:00 and 419 gives 06:59. Beyond that range
// QTime is invalid.
QTime timeOfMinute(int minute)
{
    return QTime(minute / 60, minute % 60);
}

// The inverse of timeOfMinute(): 06:59 gives 6 * 60 + 59 = 419. Seconds are dropped.
int minuteOfTime(QTime t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

// Creates and lays out the controls but leaves most texts to CharaSet() and the values to load().
// The voice and schedule in force therefore have to be set between construction and load(), or the
// dialog shows the defaults. The table is kept by reference and must outlive the dialog.
PreferenceForm::PreferenceForm(SpeechSink& speech, const QString& dataDir, AlarmTable& table,
                               const QString& timeSignalSetting, QWidget* parent)
    : Form10(EditorVariant::Kotodoke, speech, dataDir, parent)
    , m_table(table)
    , m_timeSignalSetting(timeSignalSetting)
    , m_clock([] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); })
{
    setObjectName(QStringLiteral("PreferenceForm"));
    setClientHeightTwips(preferenceClientHeightTwips);

    m_frame2 = new QGroupBox(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));

    m_check1 = new QCheckBox(m_frame2);
    m_check1->setObjectName(QStringLiteral("Check1"));

    m_command4 = new QPushButton(m_frame2);
    m_command4->setObjectName(QStringLiteral("Command4"));
    // Lets Enter press the button while it has the focus. Qt turns this on by itself only inside a
    // QDialog, and this window is a plain QWidget.
    m_command4->setAutoDefault(true);

    m_voiceFrame = new QGroupBox(this);
    m_voiceFrame->setObjectName(QStringLiteral("VoiceFrame"));
    m_voiceLabel = new QLabel(m_voiceFrame);
    m_voiceCombo = new QComboBox(m_voiceFrame);
    m_voiceCombo->setObjectName(QStringLiteral("VoiceCombo"));
    m_voiceLabel->setBuddy(m_voiceCombo);
    m_speedLabel = new QLabel(m_voiceFrame);
    m_speedBox = new QDoubleSpinBox(m_voiceFrame);
    m_speedBox->setObjectName(QStringLiteral("SpeedBox"));
    // A spin box clamps what setValue() gives it, so the range has to stand before load() fills in
    // the speed.
    m_speedBox->setRange(VoiceSettings::minSpeed, VoiceSettings::maxSpeed);
    m_speedBox->setSingleStep(0.1);
    m_speedBox->setDecimals(2);
    m_speedLabel->setBuddy(m_speedBox);
    m_volumeLabel = new QLabel(m_voiceFrame);
    m_volumeBox = new QSpinBox(m_voiceFrame);
    m_volumeBox->setObjectName(QStringLiteral("VolumeBox"));
    m_volumeBox->setRange(0, 100);
    m_volumeBox->setSingleStep(10);
    m_volumeBox->setSuffix(QStringLiteral(" %"));
    m_volumeLabel->setBuddy(m_volumeBox);

    m_scheduleFrame = new QGroupBox(this);
    m_scheduleFrame->setObjectName(QStringLiteral("ScheduleFrame"));
    m_snoozeLabel = new QLabel(m_scheduleFrame);
    m_snoozeBox = new QSpinBox(m_scheduleFrame);
    m_snoozeBox->setObjectName(QStringLiteral("SnoozeBox"));
    m_snoozeBox->setRange(1, maxSnoozeControl);
    m_snoozeBox->setSuffix(QStringLiteral(" 分"));
    m_snoozeLabel->setBuddy(m_snoozeBox);
    m_graceLabel = new QLabel(m_scheduleFrame);
    m_graceBox = new QSpinBox(m_scheduleFrame);
    m_graceBox->setObjectName(QStringLiteral("GraceBox"));
    m_graceBox->setRange(0, maxGraceControl);
    m_graceBox->setSuffix(QStringLiteral(" 分"));
    m_graceLabel->setBuddy(m_graceBox);
    m_quietCheck = new QCheckBox(m_scheduleFrame);
    m_quietCheck->setObjectName(QStringLiteral("QuietCheck"));
    m_quietFromEdit = new QTimeEdit(m_scheduleFrame);
    m_quietFromEdit->setObjectName(QStringLiteral("QuietFromEdit"));
    m_quietFromEdit->setDisplayFormat(hhmmFormat);
    m_quietDash = new QLabel(QStringLiteral("〜"), m_scheduleFrame);
    m_quietToEdit = new QTimeEdit(m_scheduleFrame);
    m_quietToEdit->setObjectName(QStringLiteral("QuietToEdit"));
    m_quietToEdit->setDisplayFormat(hhmmFormat);
    m_everyMonitorCheck = new QCheckBox(m_scheduleFrame);
    m_everyMonitorCheck->setObjectName(QStringLiteral("EveryMonitorCheck"));
    // toggled fires only when the state changes, so these connections cover the user's clicks but
    // not the first display; showSchedule() sets the enabled state itself.
    connect(m_quietCheck, &QCheckBox::toggled, m_quietFromEdit, &QWidget::setEnabled);
    connect(m_quietCheck, &QCheckBox::toggled, m_quietToEdit, &QWidget::setEnabled);

    // Laid out by the controls' size hints, as the list's frame is; the boxes keep the widths the
    // twips layout gave them at least.
    m_command4->setMinimumWidth(twipsToPixels(720));
    auto* effect = new QHBoxLayout(m_frame2);
    effect->addWidget(m_check1);
    effect->addStretch();
    effect->addWidget(m_command4);

    const int box = twipsToPixels(800);
    auto* voice = new QGridLayout(m_voiceFrame);
    voice->addWidget(m_voiceLabel, 0, 0);
    voice->addWidget(m_voiceCombo, 0, 1, 1, 3);
    voice->addWidget(m_speedLabel, 1, 0);
    voice->addWidget(m_speedBox, 1, 1);
    voice->addWidget(m_volumeLabel, 1, 2);
    voice->addWidget(m_volumeBox, 1, 3);
    m_speedBox->setMinimumWidth(box);
    m_volumeBox->setMinimumWidth(box);
    voice->setColumnStretch(1, 1);
    voice->setColumnStretch(3, 1);

    auto* schedule = new QGridLayout(m_scheduleFrame);
    schedule->addWidget(m_snoozeLabel, 0, 0);
    schedule->addWidget(m_snoozeBox, 0, 1);
    schedule->addWidget(m_graceLabel, 0, 2);
    schedule->addWidget(m_graceBox, 0, 3);
    m_snoozeBox->setMinimumWidth(box);
    m_graceBox->setMinimumWidth(box);
    auto* quiet = new QHBoxLayout;
    quiet->addWidget(m_quietCheck);
    quiet->addWidget(m_quietFromEdit);
    quiet->addWidget(m_quietDash);
    quiet->addWidget(m_quietToEdit);
    quiet->addStretch();
    // Put in one row spanning all four columns, so the switch and its two times stay together and
    // do not widen the columns of the boxes above.
    schedule->addLayout(quiet, 1, 0, 1, 4);
    schedule->addWidget(m_everyMonitorCheck, 2, 0, 1, 4);
    schedule->setColumnStretch(1, 1);
    schedule->setColumnStretch(3, 1);

    addFrame(m_frame2);
    addFrame(m_voiceFrame);
    addFrame(m_scheduleFrame);

    // On from the list's frame, the way the controls stand.
    setTabOrder(Command1(), m_check1);
    setTabOrder(m_check1, m_command4);
    setTabOrder(m_command4, m_voiceCombo);
    setTabOrder(m_voiceCombo, m_speedBox);
    setTabOrder(m_speedBox, m_volumeBox);
    setTabOrder(m_volumeBox, m_snoozeBox);
    setTabOrder(m_snoozeBox, m_graceBox);
    setTabOrder(m_graceBox, m_quietCheck);
    setTabOrder(m_quietCheck, m_quietFromEdit);
    setTabOrder(m_quietFromEdit, m_quietToEdit);
    setTabOrder(m_quietToEdit, m_everyMonitorCheck);

    connect(m_command4, &QPushButton::clicked, this, &PreferenceForm::Command4_Click);
}

// Form10::load() comes first because it runs CharaSet(), which fills the voice list; an index set
// before that would be lost. Its error does not stop the rest: the settings are shown even when
// the alarm list could not be read, and the error goes back to the caller.
MaybeError PreferenceForm::load()
{
    MaybeError error = Form10::load();
    // The comparison is exact and case-sensitive: "on" or an empty setting leaves the box
    // unchecked.
    m_check1->setChecked(m_timeSignalSetting == QLatin1String("ON"));
    // The index follows the order of the items CharaSet() adds, 0 natural and 1 espeak-ng;
    // chosenVoice() relies on the same order.
    m_voiceCombo->setCurrentIndex(m_voice.engine == VoiceSettings::Engine::Espeak ? 1 : 0);
    m_speedBox->setValue(m_voice.speed);
    m_volumeBox->setValue(m_voice.volume);
    showSchedule();
    return error;
}

// Copies m_schedule into the controls. Each maximum is set before its value, since the box would
// clamp the value otherwise: a snooze of 90 raises the maximum from 60 to 90, where a clamped 60
// would differ from the value in force and be written on close.
void PreferenceForm::showSchedule()
{
    // A hand-edited value beyond a control's range widens it, so what is shown is what is in force.
    m_snoozeBox->setMaximum(std::max(maxSnoozeControl, m_schedule.snoozeMinutes));
    m_snoozeBox->setValue(m_schedule.snoozeMinutes);
    m_graceBox->setMaximum(std::max(maxGraceControl, m_schedule.graceMinutes));
    m_graceBox->setValue(m_schedule.graceMinutes);
    m_quietCheck->setChecked(m_schedule.hasQuietHours());
    // Needed besides the toggled connections: a box that starts unchecked and stays so emits
    // nothing, and the times would stay enabled.
    m_quietFromEdit->setEnabled(m_schedule.hasQuietHours());
    m_quietToEdit->setEnabled(m_schedule.hasQuietHours());
    // With none, the boxes offer the usual night.
    m_quietFromEdit->setTime(timeOfMinute(m_schedule.hasQuietHours() ? m_schedule.quietFrom : 23 * 60));
    // 6 * 60 + 59 is 419, shown as 06:59. The offered times count only once the user checks the
    // switch; until then chosenSchedule() ignores them.
    m_quietToEdit->setTime(timeOfMinute(m_schedule.hasQuietHours() ? m_schedule.quietTo : 6 * 60 + 59));
    m_everyMonitorCheck->setChecked(m_schedule.everyMonitor);
}

// Starts from a copy of the schedule in force, so any field without a control here keeps its
// value, and an untouched dialog compares equal in closeSteps().
ScheduleSettings PreferenceForm::chosenSchedule() const
{
    ScheduleSettings s = m_schedule;
    s.snoozeMinutes = m_snoozeBox->value();
    s.graceMinutes = m_graceBox->value();
    if (m_quietCheck->isChecked()) {
        s.quietFrom = minuteOfTime(m_quietFromEdit->time());
        s.quietTo = minuteOfTime(m_quietToEdit->time());
    } else {
        // -1 lies outside the 0 to 1439 that minuteOfTime() gives for a valid time, so it cannot
        // be mistaken for midnight, which is 0.
        s.quietFrom = s.quietTo = -1;
    }
    s.everyMonitor = m_everyMonitorCheck->isChecked();
    return s;
}

// Any index other than 1, including the -1 of an empty list, gives the natural voice. Both Test
// and closeSteps() take the voice from here.
VoiceSettings PreferenceForm::chosenVoice() const
{
    VoiceSettings voice;
    voice.engine = m_voiceCombo->currentIndex() == 1 ? VoiceSettings::Engine::Espeak : VoiceSettings::Engine::Natural;
    voice.speed = m_speedBox->value();
    voice.volume = m_volumeBox->value();
    return voice;
}

void PreferenceForm::CharaSet()
{
    Form10::CharaSet();
    m_frame2->setTitle(tr("Effect"));
    m_check1->setText(QStringLiteral("時報"));
    m_command4->setText(tr("Test"));
    m_voiceFrame->setTitle(tr("Voice"));
    m_voiceLabel->setText(QStringLiteral("声(&V)"));
    // Cleared first so that a second call does not double the items. This also resets the
    // selection, so whoever calls this after load() has to set the index again.
    m_voiceCombo->clear();
    m_voiceCombo->addItems({QStringLiteral("自然な声"), QStringLiteral("espeak-ng")});
    m_speedLabel->setText(QStringLiteral("速さ(&P)"));
    m_volumeLabel->setText(QStringLiteral("音量(&U)"));
    m_scheduleFrame->setTitle(tr("Schedule"));
    m_snoozeLabel->setText(QStringLiteral("スヌーズ(&N)"));
    m_graceLabel->setText(QStringLiteral("遅れ許容(&G)"));
    // Qt shows this text in place of the number when the box stands at its minimum, here 0.
    m_graceBox->setSpecialValueText(QStringLiteral("遅れない"));
    m_quietCheck->setText(QStringLiteral("時報を休む(&Q)"));
    m_everyMonitorCheck->setText(QStringLiteral("すべての画面に表示(&M)"));
}

// Only a bare Esc closes; with a modifier such as Shift it goes on to the base class. close()
// sends the usual close event, so closeSteps() runs and may keep the window open.
void PreferenceForm::keyPressEvent(QKeyEvent* event)
{
    // What reaches the window is what no control took: an open list or an input method's
    // composition keep their Esc.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    Form10::keyPressEvent(event);
}

// Takes the first two characters as the hour: "07:15:00" gives "7時です", "00:30:00" gives "0時です" and
// "12:00:00" gives "12時です".
QString PreferenceForm::testText(const QString& clockText)
{
    QString hour = clockText.left(2);
    bool ok = false;
    // ok is read after toInt() has set it, as && evaluates its left side first. Text that is no
    // number converts to 0, which is below 10, so without ok it would be cut as well.
    if (hour.toInt(&ok) < 10 && ok)
        hour = hour.right(1);
    return hour + QStringLiteral("時です");
}

void PreferenceForm::Command4_Click()
{
    m_speech.speakWith(testText(m_clock()), chosenVoice());
}

// Only a list that cannot be saved keeps the window open. Later failures are reported one by one
// and the close goes on, since the list is already on disk and the settings can still take effect
// for this run.
bool PreferenceForm::closeSteps()
{
    // The list first: when it cannot be saved the dialog stays open and nothing else changes.
    if (!isFilled())
        return true;
    // Must come before the reload below, which reads the file this step saves.
    if (!Form10::closeSteps())
        return false;

    if (MaybeError error = m_table.reload(alarmFilePath(dataDir()))) {
        reportFileError(QStringLiteral("アラームの一覧は保存しましたが、読み直せませんでした。"
                                       "これまでのアラームのまま動きます。"),
                        "cannot reload the alarm list", *error);
    }

    // Like the voice and the schedule: a switch the user left as it was is not written.
    const bool on = m_check1->isChecked();
    // Compares as on or off, not as text: a setting other than "ON" with the box unchecked counts
    // as unchanged and is not written.
    if (on != (m_timeSignalSetting == QLatin1String("ON"))) {
        if (MaybeError error = writeTimeSignal(dataDir(), on)) {
            reportFileError(QStringLiteral("時報の設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                            "cannot save the hour-signal setting", *error);
        }
    }
    // From here the value is exactly "ON" or "OFF", whatever text was passed in, and the signal
    // carries that. It is emitted even when nothing changed or the write failed.
    m_timeSignalSetting = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    Q_EMIT timeSignalApplied(m_timeSignalSetting);

    // Written only when changed, so a file whose user never touched the voice keeps its bytes; in
    // force from now on even when it cannot be kept for the next start.
    const VoiceSettings chosen = chosenVoice();
    if (chosen != m_voice) {
        m_voice = chosen;
        if (MaybeError error = writeVoiceSettings(dataDir(), m_voice)) {
            reportFileError(QStringLiteral("声の設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                            "cannot save the voice settings", *error);
        }
    }
    Q_EMIT voiceApplied(m_voice);

    const ScheduleSettings schedule = chosenSchedule();
    if (schedule != m_schedule) {
        // Copied before m_schedule is overwritten, because write() is given both the new schedule
        // and the one it replaces.
        const ScheduleSettings before = m_schedule;
        m_schedule = schedule;
        if (MaybeError error = m_schedule.write(settingsFilePath(dataDir()), &before)) {
            reportFileError(
                QStringLiteral("スケジュールの設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                "cannot save the schedule settings", *error);
        }
    }
    Q_EMIT scheduleApplied(m_schedule);
    return true;
}

} // namespace kanetoki
