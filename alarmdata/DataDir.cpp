// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataDir.h"

#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kanetoki {

namespace {

// Works out the per-user directory for the programs' files, creates it on request and builds the
// file paths inside it. The base is an absolute XDG_CONFIG_HOME, else .config under the home
// directory. findDataDir() goes through dataDirPath() and makePath(), and the path functions only
// append a name to the directory they are given.
QString homeDir()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QFile::decodeName(home);
    // Without HOME (a bare service environment) the account's own home is the sensible place.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::homePath();
}

QString configHome()
{
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one is ignored.
    const QString xdg = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return homeDir() + QStringLiteral("/.config");
}

// Creates dir and any missing parents, each with mode 0700.
MaybeError makePath(const QString& dir)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(dir);
    if (::stat(native.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return FileError {dir, qt_error_string(ENOTDIR)};
        return std::nullopt;
    }
    // Only a missing entry goes on to be created; other failures, such as a parent that may not be
    // searched, are returned with the path they occurred at.
    if (errno != ENOENT)
        return FileError {dir, qt_error_string(errno)};
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent != dir) {
        if (MaybeError e = makePath(parent))
            return e;
    }
    // Another process may create the directory after the stat above, so EEXIST counts as success.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return FileError {dir, qt_error_string(errno)};
    return std::nullopt;
}

} // namespace

QString dataDirPath()
{
    // An XDG_CONFIG_HOME of "/x/" gives "/x//kanetoki", cleaned to "/x/kanetoki".
    return QDir::cleanPath(configHome() + QStringLiteral("/kanetoki"));
}

std::variant<QString, FileError> findDataDir()
{
    const QString dir = dataDirPath();
    if (MaybeError e = makePath(dir))
        return *e;
    const QByteArray native = QFile::encodeName(dir);
    // makePath() accepts an existing directory whatever its mode, so access is checked here.
    if (::access(native.constData(), R_OK | W_OK | X_OK) != 0)
        return FileError {dir, qt_error_string(errno)};
    return dir;
}

QString alarmFilePath(const QString& dataDir)
{
    return dataDir + QStringLiteral("/Kanetoki.dat");
}

QString settingsFilePath(const QString& dataDir)
{
    return dataDir + QStringLiteral("/Kanetoki.ini");
}

QString lockFilePath(const QString& dataDir)
{
    return dataDir + QStringLiteral("/kotodoke.lock");
}

void removeLeftoverSaves(const QString& dataDir)
{
    // The rules file name is spelled out here and must match RulesFile::path().
    const QStringList files {alarmFilePath(dataDir), settingsFilePath(dataDir),
                             dataDir + QStringLiteral("/Kanetoki.rules")};
    for (const QString& file : files)
        TextFile::removeLeftoverTemporaries(file);
}

} // namespace kanetoki
