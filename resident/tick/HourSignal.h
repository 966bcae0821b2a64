// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GivenMinutes.h"
#include "ScheduleSettings.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace kanetoki {

// The hour signal: with the setting exactly "ON", the first tick of every full hour announces it
// ("7時です"). `Jihou` runs as the last step of every tick.
class HourSignal
{
public:
    // timeSignalSetting is the settings file's value, read once at start-up; later changes to the
    // file take effect at the next start.
    explicit HourSignal(const QString& timeSignalSetting);

    // One run at the clock text ("HH:MM:SS", local time) of date. Returns the text to speak, if any.
    std::optional<QString> Jihou(QStringView clockText, QDate date = {});

    // A new value of the switch, in force from the next run (the Preference dialog's close).
    void setSetting(const QString& timeSignalSetting);
    // No announcement in the quiet hours of these settings (the hour counts as announced).
    void setQuietHours(const ScheduleSettings& settings) { m_quiet = settings; }

    bool enabled() const { return m_enabled; }
    bool HourSpoken() const { return m_HourSpoken; }

    // The announcement for an hour of the clock text: "07" → "7時です", "00" → "0時です", "13" → "13時です".
    static QString announcement(QStringView hour);

private:
    bool m_enabled;
    bool m_HourSpoken = false;
    QDate m_spokenDate; // the full hour HourSpoken was set for
    QString m_spokenKey;
    GivenMinutes m_announced; // so a clock set back into an announced hour does not announce it again
    ScheduleSettings m_quiet;
};

} // namespace kanetoki
