// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace kanetoki::test {

// Gives tests a controlled environment and exact bytes to compare. An EnvVar notes the variable's
// state in its initialisers, before the body changes it, and its destructor puts that state back;
// TempDataDir holds one for its temporary directory. The byte helpers encode the contents that
// writeBytes stores and readBytes fetches for comparison.
EnvVar::EnvVar(const char* name, const std::optional<QByteArray>& value)
    : m_name(name)
    , m_had(qEnvironmentVariableIsSet(name))
    , m_old(qgetenv(name))
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

EnvVar::~EnvVar()
{
    // m_old is empty both for an unset variable and for one set to nothing; m_had tells them
    // apart.
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

std::optional<QByteArray> envValue(const QString& column)
{
    if (column == QLatin1String("-"))
        return std::nullopt;
    return column.toLocal8Bit();
}

// m_root is declared before m_configHome: the path exists when the variable is set, and the
// variable is restored before the directory is removed.
TempDataDir::TempDataDir()
    : m_configHome("XDG_CONFIG_HOME", QFile::encodeName(m_root.path()))
{ }

TempDataDir::~TempDataDir() = default;

QString TempDataDir::dataDir() const
{
    return m_root.path() + QStringLiteral("/kanetoki");
}

QString TempDataDir::alarmFile() const
{
    return dataDir() + QStringLiteral("/Kanetoki.dat");
}

QString TempDataDir::settingsFile() const
{
    return dataDir() + QStringLiteral("/Kanetoki.ini");
}

bool TempDataDir::makeDataDir() const
{
    if (!QDir().mkpath(dataDir()))
        return false;
    return QFile::setPermissions(dataDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray cp932(const QString& text)
{
    QStringEncoder enc("CP932");
    Q_ASSERT(enc.isValid());
    return enc.encode(text);
}

QByteArray crlfLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += cp932(line) + "\r\n";
    return out;
}

QByteArray utf16le(const QString& text)
{
    QByteArray b("\xff\xfe");
    for (const QChar c : text) {
        // Low byte first: U+3042 becomes 42 30.
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(KANETOKI_TEST_DATA_DIR "/") + name;
}

} // namespace kanetoki::test
