// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScheduleSettings.h"
#include "VoiceSettings.h"

#include "AlarmTable.h"
#include "BackgroundRead.h"
#include "FileError.h"
#include "RulesFile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kanetoki {

class AlarmFileWatcher;
class Form1;
class PreferenceForm;
class CommandReceiver;
class SingleInstance;
class SpeechSink;

// Kotodoke's start and end, around its main window. The start runs in two steps so that a second
// copy can end before anything else happens: claimInstance() needs no application object and
// touches nothing but the lock, load() needs the QApplication.
class Kotodoke : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        Running,
        AnotherCopy,
        Failed
    };

    Kotodoke();
    ~Kotodoke() override;

    // Finds the data directory and takes the single-instance lock in it. AnotherCopy: another copy
    // runs, and nothing was created or changed.
    Start claimInstance();

    // FileCheck (the two files created where missing), DataLoad, IniRead, then Form1 loaded
    // hidden: tray icon, warm-up text, Timer1. Speech must outlive unload(). From then on a change
    // of the alarm file by another program (Yoteicho's save, a hand edit) reloads table() in place,
    // so the list the user saved is the one that rings.

    Start load(SpeechSink& speech);

    // Destroys the windows; call before the QApplication goes. An open Preference dialog goes
    // without its closing steps: neither the alarm file nor the settings file is written.
    void unload();

    // The failure of the last step that failed.
    const MaybeError& error() const { return m_error; }

    const QString& dataDir() const { return m_dataDir; }
    AlarmTable& table() { return m_table; }
    const QString& TimeSignalSetting() const { return m_TimeSignalSetting; }
    SpeechSink* speech() const { return m_speech; }
    Form1* form() const { return m_form.get(); }

    // A new value of the hour-signal switch (the Preference dialog's close): in force from the
    // next tick, and what the next opening of the dialog shows.
    void applyTimeSignalSetting(const QString& setting);
    // The voice as the Preference dialog leaves it: every later text is spoken with it.
    void applyVoiceSettings(const VoiceSettings& voice);
    const VoiceSettings& voiceSettings() const { return m_voice; }

    // Preference from the tray menu: opens the editor dialog, modeless, filled from the alarm file
    // and showing the switch in force. While it is open, another Preference only brings it to the
    // front. Its close saves the list, reloads table() in place and hands the switch back to
    // applyTimeSignalSetting(); until then the ticks go on with the table as it was.
    void openPreference();

    // The commands another copy can pass on (kotodoke --preference, --about, --quit), which the
    // running one carries out as its tray menu's items would: "preference", "about", "quit".
    static const QStringList commands;
    // Carries out one of them, once the event loop runs; false for an unknown one.
    bool runCommand(const QString& command);

    // Reloads table() from the alarm file after another program changed it, read off the main
    // thread so that the alarms ring on while it is read; a file that cannot be read, or does not
    // answer within the bound, leaves the alarms in force as they were (a line on stderr says why),
    // and one that answers late is taken then. The rules file is read again after it.
    void alarmFileChanged();
    // The same for a change of the rules file.
    void rulesFileChanged();

    // What reads the alarm file and the rules file on their changes, and how long a read may take
    // before it is told (BackgroundRead::defaultBoundMs unless given); after load().
    void setFileReader(BackgroundRead::Reader reader, int boundMs = BackgroundRead::defaultBoundMs);

    // Reads the rules file (the days each alarm rings) and the [Schedule] settings, and hands them
    // to the tick; after every reload of the table too. What cannot be read is told on stderr once,
    // and its alarms ring every day.
    void loadRules();
    void loadScheduleSettings();
    // The schedule as the Preference dialog leaves it: in force from the next tick.
    void applyScheduleSettings(const ScheduleSettings& schedule);
    const ScheduleSettings& scheduleSettings() const { return m_schedule; }

    // The open Preference dialog, null when there is none.
    PreferenceForm* preference() const;

    // The clock text ("HH:MM:SS") the dialog's Test button reads; local time unless given.
    void setClock(std::function<QString()> clock);

private:
    void alarmFileRead(const TextFile::RawResult& raw);
    void rulesFileRead(const TextFile::RawResult& raw);
    // The rules last read, matched to the rows of the table as it is now.
    RulesFile::Matched matchedRules() const;
    void applyRules();
    void tellOverdue(const BackgroundRead& read);

    QString m_dataDir;
    std::unique_ptr<SingleInstance> m_instance;
    AlarmTable m_table;
    QString m_TimeSignalSetting;
    VoiceSettings m_voice;
    ScheduleSettings m_schedule;
    SpeechSink* m_speech = nullptr;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<AlarmFileWatcher> m_alarmFileWatcher;
    std::unique_ptr<CommandReceiver> m_commands;
    std::unique_ptr<AlarmFileWatcher> m_rulesFileWatcher;
    std::unique_ptr<BackgroundRead> m_alarmRead;
    std::unique_ptr<BackgroundRead> m_rulesRead;
    RulesFile::ReadResult m_rules; // as last read
    QString m_rulesProblem; // the last one told, so a reload does not tell it again
    QPointer<PreferenceForm> m_preference; // deletes itself once closed
    QPointer<QWidget> m_loadError; // the report of a list that could not be read
    std::function<QString()> m_clock;
    MaybeError m_error;
};

} // namespace kanetoki
