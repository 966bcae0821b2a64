#pragma once

#include "GivenMinutes.h"
#include "HourSignal.h"
#include "TickEffect.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kanetoki {

class AlarmTable;

// The once-a-second rule of the resident: compares the clock with the alarm table, says what the
// message screen and the speech control are to do, and keeps the state of the alarm in force.
//
// An alarm is given at the first tick of its minute (its message shown, then spoken) and stays in
// force for the rest of that minute, whether or not the screen is dismissed; the first tick of
// another minute hides the screen and, in the same tick, gives that minute's alarms. Several alarms
// of one minute are all given, in table order, and the screen keeps the last. The hour signal runs
// last in every tick, so an alarm at a full hour is spoken before the hour.
//
// Clock jumps: a minute in which no tick falls (the clock jumped over it, the machine slept) gives
// nothing later. A clock set back into a minute whose alarms were already given that day does not
// give them again; the next day it does.
class AlarmTick
{
public:
    // The table is read at every tick, so a table reloaded in place is in force from the next scan.
    AlarmTick(const AlarmTable& table, const QString& timeSignalSetting);

    // One tick at the clock text ("HH:MM:SS", local time; its first five characters are the key)
    // of date. The date only tells one day's replayed minutes from the next day's.
    TickEffects tick(QStringView clockText, QDate date = {});

    // The pointer moved over the message screen's black area, or the tray icon sent a notification:
    // true when the screen is to be hidden, which is from the second tick after it was shown. The
    // count of ticks then starts again from 0.
    bool mouseMoveHides();

    // The table was reloaded. When the alarm in force now has other messages (its line was being
    // written while it was given, or was edited within its minute), they replace it: the old screen
    // and speech go, the new messages are shown and spoken. Otherwise nothing happens.
    TickEffects tableReloaded();

    // The hour-signal switch as the Preference dialog leaves it, in force from the next tick.
    void setTimeSignalSetting(const QString& timeSignalSetting) { m_hourSignal.setSetting(timeSignalSetting); }

    const QString& ShownTime() const { return m_ShownTime; }
    bool Showing() const { return m_Showing; }
    bool HourSpoken() const { return m_hourSignal.HourSpoken(); }
    qint16 ShowTicks() const { return m_ShowTicks; }
    const HourSignal& hourSignal() const { return m_hourSignal; }

private:
    QStringList messagesOf(QStringView key) const;

    const AlarmTable& m_table;
    QString m_ShownTime; // key of the alarm in force; set when an alarm is given, never cleared
    bool m_Showing = false; // an alarm for m_ShownTime is in force
    HourSignal m_hourSignal;
    qint16 m_ShowTicks = 0; // ticks counted while an alarm is in force
    QDate m_shownDate; // the day of m_ShownTime
    GivenMinutes m_given;
    QStringList m_givenMessages; // the messages of the alarm in force, as given
};

} // namespace kanetoki
