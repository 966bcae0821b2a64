// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the resident: what one tick costs with a full table, how close Timer1 comes to the
// second, and how long the start-up steps and a showing take. Prints figures; passes or fails nothing.
#include "AlarmFile.h"
#include "AlarmTable.h"
#include "AlarmTick.h"
#include "DataDir.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "Settings.h"
#include "SpeechSink.h"
#include "TextFile.h"
#include "WakePlan.h"
#include "WallClockTimer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace kanetoki;

namespace {

class NullSpeech : public SpeechSink
{
public:
    void SpeakText(const QString&) override { ++count; }
    int count = 0;
};

// Hour and minute padded to two digits: 450 gives "07:30". Minutes from 0 to 1439 give the times
// of one day.
QString timeKey(int minuteOfDay)
{
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

// Records spread over the day, as a busy list would be: every minute has some.
QStringList records(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << timeKey(i % 1440) + QStringLiteral("     あっ！、１２時やで、ごはんにしようかー");
    return out;
}

// Carries no unit of its own: the values stay in that of the input, nanoseconds from timeEach but
// milliseconds for the timer offsets and the showings.
struct Figures
{
    double median;
    double p95;
    double max;
};

// Needs at least one value. The index for p95 is rounded down, and with few values it reaches the
// last: 20 values give index 19 and 8 give index 7, so p95 equals max there, while 2000 give index
// 1900.
Figures figures(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)], t.back()};
}

// Results are in nanoseconds, so callers divide by 1e3 for microseconds. Whatever the body builds
// and destroys is part of its time.
Figures timeEach(int runs, const std::function<void()>& body)
{
    std::vector<double> t;
    t.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        t.push_back(double(timer.nsecsElapsed()));
    }
    return figures(t);
}

void benchTick()
{
    std::printf("-- tick, 32000-entry table (the tick looks only at the records of its minute)\n");
    AlarmTable table;
    table.DataSplit(records(32000));
    const QDate day(2026, 12, 22);

    {
        AlarmTable quiet;
        QStringList r = records(32000);
        for (QString& line : r)
            line.replace(0, 2, QStringLiteral("25")); // no key ever matches
        quiet.DataSplit(r);
        AlarmTick tick(quiet, QStringLiteral("ON"));
        const Figures f = timeEach(2000, [&] { tick.tick(u"07:30:15", day); });
        std::printf("idle tick, no alarm this minute:  median %8.1f us  p95 %8.1f us  = %.4f %% of a second\n",
                    f.median / 1e3, f.p95 / 1e3, f.median / 1e7);
    }
    {
        int second = 0;
        const Figures f = timeEach(600, [&] {
            // A fresh state each time, so every tick is the one that gives the minute's ~22 alarms.
            AlarmTick tick(table, QStringLiteral("ON"));
            tick.tick(QStringLiteral("07:30:%1").arg(second++ % 60, 2, 10, QLatin1Char('0')), day);
        });
        std::printf("tick giving the minute's %2d alarms: median %8.1f us  p95 %8.1f us\n", 32000 / 1440 + 1,
                    f.median / 1e3, f.p95 / 1e3);
    }
    {
        AlarmTick tick(table, QStringLiteral("ON"));
        tick.tick(u"07:30:00", day);
        const Figures f = timeEach(20000, [&] { tick.tick(u"07:30:30", day); });
        std::printf("tick while an alarm is in force:  median %8.3f us  p95 %8.3f us\n", f.median / 1e3, f.p95 / 1e3);
    }

    {
        // Every alarm with a rule: weekdays without holidays, chosen days, or a date.
        std::vector<AlarmRule> rules(32000);
        for (size_t i = 0; i < rules.size(); ++i) {
            if (i % 3 == 0) {
                rules[i].days = AlarmRule::weekdays;
                rules[i].skipHolidays = true;
            } else if (i % 3 == 1) {
                rules[i].days = quint8(1 + i % 126);
            } else {
                rules[i].date = day.addDays(qint64(i % 365));
            }
        }
        std::printf("-- the same table, every alarm with a rule (the target: a tick <= 1 ms)\n");
        // Each run on a state of its own, made beforehand, so only the tick is timed.
        std::vector<double> giving;
        for (int run = 0; run < 200; ++run) {
            AlarmTick tick(table, QStringLiteral("ON"));
            tick.setRules(rules);
            QElapsedTimer timer;
            timer.start();
            tick.tick(QStringLiteral("07:30:%1").arg(run % 60, 2, 10, QLatin1Char('0')), day);
            giving.push_back(double(timer.nsecsElapsed()));
        }
        const Figures f = figures(giving);
        std::printf("tick giving the minute's alarms: median %8.1f us  p95 %8.1f us\n", f.median / 1e3, f.p95 / 1e3);
        AlarmTick idle(table, QStringLiteral("ON"));
        idle.setRules(rules);
        idle.tick(u"07:30:00", day);
        const Figures g = timeEach(20000, [&] { idle.tick(u"07:30:30", day); });
        std::printf("tick while an alarm is in force:  median %8.3f us  p95 %8.3f us\n", g.median / 1e3, g.p95 / 1e3);
        // Woken after a night asleep: the minutes of eight hours looked through at once, those within
        // the grace time given late, the ~10 700 older ones counted for one notice. Only the tick on
        // waking is timed; each run has a state of its own, made beforehand.
        std::vector<double> times;
        for (int run = 0; run < 60; ++run) {
            AlarmTick tick(table, QStringLiteral("ON"));
            tick.setRules(rules);
            tick.tick(u"23:00:00", day);
            QElapsedTimer timer;
            timer.start();
            tick.tick(u"07:00:00", day.addDays(1));
            times.push_back(double(timer.nsecsElapsed()));
        }
        const Figures h = figures(times);
        std::printf("tick on waking after 8 hours asleep: median %8.1f us  p95 %8.1f us\n", h.median / 1e3,
                    h.p95 / 1e3);
    }

    // A million alarms read from a file as Kotodoke reads it: 999 999 outside 07:00-07:59 and the
    // one of 07:30 among them; and the same million spread over every minute of the day.
    for (const bool spread : {false, true}) {
        QByteArray bytes;
        bytes.reserve(24 * 1000000);
        int n = 0;
        for (int i = 0; n < 1000000; ++i) {
            const int m = i % 1440;
            if (!spread && n == 500000) {
                bytes += TextFile::encode(QStringLiteral("07:30     百万の中の一つ\r\n")).bytes;
                ++n;
                continue;
            }
            if (!spread && m >= 420 && m < 480)
                continue;
            bytes += TextFile::encode(timeKey(m) + QStringLiteral("     予定%1\r\n").arg(i)).bytes;
            ++n;
        }
        AlarmTable million;
        million.loadBytes(bytes);
        const int due = int(million.recordsAt(7 * 60 + 30).size());
        int second = 0;
        const Figures f = timeEach(200, [&] {
            AlarmTick tick(million, QStringLiteral("ON"));
            tick.tick(QStringLiteral("07:30:%1").arg(second++ % 60, 2, 10, QLatin1Char('0')), day);
        });
        AlarmTick idle(million, QStringLiteral("ON"));
        const Figures g = timeEach(2000, [&] { idle.tick(u"07:31:15", day); });
        std::printf("1000000 alarms (%s): tick giving the minute's %3d: median %7.1f us  p95 %7.1f us; "
                    "later ticks median %5.1f us (target: an alarm minute <= 1 ms)\n",
                    spread ? "every minute" : "one at 07:30", due, f.median / 1e3, f.p95 / 1e3, g.median / 1e3);
    }
}

