#pragma once

#include "SpeechSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kanetoki::test {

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
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;
};

// Byte fixtures.
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray cp932(const QString& text); // text in CP932 (test-side encoder)
QByteArray crlfLines(const QStringList& lines); // each line in CP932 followed by CR LF
QByteArray utf16le(const QString& text); // as Windows Notepad saves "Unicode": a BOM, then UTF-16LE
QString fixturePath(const QString& name); // tests/data/<name>

// Records what would have been spoken.
class FakeSpeech : public SpeechSink
{
public:
    void SpeakText(const QString& text) override { spoken.append(text); }
    QStringList spoken;
};

} // namespace kanetoki::test
