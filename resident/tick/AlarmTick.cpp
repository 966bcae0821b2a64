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
        const QStringList messages = messagesOf(key);
        for (const QString& message : messages) {
            effects.append(TickEffect::show(message));
            effects.append(TickEffect::speak(message));
        }
        if (!messages.isEmpty()) {
            m_Showing = true;
            m_ShownTime = key.toString();
            m_shownDate = date;
            m_givenMessages = messages;
            m_given.insert(date, key);
        }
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

QStringList AlarmTick::messagesOf(QStringView key) const
{
    QStringList messages;
    // Only the records of this minute, by the table's index: a million alarms cost a tick no more
    // than the few of its minute.
    for (const quint32 i : m_table.recordsWithKey(key))
        messages.append(m_table.row(int(i)).message);
    return messages;
}

TickEffects AlarmTick::tableReloaded()
{
    if (!m_Showing)
        return {};
    const QStringList messages = messagesOf(m_ShownTime);
    // Gone from the list: what was given stays given. The same messages: nothing new to say.
    if (messages.isEmpty() || messages == m_givenMessages)
        return {};
    m_givenMessages = messages;
    TickEffects effects {TickEffect::hide()};
    for (const QString& message : messages) {
        effects.append(TickEffect::show(message));
        effects.append(TickEffect::speak(message));
    }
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
