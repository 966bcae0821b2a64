// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechAhead.h"

#include "AlarmTick.h"
#include "HourSignal.h"
#include "WakePlan.h"

namespace kanetoki {

// Walks the coming day minute by minute, using the plan to skip minutes with nothing due, and
// returns the first one for which the tick has messages or the hour is announced.
SpeechAhead SpeechAhead::after(const QDateTime& now, const WakePlan& plan, const AlarmTick& tick)
{
    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    // From 07:30:20 the first minute looked at is 07:31; the running minute is left out.
    for (int step = 1; step <= 24 * 60; ++step) {
        const QDateTime minute = thisMinute.addSecs(60 * step);
        if (!plan.isDue(minute))
            continue;
        SpeechAhead ahead {minute, {}};
        const QString key = minute.time().toString(QStringLiteral("HH:mm"));
        for (const QString& text : tick.messagesOf(key, minute.date())) {
            // A repeated message takes one place, so duplicates don't use up the limit.
            if (ahead.texts.size() < maxTexts && !ahead.texts.contains(text))
                ahead.texts.append(text);
        }
        const int minuteOfDay = minute.time().hour() * 60 + minute.time().minute();
        // Eight messages leave no room for the hour.
        if (minute.time().minute() == 0 && tick.hourSignal().enabled()
            && !tick.schedule().settings().isQuiet(minuteOfDay) && ahead.texts.size() < maxTexts)
            ahead.texts.append(HourSignal::announcement(key.left(2)));
        // A minute due for something with nothing to say (a rule that skips today): look further.
        if (!ahead.texts.isEmpty())
            return ahead;
    }
    // No texts and an invalid minute.
    return {};
}

} // namespace kanetoki
