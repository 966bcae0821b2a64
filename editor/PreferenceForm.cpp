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
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>

namespace kanetoki {

namespace {

// The voice's frame, below the hour signal's.
constexpr int voiceFrameTopTwips = 3825;
constexpr int voiceFrameHeightTwips = 1035;
// The schedule's frame, below the voice's.
constexpr int scheduleFrameTopTwips = voiceFrameTopTwips + voiceFrameHeightTwips + 60;
constexpr int scheduleFrameHeightTwips = 1410;
constexpr int preferenceClientHeightTwips
    = 3885 + voiceFrameHeightTwips + 60 + scheduleFrameHeightTwips + 60 + Form10::ruleRowsHeightTwips;

// The controls' ranges; a value in force beyond them (a hand edit) is still shown as it is, and
// kept unless the user changes it.
constexpr int maxSnoozeControl = 60;
constexpr int maxGraceControl = 120;

const QString hhmmFormat = QStringLiteral("HH:mm");

QTime timeOfMinute(int minute)
{
    return QTime(minute / 60, minute % 60);
}

int minuteOfTime(QTime t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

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
    m_frame2->setGeometry(twipsRect(195, 3090 + ruleRowsHeightTwips, 4050, 675));

    m_check1 = new QCheckBox(m_frame2);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setGeometry(twipsRect(250, 270, 1035, 255));

    m_command4 = new QPushButton(m_frame2);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_command4->setGeometry(twipsRect(3060, 285, 720, 270));
    m_command4->setAutoDefault(true);

    m_voiceFrame = new QGroupBox(this);
    m_voiceFrame->setObjectName(QStringLiteral("VoiceFrame"));
    m_voiceFrame->setGeometry(twipsRect(195, voiceFrameTopTwips + ruleRowsHeightTwips, 4050, voiceFrameHeightTwips));
    m_voiceLabel = new QLabel(m_voiceFrame);
    m_voiceLabel->setGeometry(twipsRect(250, 285, 600, 270));
    m_voiceCombo = new QComboBox(m_voiceFrame);
    m_voiceCombo->setObjectName(QStringLiteral("VoiceCombo"));
    m_voiceCombo->setGeometry(twipsRect(900, 270, 2880, 300));
    m_voiceLabel->setBuddy(m_voiceCombo);
    m_speedLabel = new QLabel(m_voiceFrame);
    m_speedLabel->setGeometry(twipsRect(250, 660, 600, 270));
    m_speedBox = new QDoubleSpinBox(m_voiceFrame);
    m_speedBox->setObjectName(QStringLiteral("SpeedBox"));
    m_speedBox->setGeometry(twipsRect(900, 645, 1000, 300));
    m_speedBox->setRange(VoiceSettings::minSpeed, VoiceSettings::maxSpeed);
    m_speedBox->setSingleStep(0.1);
    m_speedBox->setDecimals(2);
    m_speedLabel->setBuddy(m_speedBox);
    m_volumeLabel = new QLabel(m_voiceFrame);
    m_volumeLabel->setGeometry(twipsRect(2100, 660, 600, 270));
    m_volumeBox = new QSpinBox(m_voiceFrame);
    m_volumeBox->setObjectName(QStringLiteral("VolumeBox"));
    m_volumeBox->setGeometry(twipsRect(2780, 645, 1000, 300));
    m_volumeBox->setRange(0, 100);
    m_volumeBox->setSingleStep(10);
    m_volumeBox->setSuffix(QStringLiteral(" %"));
    m_volumeLabel->setBuddy(m_volumeBox);

    m_scheduleFrame = new QGroupBox(this);
    m_scheduleFrame->setObjectName(QStringLiteral("ScheduleFrame"));
    m_scheduleFrame->setGeometry(
        twipsRect(195, scheduleFrameTopTwips + ruleRowsHeightTwips, 4050, scheduleFrameHeightTwips));
    m_snoozeLabel = new QLabel(m_scheduleFrame);
    m_snoozeLabel->setGeometry(twipsRect(250, 285, 900, 270));
    m_snoozeBox = new QSpinBox(m_scheduleFrame);
    m_snoozeBox->setObjectName(QStringLiteral("SnoozeBox"));
    m_snoozeBox->setGeometry(twipsRect(1200, 270, 800, 300));
    m_snoozeBox->setRange(1, maxSnoozeControl);
    m_snoozeBox->setSuffix(QStringLiteral(" 分"));
    m_snoozeLabel->setBuddy(m_snoozeBox);
    m_graceLabel = new QLabel(m_scheduleFrame);
    m_graceLabel->setGeometry(twipsRect(2100, 285, 900, 270));
    m_graceBox = new QSpinBox(m_scheduleFrame);
    m_graceBox->setObjectName(QStringLiteral("GraceBox"));
    m_graceBox->setGeometry(twipsRect(2980, 270, 800, 300));
    m_graceBox->setRange(0, maxGraceControl);
    m_graceBox->setSuffix(QStringLiteral(" 分"));
    m_graceLabel->setBuddy(m_graceBox);
    m_quietCheck = new QCheckBox(m_scheduleFrame);
    m_quietCheck->setObjectName(QStringLiteral("QuietCheck"));
    m_quietCheck->setGeometry(twipsRect(250, 660, 1600, 270));
    m_quietFromEdit = new QTimeEdit(m_scheduleFrame);
    m_quietFromEdit->setObjectName(QStringLiteral("QuietFromEdit"));
    m_quietFromEdit->setGeometry(twipsRect(1900, 645, 800, 300));
    m_quietFromEdit->setDisplayFormat(hhmmFormat);
    m_quietDash = new QLabel(QStringLiteral("〜"), m_scheduleFrame);
    m_quietDash->setGeometry(twipsRect(2740, 660, 200, 270));
    m_quietToEdit = new QTimeEdit(m_scheduleFrame);
    m_quietToEdit->setObjectName(QStringLiteral("QuietToEdit"));
    m_quietToEdit->setGeometry(twipsRect(2980, 645, 800, 300));
    m_quietToEdit->setDisplayFormat(hhmmFormat);
    m_everyMonitorCheck = new QCheckBox(m_scheduleFrame);
    m_everyMonitorCheck->setObjectName(QStringLiteral("EveryMonitorCheck"));
    m_everyMonitorCheck->setGeometry(twipsRect(250, 1035, 3500, 270));
    connect(m_quietCheck, &QCheckBox::toggled, m_quietFromEdit, &QWidget::setEnabled);
    connect(m_quietCheck, &QCheckBox::toggled, m_quietToEdit, &QWidget::setEnabled);

    keepBelowList(m_frame2);
    keepBelowList(m_voiceFrame);
    keepBelowList(m_scheduleFrame);

    setTabOrder(rules()->dateEdit(), m_command4);
    setTabOrder(m_command4, m_check1);
    setTabOrder(m_check1, m_voiceCombo);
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

MaybeError PreferenceForm::load()
{
    MaybeError error = Form10::load();
    m_check1->setChecked(m_timeSignalSetting == QLatin1String("ON"));
    m_voiceCombo->setCurrentIndex(m_voice.engine == VoiceSettings::Engine::Espeak ? 1 : 0);
    m_speedBox->setValue(m_voice.speed);
    m_volumeBox->setValue(m_voice.volume);
    showSchedule();
    return error;
}

void PreferenceForm::showSchedule()
{
    // A hand-edited value beyond a control's range widens it, so what is shown is what is in force.
    m_snoozeBox->setMaximum(std::max(maxSnoozeControl, m_schedule.snoozeMinutes));
    m_snoozeBox->setValue(m_schedule.snoozeMinutes);
    m_graceBox->setMaximum(std::max(maxGraceControl, m_schedule.graceMinutes));
    m_graceBox->setValue(m_schedule.graceMinutes);
    m_quietCheck->setChecked(m_schedule.hasQuietHours());
    m_quietFromEdit->setEnabled(m_schedule.hasQuietHours());
    m_quietToEdit->setEnabled(m_schedule.hasQuietHours());
    // With none, the boxes offer the usual night.
    m_quietFromEdit->setTime(timeOfMinute(m_schedule.hasQuietHours() ? m_schedule.quietFrom : 23 * 60));
    m_quietToEdit->setTime(timeOfMinute(m_schedule.hasQuietHours() ? m_schedule.quietTo : 6 * 60 + 59));
    m_everyMonitorCheck->setChecked(m_schedule.everyMonitor);
}

ScheduleSettings PreferenceForm::chosenSchedule() const
{
    ScheduleSettings s = m_schedule;
    s.snoozeMinutes = m_snoozeBox->value();
    s.graceMinutes = m_graceBox->value();
    if (m_quietCheck->isChecked()) {
        s.quietFrom = minuteOfTime(m_quietFromEdit->time());
        s.quietTo = minuteOfTime(m_quietToEdit->time());
    } else {
        s.quietFrom = s.quietTo = -1;
    }
    s.everyMonitor = m_everyMonitorCheck->isChecked();
    return s;
}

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
    m_frame2->setTitle(QStringLiteral("Effect"));
    m_check1->setText(QStringLiteral("時報"));
    m_command4->setText(QStringLiteral("Test"));
    m_voiceFrame->setTitle(QStringLiteral("Voice"));
    m_voiceLabel->setText(QStringLiteral("声(&V)"));
    m_voiceCombo->clear();
    m_voiceCombo->addItems({QStringLiteral("自然な声"), QStringLiteral("espeak-ng")});
    m_speedLabel->setText(QStringLiteral("速さ(&P)"));
    m_volumeLabel->setText(QStringLiteral("音量(&U)"));
    m_scheduleFrame->setTitle(QStringLiteral("Schedule"));
    m_snoozeLabel->setText(QStringLiteral("スヌーズ(&N)"));
    m_graceLabel->setText(QStringLiteral("遅れ許容(&G)"));
    m_graceBox->setSpecialValueText(QStringLiteral("遅れない"));
    m_quietCheck->setText(QStringLiteral("時報を休む(&Q)"));
    m_everyMonitorCheck->setText(QStringLiteral("すべての画面に表示(&M)"));
}

QString PreferenceForm::testText(const QString& clockText)
{
    QString hour = clockText.left(2);
    bool ok = false;
    if (hour.toInt(&ok) < 10 && ok)
        hour = hour.right(1);
    return hour + QStringLiteral("時です");
}

void PreferenceForm::Command4_Click()
{
    m_speech.speakWith(testText(m_clock()), chosenVoice());
}

bool PreferenceForm::closeSteps()
{
    // The list first: when it cannot be saved the dialog stays open and nothing else changes.
    if (!isFilled())
        return true;
    if (!Form10::closeSteps())
        return false;

    if (MaybeError error = m_table.reload(alarmFilePath(dataDir()))) {
        reportFileError(QStringLiteral("アラームの一覧は保存しましたが、読み直せませんでした。"
                                       "これまでのアラームのまま動きます。"),
                        "cannot reload the alarm list", *error);
    }

    // Like the voice and the schedule: a switch the user left as it was is not written.
    const bool on = m_check1->isChecked();
    if (on != (m_timeSignalSetting == QLatin1String("ON"))) {
        if (MaybeError error = writeTimeSignal(dataDir(), on)) {
            reportFileError(QStringLiteral("時報の設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                            "cannot save the hour-signal setting", *error);
        }
    }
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
