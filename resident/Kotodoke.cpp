// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kotodoke.h"

#include "AlarmFile.h"
#include "AlarmFileWatcher.h"
#include "DataDir.h"
#include "Form1.h"
#include "PreferenceForm.h"
#include "RulesFile.h"
#include "ScheduleSettings.h"
#include "Settings.h"
#include "SingleInstance.h"

#include <QMessageBox>

#include <cstdio>
#include <variant>

namespace kanetoki {

const QStringList Kotodoke::commands = {QStringLiteral("preference"), QStringLiteral("about"), QStringLiteral("quit")};

Kotodoke::Kotodoke() = default;

Kotodoke::~Kotodoke()
{
    unload();
}

Kotodoke::Start Kotodoke::claimInstance()
{
    std::variant<QString, FileError> dir = findDataDir();
    if (const FileError* failure = std::get_if<FileError>(&dir)) {
        m_error = *failure;
        return Start::Failed;
    }
    m_dataDir = std::get<QString>(dir);

    m_instance = std::make_unique<SingleInstance>(lockFilePath(m_dataDir));
    switch (m_instance->claim()) {
    case SingleInstance::Claim::Ours:
        return Start::Running;
    case SingleInstance::Claim::AnotherCopy:
        m_instance.reset();
        return Start::AnotherCopy;
    case SingleInstance::Claim::Failed:
        m_error = FileError {m_instance->path(), m_instance->failureReason()};
        m_instance.reset();
        return Start::Failed;
    }
    return Start::Failed;
}

Kotodoke::Start Kotodoke::load(SpeechSink& speech)
{
    if (MaybeError e = FileCheck(m_dataDir)) {
        m_error = e;
        return Start::Failed;
    }
    removeLeftoverSaves(m_dataDir);
    if (MaybeError e = m_table.DataLoad(alarmFilePath(m_dataDir))) {
        m_error = e;
        return Start::Failed;
    }
    m_TimeSignalSetting = IniRead(m_dataDir);
    m_alarmRead = std::make_unique<BackgroundRead>(alarmFilePath(m_dataDir));
    connect(m_alarmRead.get(), &BackgroundRead::finished, this, &Kotodoke::alarmFileRead);
    connect(m_alarmRead.get(), &BackgroundRead::overdue, this, [this] { tellOverdue(*m_alarmRead); });
    m_rulesRead = std::make_unique<BackgroundRead>(RulesFile::path(m_dataDir));
    connect(m_rulesRead.get(), &BackgroundRead::finished, this, &Kotodoke::rulesFileRead);
    connect(m_rulesRead.get(), &BackgroundRead::overdue, this, [this] { tellOverdue(*m_rulesRead); });
    m_alarmFileWatcher = std::make_unique<AlarmFileWatcher>(alarmFilePath(m_dataDir));
    connect(m_alarmFileWatcher.get(), &AlarmFileWatcher::changed, this, &Kotodoke::alarmFileChanged);
    m_alarmFileWatcher->start();
    m_commands = std::make_unique<CommandReceiver>(m_instance ? m_instance->socketFd() : -1, commands);
    connect(m_commands.get(), &CommandReceiver::received, this, &Kotodoke::runCommand);

    m_rulesFileWatcher = std::make_unique<AlarmFileWatcher>(RulesFile::path(m_dataDir));
    connect(m_rulesFileWatcher.get(), &AlarmFileWatcher::changed, this, &Kotodoke::rulesFileChanged);
    m_rulesFileWatcher->start();

    m_speech = &speech;
    // Before the warm-up text, so the voice that will speak the alarms is the one loaded.
    m_voice = readVoiceSettings(m_dataDir);
    speech.setVoice(m_voice);
    m_form = std::make_unique<Form1>(m_table, m_TimeSignalSetting, speech);
    connect(m_form.get(), &Form1::preferenceRequested, this, &Kotodoke::openPreference);
    loadScheduleSettings();
    loadRules();
    m_form->Form_Load();
    return Start::Running;
}

void Kotodoke::unload()
{
    // Deleting a window sends it no close event, so the dialog's closing steps do not run: End
    // while it is open leaves both files as they were.
    delete m_preference.data();
    delete m_loadError.data();
    m_commands.reset();
    m_alarmFileWatcher.reset();
    m_rulesFileWatcher.reset();
    // A read still out is not waited for: its thread ends on its own, and its answer goes nowhere.
    m_alarmRead.reset();
    m_rulesRead.reset();
    m_form.reset();
}

void Kotodoke::alarmFileChanged()
{
    if (m_alarmRead)
        m_alarmRead->request();
}

void Kotodoke::rulesFileChanged()
{
    if (m_rulesRead)
        m_rulesRead->request();
}

void Kotodoke::setFileReader(BackgroundRead::Reader reader, int boundMs)
{
    for (BackgroundRead* read : {m_alarmRead.get(), m_rulesRead.get()}) {
        if (!read)
            continue;
        read->setReader(reader);
        read->setBoundMs(boundMs);
    }
}

void Kotodoke::tellOverdue(const BackgroundRead& read)
{
    std::fprintf(stderr, "%s\n",
                 qUtf8Printable(tr("kotodoke: %1 changed but did not answer within %2 s; the alarms already "
                                   "loaded stay in force until it does")
                                    .arg(read.path(), QString::number(read.boundMs() / 1000.0))));
    std::fflush(stderr);
}

void Kotodoke::alarmFileRead(const TextFile::RawResult& raw)
{
    if (raw.error) {
        // Removed, or half replaced by a tool that does not rename: the next change tries again.
        std::fprintf(stderr, "kotodoke: the alarm list changed but cannot be read; the alarms stay as they were: %s\n",
                     qUtf8Printable(raw.error->message()));
        std::fflush(stderr);
        return;
    }
    m_table.loadBytes(raw.bytes);
    if (m_form) {
        // The rules go by row: the ones last read are matched to the new rows at once, unspoken,
        // and the rules file, often saved with the list, is read again to follow.
        m_form->setRules(matchedRules().rules);
        m_form->tableReloaded();
        m_form->alarmsChanged();
    }
    rulesFileChanged();
}

void Kotodoke::rulesFileRead(const TextFile::RawResult& raw)
{
    m_rules = RulesFile::fromRaw(raw);
    applyRules();
}

RulesFile::Matched Kotodoke::matchedRules() const
{
    // No rules (the usual case): every alarm rings every day, and a long list is not gone through.
    return m_rules.parsed.lines.empty() ? RulesFile::Matched {} : RulesFile::match(m_table, m_rules.parsed);
}

void Kotodoke::loadRules()
{
    if (!m_form)
        return;
    m_rules = RulesFile::read(RulesFile::path(m_dataDir));
    applyRules();
}

void Kotodoke::applyRules()
{
    if (!m_form)
        return;
    const QString path = RulesFile::path(m_dataDir);
    const RulesFile::ReadResult& read = m_rules;
    RulesFile::Matched matched = matchedRules();
    const QString problem = read.error ? read.error->message() + QStringLiteral("; every alarm rings every day")
                                       : RulesFile::problemSummary(path, read.parsed.problems + matched.problems);
    if (problem != m_rulesProblem && !problem.isEmpty()) {
        std::fprintf(stderr, "kotodoke: %s\n", qUtf8Printable(problem));
        std::fflush(stderr);
    }
    m_rulesProblem = problem;
    m_form->setRules(std::move(matched.rules));
}

void Kotodoke::loadScheduleSettings()
{
    if (!m_form)
        return;
    QStringList problems;
    const ScheduleSettings settings = ScheduleSettings::read(settingsFilePath(m_dataDir), &problems);
    for (const QString& p : std::as_const(problems))
        std::fprintf(stderr, "kotodoke: %s: [Schedule] %s; the default is used\n",
                     qUtf8Printable(settingsFilePath(m_dataDir)), qUtf8Printable(p));
    std::fflush(stderr);
    m_schedule = settings;
    m_form->setScheduleSettings(settings);
}

void Kotodoke::applyScheduleSettings(const ScheduleSettings& schedule)
{
    m_schedule = schedule;
    if (m_form)
        m_form->setScheduleSettings(schedule);
}

void Kotodoke::applyVoiceSettings(const VoiceSettings& voice)
{
    m_voice = voice;
    if (m_speech)
        m_speech->setVoice(voice);
}

void Kotodoke::applyTimeSignalSetting(const QString& setting)
{
    m_TimeSignalSetting = setting;
    if (m_form)
        m_form->setTimeSignalSetting(setting);
    // The dialog has reloaded the table in place: its rules follow it.
    loadRules();
}

PreferenceForm* Kotodoke::preference() const
{
    // A closed dialog waits for its deletion until the event loop comes round again.
    return m_preference && m_preference->isVisible() ? m_preference.data() : nullptr;
}

void Kotodoke::setClock(std::function<QString()> clock)
{
    m_clock = std::move(clock);
    if (m_preference && m_clock)
        m_preference->setClock(m_clock);
}

bool Kotodoke::runCommand(const QString& command)
{
    if (!commands.contains(command))
        return false;
    // Queued: the About box runs a modal loop of its own, and End leaves the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            if (!m_form)
                return;
            if (command == QLatin1String("preference"))
                openPreference();
            else if (command == QLatin1String("about"))
                m_form->mAbout_Click();
            else if (command == QLatin1String("quit"))
                m_form->mEnd_Click();
        },
        Qt::QueuedConnection);
    return true;
}

