// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Form10.h"
#include "ScheduleSettings.h"
#include "VoiceSettings.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace kanetoki {

class AlarmTable;

// Kotodoke's Preference dialog: the editor window with the hour-signal switch, the voice (which
// one, how fast, how loud), the schedule (snooze, how late a missed alarm is still given, the hour
// signal's quiet hours, which monitors the message covers) and a button that speaks the current hour with the voice as
// set in the dialog. Closing it saves the list, rebuilds the running program's alarm table from the file and writes the
// switch, the voice and the schedule to the settings file; they are handed back through timeSignalApplied(),
// voiceApplied() and scheduleApplied() so they are in force from then on, not only after the next start.
class PreferenceForm : public Form10
{
    Q_OBJECT
public:
    using ClockText = std::function<QString()>; // "HH:MM:SS", local time
    // Kotodoke's About text, the same as its tray menu's About shows.
    static const QString kotodokeAboutText;

    // timeSignalSetting: the value in force ("ON" switches the hour signal on, anything else off).
    PreferenceForm(SpeechSink& speech, const QString& dataDir, AlarmTable& table, const QString& timeSignalSetting,
                   QWidget* parent = nullptr);

    // CharaSet, fill, and the switch set from the value in force.
    MaybeError load() override;
    void CharaSet() override;

    void setClock(ClockText clock) { m_clock = std::move(clock); }
    // The voice in force, which the dialog shows when it is loaded; the default until set.
    void setVoiceSettings(const VoiceSettings& voice) { m_voice = voice; }
    // The voice as the dialog's controls have it now.
    VoiceSettings chosenVoice() const;
    // The schedule in force, which the dialog shows when it is loaded; the defaults until set.
    void setScheduleSettings(const ScheduleSettings& schedule) { m_schedule = schedule; }
    // The schedule as the dialog's controls have it now.
    ScheduleSettings chosenSchedule() const;

    // What Test speaks at that clock: the hour without a leading zero, then "時です".
    static QString testText(const QString& clockText);

    QGroupBox* Frame2() const { return m_frame2; }
    QCheckBox* Check1() const { return m_check1; }
    QPushButton* Command4() const { return m_command4; }
    QGroupBox* voiceFrame() const { return m_voiceFrame; }
    QComboBox* voiceCombo() const { return m_voiceCombo; }
    QDoubleSpinBox* speedBox() const { return m_speedBox; }
    QSpinBox* volumeBox() const { return m_volumeBox; }
    QGroupBox* scheduleFrame() const { return m_scheduleFrame; }
    QSpinBox* snoozeBox() const { return m_snoozeBox; }
    QSpinBox* graceBox() const { return m_graceBox; }
    QCheckBox* quietCheck() const { return m_quietCheck; }
    QTimeEdit* quietFromEdit() const { return m_quietFromEdit; }
    QTimeEdit* quietToEdit() const { return m_quietToEdit; }
    QCheckBox* everyMonitorCheck() const { return m_everyMonitorCheck; }

public Q_SLOTS:
    void Command4_Click(); // Test

Q_SIGNALS:
    // After a successful close: the switch as written, "ON" or "OFF".
    void timeSignalApplied(const QString& setting);
    // After a successful close: the voice as chosen (and written, when it could be).
    void voiceApplied(const kanetoki::VoiceSettings& voice);
    // After a successful close: the schedule as chosen (and written, when it could be).
    void scheduleApplied(const kanetoki::ScheduleSettings& schedule);

protected:
    bool closeSteps() override;
    QString aboutText() const override { return kotodokeAboutText; }
    // Esc closes the dialog as its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSchedule();

    AlarmTable& m_table;
    QString m_timeSignalSetting;
    ClockText m_clock;
    QGroupBox* m_frame2;
    QCheckBox* m_check1;
    QPushButton* m_command4;
    VoiceSettings m_voice;
    QGroupBox* m_voiceFrame;
    QLabel* m_voiceLabel;
    QComboBox* m_voiceCombo;
    QLabel* m_speedLabel;
    QDoubleSpinBox* m_speedBox;
    QLabel* m_volumeLabel;
    QSpinBox* m_volumeBox;
    ScheduleSettings m_schedule;
    QGroupBox* m_scheduleFrame;
    QLabel* m_snoozeLabel;
    QSpinBox* m_snoozeBox;
    QLabel* m_graceLabel;
    QSpinBox* m_graceBox;
    QCheckBox* m_quietCheck;
    QTimeEdit* m_quietFromEdit;
    QLabel* m_quietDash;
    QTimeEdit* m_quietToEdit;
    QCheckBox* m_everyMonitorCheck;
};

} // namespace kanetoki
