// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"

#include <QString>

#include <variant>

namespace kanetoki {

// The directory both programs keep their files in: $XDG_CONFIG_HOME/kanetoki, or
// ~/.config/kanetoki when XDG_CONFIG_HOME is unset, empty or relative. Created with mode 0700
// when missing. Returned without a trailing slash.
std::variant<QString, FileError> findDataDir();

// Where findDataDir() looks, without creating anything. Without HOME, the account's home directory
// from the user database stands in.
QString dataDirPath();

// The files in it.
QString alarmFilePath(const QString& dataDir); // <dir>/Kanetoki.dat
QString settingsFilePath(const QString& dataDir); // <dir>/Kanetoki.ini
QString lockFilePath(const QString& dataDir); // <dir>/kotodoke.lock

// Clears what saves killed before their rename left in the data directory (see
// TextFile::removeLeftoverTemporaries); the programs call it as they start.
void removeLeftoverSaves(const QString& dataDir);

} // namespace kanetoki
