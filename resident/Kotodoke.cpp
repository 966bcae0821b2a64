#include "Kotodoke.h"

#include "AlarmFile.h"
#include "DataDir.h"
#include "Form1.h"
#include "Settings.h"
#include "SingleInstance.h"

#include <variant>

namespace kanetoki {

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
    if (MaybeError e = m_table.DataLoad(alarmFilePath(m_dataDir))) {
        m_error = e;
        return Start::Failed;
    }
    m_TimeSignalSetting = IniRead(m_dataDir);

    m_speech = &speech;
    m_form = std::make_unique<Form1>(m_table, m_TimeSignalSetting, speech);
    connect(m_form.get(), &Form1::preferenceRequested, this, &Kotodoke::openPreference);
    m_form->Form_Load();
    return Start::Running;
}

void Kotodoke::unload()
{
    m_form.reset();
}

void Kotodoke::applyTimeSignalSetting(const QString& setting)
{
    m_TimeSignalSetting = setting;
    if (m_form)
        m_form->setTimeSignalSetting(setting);
}

void Kotodoke::openPreference() { }

} // namespace kanetoki