void benchTimer(QApplication& app)
{
    std::printf("-- Timer1's wall-clock timer: how far past each second it fires when aimed at it (8 times, %s)\n",
                WallClockTimer().noticesClockChanges() ? "timerfd" : "bounded sleep");
    WallClockTimer timer;
    std::vector<double> offsets;
    auto armNext = [&timer] {
        const QDateTime now = QDateTime::currentDateTime();
        const QTime t = now.time();
        timer.arm(QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second())).addMSecs(1000 + WakePlan::leadMs));
    };
    QObject::connect(&timer, &WallClockTimer::timeout, &app, [&] {
        offsets.push_back(QTime::currentTime().msec());
        if (offsets.size() == 8)
            app.quit();
        else
            armNext();
    });
    armNext();
    app.exec();
    timer.stop();
    const Figures f = figures(offsets);
    std::printf("offset after the second:          median %5.0f ms  p95 %5.0f ms  max %5.0f ms (aimed at %d ms)\n",
                f.median, f.p95, f.max, WakePlan::leadMs);
}

void benchStartAndShow()
{
    std::printf("-- start-up steps and showing (platform: %s)\n", qPrintable(QGuiApplication::platformName()));
    // With 1, no alarm file is written here and the steps start from an empty folder; with 32000
    // they find a full list.
    for (int entries : {1, 32000}) {
        QTemporaryDir home;
        // Moves the configuration folder to a temporary one, so the user's own list and settings
        // stay out of it. It must be set before Kotodoke looks for its data folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        if (entries > 1) {
            QDir().mkpath(home.path() + QStringLiteral("/kanetoki"));
            QFile f(home.path() + QStringLiteral("/kanetoki/Kanetoki.dat"));
            if (f.open(QIODevice::WriteOnly))
                f.write(TextFile::encode(records(entries).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes);
        }

        // The steps of the start, one by one, as Kotodoke::load runs them.
        QElapsedTimer t;
        t.start();
        // Returns the milliseconds since the last lap and starts the next, so each call has to
        // follow its step directly; anything put in between is charged to that step.
        auto lap = [&t] {
            const double ms = t.nsecsElapsed() / 1e6;
            t.restart();
            return ms;
        };
        Kotodoke kotodoke;
        const bool claimed = kotodoke.claimInstance() == Kotodoke::Start::Running;
        const double claimMs = lap();
        const QString dir = kotodoke.dataDir();
        // FileCheck and DataLoad return a value on failure, hence the negations. Each flag
        // includes the one before, so after a failed step the later checks are skipped and loaded
        // ends up false.
        const bool checked = claimed && !FileCheck(dir);
        const double fileCheckMs = lap();
        AlarmTable table;
        const bool loaded = checked && !table.DataLoad(alarmFilePath(dir));
        const double dataLoadMs = lap();
        const QString setting = IniRead(dir);
        const double iniReadMs = lap();
        if (!loaded) {
            std::printf("start-up failed\n");
            continue;
        }
        NullSpeech speech;
        auto form = std::make_unique<Form1>(table, setting, speech);
        const double formMs = lap();
        form->Form_Load();
        const double loadMs = lap();
        std::printf("%5d entries: lock %5.2f ms, FileCheck %5.2f ms, DataLoad %6.2f ms, IniRead %5.2f ms, "
                    "Form1 %6.2f ms, Form_Load (tray) %6.2f ms\n",
                    table.DataCount(), claimMs, fileCheckMs, dataLoadMs, iniReadMs, formMs, loadMs);

        if (entries == 1) {
            const QDate day(2026, 12, 22);
            std::vector<double> shows;
            // Showings a quarter of a second apart (alarms come at least a second apart; hiding and
            // showing again at once can catch the window manager mid-way). BENCH_RUNS and
            // BENCH_GAP_MS change the count and the gap.
            const int gap
                = qEnvironmentVariableIsSet("BENCH_GAP_MS") ? qEnvironmentVariableIntValue("BENCH_GAP_MS") : 250;
            // At least one run is needed, as the first showing is read from the list below.
            const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 20;
            for (int i = 0; i < runs; ++i) {
                QEventLoop loop;
                // Waits in an event loop, not a sleep, so window events are still handled between
                // showings. The gap is never under 50 ms, even when BENCH_GAP_MS is smaller or is
                // no number, which reads as 0.
                QTimer::singleShot(std::max(gap, 50), &loop, &QEventLoop::quit);
                loop.exec();
                // Restarted after the wait, so the gap is not part of the figure.
                t.restart();
                // Each round uses the next date, so no two showings share a day and minute: round
                // 3 runs on 25 December.
                form->tickAt(QStringLiteral("12:00:00"), day.addDays(i));
                shows.push_back(lap());
                // Untimed: moves on to the next minute, so that 12:00 is over before the following
                // round.
                form->tickAt(QStringLiteral("12:01:00"), day.addDays(i));
            }
            // The first showing is reported by itself, as it may carry one-time costs. figures
            // sorts a copy, so shows stays in the order of the runs.
            const double first = shows.front();
            const Figures f = figures(shows);
            std::printf(
                "alarm tick to screen drawn:       first %6.2f ms  median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n",
                first, f.median, f.p95, f.max);
        }
        // Ends the form while the table and speech object it was given still exist, and before the
        // next size starts.
        form.reset();
    }
}

