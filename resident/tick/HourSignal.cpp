// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HourSignal.h"

namespace kanetoki {

HourSignal::HourSignal(const QString& timeSignalSetting)
    : m_enabled(timeSignalSetting == QLatin1String("ON"))
{ }

void HourSignal::setSetting(const QString& timeSignalSetting)
{
    m_enabled = timeSignalSetting == QLatin1String("ON");
}

QString HourSignal::announcement(QStringView hour)
{
    if (hour.size() == 2 && hour[0] == u'0' && hour[1] >= u'0' && hour[1] <= u'9')
        hour = hour.right(1);
    return hour.toString() + QStringLiteral("時です");
}

std::optional<QString> HourSignal::Jihou(QStringView clockText, QDate date)
{
    const QStringView key = clockText.left(5);
    const QStringView minutes = key.right(2);
    if (!m_enabled)
        return std::nullopt;

    if (minutes == u"00") {
        // A jump from one full hour straight to another (a suspend across hours) must not keep the
        // second one silent, so the flag only holds within the hour it was set for.
        if (m_HourSpoken && date == m_spokenDate && key == m_spokenKey)
            return std::nullopt;
        m_HourSpoken = true;
        m_spokenDate = date;
        m_spokenKey = key.toString();
        m_announced.clockAt(date, key);
        if (m_announced.contains(date, key))
            return std::nullopt;
        m_announced.insert(date, key);
        if (m_quiet.isQuiet(key.left(2).toInt() * 60))
            return std::nullopt;
        return announcement(key.left(2));
    }
    m_HourSpoken = false;
    return std::nullopt;
}

} // namespace kanetoki
