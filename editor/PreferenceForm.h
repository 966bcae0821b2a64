#pragma once

#include "Form10.h"

#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kanetoki {

class AlarmTable;

// Kotodoke's Preference dialog: the editor window with the hour-signal switch and a button that
// speaks the current hour. Closing it saves the list, rebuilds the running program's alarm table
// from the file and writes the switch to the settings file; the new switch is handed back through
// timeSignalApplied() so it is in force from then on, not only after the next start.
class PreferenceForm : public Form10
{
    Q_OBJECT
public:
    using ClockText = std::function<QString()>; // "HH:MM:SS", local time

    // timeSignalSetting: the value in force ("ON" switches the hour signal on, anything else off).
    PreferenceForm(SpeechSink& speech, const QString& dataDir, AlarmTable& table, const QString& timeSignalSetting,
                   QWidget* parent = nullptr);

    // CharaSet, fill, and the switch set from the value in force.
    MaybeError load() override;
    void CharaSet() override;

    void setClock(ClockText clock) { m_clock = std::move(clock); }

    // What Test speaks at that clock: the hour without a leading zero, then "時です".
    static QString testText(const QString& clockText);

    QGroupBox* Frame2() const { return m_frame2; }
    QCheckBox* Check1() const { return m_check1; }
    QPushButton* Command4() const { return m_command4; }

public Q_SLOTS:
    void Command4_Click(); // Test

Q_SIGNALS:
    // After a successful close: the switch as written, "ON" or "OFF".
    void timeSignalApplied(const QString& setting);

protected:
    bool closeSteps() override;

private:
    AlarmTable& m_table;
    QString m_timeSignalSetting;
    ClockText m_clock;
    QGroupBox* m_frame2;
    QCheckBox* m_check1;
    QPushButton* m_command4;
};

} // namespace kanetoki
