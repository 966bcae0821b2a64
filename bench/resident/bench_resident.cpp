// Figures for the resident: what one tick costs with a full table, how close Timer1 comes to the
// second, and how long the start-up steps and a showing take. Prints figures; passes or fails nothing.
#include "AlarmTable.h"
#include "AlarmTick.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "SecondTimer.h"
#include "SpeechSink.h"
#include "TextFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kanetoki;

namespace {

class NullSpeech : public SpeechSink
{
public:
    void SpeakText(const QString&) override { ++count; }
    int count = 0;
};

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

struct Figures
{
    double median;
    double p95;
    double max;
};

Figures figures(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)], t.back()};
}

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
    std::printf("-- tick, 32000-entry table (the scan runs once a second while no alarm is in force)\n");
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
        std::printf("idle tick, full scan, no match:   median %8.1f us  p95 %8.1f us  = %.4f %% of a second\n",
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
}

void benchTimer(QApplication& app)
{
    std::printf("-- Timer1: how far past each wall-clock second the ticks land (8 ticks)\n");
    SecondTimer timer;
    std::vector<double> offsets;
    QObject::connect(&timer, &SecondTimer::timeout, &app, [&] {
        offsets.push_back(QTime::currentTime().msec());
        if (offsets.size() == 8)
            app.quit();
    });
    timer.start();
    app.exec();
    timer.stop();
    const Figures f = figures(offsets);
    std::printf("offset after the second:          median %5.0f ms  p95 %5.0f ms  max %5.0f ms (aimed at %d ms)\n",
                f.median, f.p95, f.max, SecondTimer::lead);
}

void benchStartAndShow()
{
    std::printf("-- start-up and showing (platform: %s)\n", qPrintable(QGuiApplication::platformName()));
    for (int entries : {1, 32000}) {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        if (entries > 1) {
            QDir().mkpath(home.path() + QStringLiteral("/kanetoki"));
            QFile f(home.path() + QStringLiteral("/kanetoki/Kanetoki.dat"));
            if (f.open(QIODevice::WriteOnly))
                f.write(TextFile::encode(records(entries).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes);
        }
        NullSpeech speech;
        Kotodoke kotodoke;
        QElapsedTimer t;
        t.start();
        const bool claimed = kotodoke.claimInstance() == Kotodoke::Start::Running;
        const double claimMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const bool loaded = claimed && kotodoke.load(speech) == Kotodoke::Start::Running;
        const double loadMs = t.nsecsElapsed() / 1e6;
        if (!loaded) {
            std::printf("start-up failed: %s\n",
                        kotodoke.error() ? qPrintable(kotodoke.error()->message()) : "another copy runs");
            continue;
        }
        std::printf("%5d entries: claim the lock %6.2f ms; files, table, settings, Form1 and tray %6.2f ms\n",
                    kotodoke.table().DataCount(), claimMs, loadMs);

        if (entries == 1) {
            Form1* form = kotodoke.form();
            const QDate day(2026, 12, 22);
            std::vector<double> shows;
            for (int i = 0; i < 20; ++i) {
                t.restart();
                form->tickAt(QStringLiteral("12:00:00"), day.addDays(i));
                shows.push_back(t.nsecsElapsed() / 1e6);
                form->tickAt(QStringLiteral("12:01:00"), day.addDays(i));
                QEventLoop loop;
                loop.processEvents(QEventLoop::AllEvents, 20);
            }
            const Figures f = figures(shows);
            std::printf("alarm tick to screen drawn:       median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", f.median,
                        f.p95, f.max);
        }
        kotodoke.unload();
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
    benchStartAndShow();
    benchTimer(app);
    return 0;
}
