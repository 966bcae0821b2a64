#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringView>

namespace kanetoki {

// The minutes of one calendar day that have already been given (alarms shown, an hour announced).
// A clock that is set back (by hand, NTP or the end of summer time) replays minutes of the same
// day; remembering them keeps an alarm from being given twice. Only the latest date is kept: a
// new date, forward or back, starts empty, so a clock that was wrong by days does not silence
// the alarms of the day it is corrected to.
class GivenMinutes
{
public:
    bool contains(QDate date, QStringView timeKey) const;
    void insert(QDate date, QStringView timeKey);

private:
    QDate m_date;
    QSet<QString> m_keys;
};

} // namespace kanetoki
