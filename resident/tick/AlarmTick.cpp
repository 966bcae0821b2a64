#include "AlarmTick.h"

#include "AlarmTable.h"

#include <limits>

namespace kanetoki {

AlarmTick::AlarmTick(const AlarmTable& table, const QString& timeSignalSetting)
    : m_table(table)
    , m_hourSignal(timeSignalSetting)
{ }

TickEffects AlarmTick::tick(QStringView clockText, QDate date)
{
    TickEffects effects;
    const QStringView key = clockText.left(5);

    bool ended = false;
    if (m_Showing) {
        // The date too: a machine that sleeps through a day inside an alarm's minute wakes to a
        // new alarm, not to the old one still in force.
        if (m_ShownTime != key || m_shownDate != date) {
            m_Showing = false;
            ended = true;
            // Hidden before anything of the new minute is given, so an alarm in the very next
            // minute comes in this same tick rather than one tick later.
            effects.append(TickEffect::hide());
        } else if (m_ShowTicks < std::numeric_limits<qint16>::max()) {
            // Saturates: a clock that stands still (a frozen test clock, a broken RTC) keeps one
            // alarm in force for ever, and the count must not wrap to negative.
            ++m_ShowTicks;
        }
    }

    if (!m_Showing && !m_given.contains(date, key)) {
        bool given = false;
        // Only the records of this minute, by the table's index: a million alarms cost a tick no
        // more than the few of its minute.
        for (const quint32 i : m_table.recordsWithKey(key)) {
            const AlarmRow row = m_table.row(int(i));
            effects.append(TickEffect::show(row.message));
            effects.append(TickEffect::speak(row.message));
            m_Showing = true;
            m_ShownTime = row.timeKey;
            m_shownDate = date;
            given = true;
        }
        if (given)
            m_given.insert(date, key);
    }

    if (!m_Showing) {
        if (!ended)
            effects.append(TickEffect::hide());
    }
    if (!m_Showing || ended)
        m_ShowTicks = 0;

    if (std::optional<QString> hour = m_hourSignal.Jihou(clockText, date))
        effects.append(TickEffect::announce(*hour));
    return effects;
}

bool AlarmTick::mouseMoveHides()
{
    if (m_ShowTicks > 1) {
        m_ShowTicks = 0;
        return true;
    }
    return false;
}

} // namespace kanetoki