void Kotodoke::openPreference()
{
    if (!m_form || !m_speech)
        return;
    if (PreferenceForm* open = preference()) {
        // Left as it is, only brought back where the user can see it.
        open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->raise();
        open->activateWindow();
        return;
    }

    auto* dialog = new PreferenceForm(*m_speech, m_dataDir, m_table, m_TimeSignalSetting);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_clock)
        dialog->setClock(m_clock);
    connect(dialog, &PreferenceForm::timeSignalApplied, this, &Kotodoke::applyTimeSignalSetting);
    dialog->setVoiceSettings(m_voice);
    connect(dialog, &PreferenceForm::voiceApplied, this, &Kotodoke::applyVoiceSettings);
    dialog->setScheduleSettings(m_schedule);
    connect(dialog, &PreferenceForm::scheduleApplied, this, &Kotodoke::applyScheduleSettings);

    if (MaybeError error = dialog->load()) {
        // A list that could not be read is not shown: saved, it would replace the file's alarms.
        delete dialog;
        std::fprintf(stderr, "kotodoke: cannot open the alarm list: %s\n", qUtf8Printable(error->message()));
        std::fflush(stderr);
        delete m_loadError.data(); // one report at a time
        auto* box
            = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kotodoke"),
                              QStringLiteral("アラームの一覧を開けませんでした。これまでのアラームのまま動きます。"
                                             "\n\n%1")
                                  .arg(error->message()),
                              QMessageBox::Ok);
        box->setObjectName(QStringLiteral("PreferenceLoadError"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        m_loadError = box;
        box->show(); // not modal: the ticks go on, and End still ends at once
        return;
    }
    m_preference = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace kanetoki
