// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeechSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace kanetoki::test {

// A string from UTF-8, for the non-ASCII texts of the tests' tables.
inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Sets (or, given nothing, unsets) one environment variable for the life of the object.
class EnvVar
{
public:
    EnvVar(const char* name, const std::optional<QByteArray>& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// An environment value from a table of cases, where "-" stands for an unset variable.
std::optional<QByteArray> envValue(const QString& column);

// A fresh data directory for one test: XDG_CONFIG_HOME points at a temporary directory while the
// object lives (restored afterwards); dataDir() is the kanetoki directory inside it (not created).
class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    bool isValid() const { return m_root.isValid(); }
    QString configHome() const { return m_root.path(); }
    QString dataDir() const; // <configHome>/kanetoki
    QString alarmFile() const; // <dataDir>/Kanetoki.dat
    QString settingsFile() const; // <dataDir>/Kanetoki.ini
    bool makeDataDir() const; // creates dataDir (0700)

private:
    QTemporaryDir m_root;
    EnvVar m_configHome;
};

// Byte fixtures.
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray cp932(const QString& text); // text in CP932 (test-side encoder)
QByteArray crlfLines(const QStringList& lines); // each line in CP932 followed by CR LF
QByteArray utf16le(const QString& text); // as Windows Notepad saves "Unicode": a BOM, then UTF-16LE
QString fixturePath(const QString& name); // tests/data/<name>

// The sound a synthesiseAll made; none, with its error given as a warning, when it failed.
inline std::vector<qint16> soundOf(std::variant<std::vector<qint16>, QString> made)
{
    if (const QString* error = std::get_if<QString>(&made)) {
        qWarning("%s", qPrintable(*error));
        return {};
    }
    return std::get<std::vector<qint16>>(std::move(made));
}

// Records what would have been spoken.
class FakeSpeech : public SpeechSink
{
public:
    void SpeakText(const QString& text) override { spoken.append(text); }
    void speakFor(Purpose purpose, const QString& text) override
    {
        SpeakText(text);
        events.append(QStringLiteral("speak ") + purposeName(purpose) + QStringLiteral(":") + text);
    }
    void silence(Purpose purpose) override { events.append(QStringLiteral("silence ") + purposeName(purpose)); }
    void speakWith(const QString& text, const VoiceSettings& voice) override
    {
        SpeakText(text);
        spokenWith.append(voice);
    }
    void setVoice(const VoiceSettings& v) override { voice = v; }
    void prepare(const QStringList& texts) override { prepared.append(texts); }

    static QString purposeName(Purpose purpose)
    {
        switch (purpose) {
        case Purpose::AlarmMessage:
            return QStringLiteral("alarm");
        case Purpose::HourSignal:
            return QStringLiteral("hour");
        case Purpose::Other:
            break;
        }
        return QStringLiteral("other");
    }

    QStringList spoken;
    QStringList events; // "speak alarm:起きろ", "silence alarm"..., in order (not SpeakText's)
    QList<VoiceSettings> spokenWith; // the voice of each speakWith
    VoiceSettings voice; // the last set
    QList<QStringList> prepared; // each call of prepare
};

// A door a test holds shut, as a network mount that stopped answering holds a read: each caller
// of pass() is counted and waits there until release().
class HeldDoor
{
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_calls;
        m_cv.wait(lock, [this] { return m_open; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    int callCount()
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_calls = 0;
};

} // namespace kanetoki::test
