// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

namespace kanetoki {

// Hears of a change of the system's time zone while the program runs: on Linux the /etc/localtime
// link or file replaced, a file bound over it (a mount), the file the session's TZ names replaced.
// (timedated's announcement on the system bus is heard by WallClockTimer, which has the bus.)
// Before changed() the C library has been made to read the zone again, so Qt's local time, which
// it converts with, follows.
class TimeZoneWatch : public QObject
{
    Q_OBJECT

public:
    explicit TimeZoneWatch(QObject* parent = nullptr);
    ~TimeZoneWatch() override;

    // Makes the C library read the zone again (it keeps the one it read while TZ names the same).
    static void reread();

Q_SIGNALS:
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kanetoki
