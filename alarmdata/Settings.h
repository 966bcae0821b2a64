// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"
#include "VoiceSettings.h"

#include <QByteArray>
#include <QString>

namespace kanetoki {

// The settings file is a profile file (sections in [brackets], key=value lines) in CP932 with CR LF.
namespace Profile {

// The value of key in section, or defaultValue when the section or the key is missing. Section and
// key match without regard to case; the value has the blanks at both ends removed and one pair of
// enclosing quotes (single or double) dropped; lines before the first section are ignored; the
// first matching key of the first matching section wins. The value is cut to maxLength characters.
QString lookup(const QString& content, const QString& section, const QString& key, const QString& defaultValue,
               int maxLength = 127);

// The file's bytes with key in section set to value: an existing key's line is replaced in place, a
// missing key is added at the end of its section, a missing section at the end of the file. Every
// other line keeps its bytes, its line end and its place. A UTF-16 file comes back in code page 932
// (in UTF-8 when it holds what CP932 cannot), its lines otherwise as they were.
QByteArray setValue(const QByteArray& fileBytes, const QString& section, const QString& key, const QString& value);

// Reads the value from the file at path; defaultValue when the file is missing or unreadable.
QString read(const QString& path, const QString& section, const QString& key, const QString& defaultValue);

// Sets the value in the file at path, creating the file when it is missing (atomic replace).
MaybeError write(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace Profile

inline const QString settingsSection = QStringLiteral("Sound Effect");
inline const QString timeSignalKey = QStringLiteral("TimeSignal");

// The nine lines of a new settings file, written with CR LF.
QStringList defaultSettingsLines();

// Writes the default settings file.
MaybeError IniDefault(const QString& dataDir);

// TimeSignalSetting: the value of "TimeSignal" in "Sound Effect", or "OFF" when it is missing.
QString IniRead(const QString& dataDir);

// The Preference dialog's write of the switch: "ON" or "OFF".
MaybeError writeTimeSignal(const QString& dataDir, bool on);

// The [Voice] section, our own: the Windows programs read only [Sound Effect].
inline const QString voiceSection = QStringLiteral("Voice");
inline const QString voiceEngineKey = QStringLiteral("Engine"); // "hts" or "espeak"
inline const QString voiceSpeedKey = QStringLiteral("Speed"); // 0.5 .. 2.0
inline const QString voiceVolumeKey = QStringLiteral("Volume"); // 0 .. 100 (percent)

// The voice settings in a settings file's text; each missing or unusable value is its default.
VoiceSettings voiceSettingsFrom(const QString& content);
VoiceSettings readVoiceSettings(const QString& dataDir);

// Writes the three values of [Voice] in one replace of the file; every other line keeps its bytes.
MaybeError writeVoiceSettings(const QString& dataDir, const VoiceSettings& voice);

} // namespace kanetoki
