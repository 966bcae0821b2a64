// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kanetoki::test {

// The two contents the crash tests alternate between. They differ on every line and in length, so
// a file cut short or made of pieces of both is never mistaken for either.
inline QStringList savedAlarmLines(int count, int which)
{
    QStringList lines;
    lines.reserve(count + which);
    for (int i = 0; i < count + which; ++i) {
        const QString time
            = QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
        lines.append(time + QStringLiteral("     ")
                     + (which ? QStringLiteral("新しい予定 %1 です、会議室へ").arg(i)
                              : QStringLiteral("古い予定 %1、wake up").arg(i)));
    }
    return lines;
}

// A settings file that takes a while to write: the default lines with many more keys after them.
inline QStringList largeSettingsLines(const QStringList& defaults, int extraKeys)
{
    QStringList lines = defaults;
    lines.append(QString());
    lines.append(QStringLiteral("[Memo]"));
    for (int i = 0; i < extraKeys; ++i)
        lines.append(QStringLiteral("Note%1=メモ %1 を残す").arg(i));
    return lines;
}

} // namespace kanetoki::test