// What making the wake plan costs with a million alarms whose rules skip days: it looks through
// the minutes ahead on their own days until one rings, so a weekend with only weekday alarms is
// looked through whole, once, on Friday's last tick.
void benchPlan()
{
    std::printf("-- wake plan, 1000000 alarms over every minute of the day\n");
    AlarmTable million;
    million.DataSplit(records(1000000));
    const QDate friday(2026, 12, 25);
    struct Case
    {
        const char* what;
        AlarmRule rule;
        QDateTime now;
    };
    AlarmRule weekdays;
    weekdays.days = AlarmRule::weekdays;
    weekdays.skipHolidays = true;
    AlarmRule past;
    past.date = friday.addDays(-1);
    const Case cases[] = {
        {"weekday alarms, on a Friday afternoon (the next minute)", weekdays, QDateTime(friday, QTime(15, 0, 0, 3))},
        {"weekday alarms, Friday's last minute (the weekend looked through)", weekdays,
         QDateTime(friday, QTime(23, 59, 0, 3))},
        {"alarms of a date gone by (eight days looked through)", past, QDateTime(friday, QTime(15, 0, 0, 3))},
    };
    for (const Case& c : cases) {
        AlarmTick tick(million, QStringLiteral("OFF"));
        tick.setRules(std::vector<AlarmRule>(1000000, c.rule));
        WakePlan plan;
        tick.feed(plan);
        QDateTime next;
        const Figures f = timeEach(5, [&] { next = plan.nextTick(c.now, c.now, false); });
        std::printf("%-68s median %9.1f us  max %9.1f us  -> %s\n", c.what, f.median / 1e3, f.max / 1e3,
                    qPrintable(next.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm"))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    benchTick();
    benchPlan();
    benchStartAndShow();
    benchTimer(app);
    return 0;
}
