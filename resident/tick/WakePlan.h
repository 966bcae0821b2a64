#pragma once

#include <QDateTime>

#include <functional>
#include <vector>

namespace kanetoki {

// When the resident next has to look at the clock. Between two ticks it sleeps: a tick runs at the
// first minute that has something to do (an alarm of the list, the hour signal, or anything added
// as a source of its own), every second while an alarm is in force (the screen counts seconds and
// is hidden when its minute ends), and at once when the current minute has something to do that no
// tick of this minute has looked at yet (the list was just edited, the clock was set, the machine
// woke). With nothing to do at all it does not wake.
//
// The clock is an input, so the decision can be tested without waiting.
class WakePlan
{
public:
    // How far past the start of its second a tick is aimed: early enough to be on time, late enough
    // that timer slack never lands it just before the second.
    static constexpr int leadMs = 3;

    // Minutes of the day (0..1439) on which something is due every day.
    using DailyMinutes = std::function<bool(int minuteOfDay)>;
    // Something due at times of its own: the start of the first minute at or after from that has
    // something to do, or an invalid QDateTime when there is none.
    using NextDue = std::function<QDateTime(const QDateTime& from)>;

    void addDaily(DailyMinutes due) { m_daily.push_back(std::move(due)); }
    void addSource(NextDue next) { m_sources.push_back(std::move(next)); }

    // The wall-clock time of the next tick (now itself when it is due at once), or an invalid
    // QDateTime when nothing is ever due. now is the local wall clock; lastTick the clock at the
    // last tick, invalid when there was none or the plan changed since (a later lastTick than now
    // means the clock was set back, and counts as none); alarmInForce says an alarm is in force.
    QDateTime nextTick(const QDateTime& now, const QDateTime& lastTick, bool alarmInForce) const;

    // Whether something is due in the minute that starts at minuteStart.
    bool isDue(const QDateTime& minuteStart) const;

private:
    std::vector<DailyMinutes> m_daily;
    std::vector<NextDue> m_sources;
};

} // namespace kanetoki
