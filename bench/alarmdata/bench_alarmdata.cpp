// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the alarm data library: loading and splitting the alarm file, reading the settings
// file, and loading the rules file with its matching. Prints medians; passes or fails nothing.
#include "AlarmFile.h"
#include "AlarmTable.h"
#include "RulesFile.h"
#include "Settings.h"
#include "TextFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kanetoki;

namespace {

// Alarm lines like the ones the editor writes: a time key, five spaces, a Japanese message.
QByteArray alarmFile(int records, bool japanese)
{
    QStringList lines;
    lines.reserve(records);
    for (int i = 0; i < records; ++i) {
        // The minute wraps after 1440 records, so any longer list has several alarms on the same
        // time. Record 1501 gives minute 61 and the key 01:01.
        const int minute = i % 1440;
        const QString key
            = QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
        lines << key
                + (japanese ? QStringLiteral("     あっ！、１２時やで、ごはんにしようかー")
                            : QStringLiteral("     wake up %1").arg(i % 1000));
    }
    // join puts the line ends only between the lines, so the last one is added by hand and every
    // record ends in CR LF.
    QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return TextFile::encode(text).bytes;
}

// True only when the file opened and took every byte. The QFile is closed on return, before a
// caller reads the path again.
bool save(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sorts its own copy, so the caller's figures keep their order. With 21 runs it takes index 10,
// the true middle; with an even count it takes the upper of the two middle values. The list must
// not be empty.
double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double medianMs(int runs, const std::function<void()>& body)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

// Times only the work, not the freeing of its result afterwards.
template<typename Result> double medianMsKeep(int runs, const std::function<Result()>& body, Result* last)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Result r = body();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Only the last run's result goes to the caller. The earlier ones die at the end of their
        // pass, after the clock has been read.
        if (i + 1 == runs)
            *last = std::move(r);
    }
    return median(t);
}

// The field is given with its colon. From a line such as "VmRSS: 1234 kB" the name is cut off, the
// blanks are trimmed and the first word, 1234, is returned. A file that won't open or a field that
// isn't there gives -1.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Loads the file once and reports how much this process's memory grew. Run in a freshly started
// copy of this program, so no heap left over from the timing runs hides the growth.
int memoryOfLoad(const char* path)
{
    (void)TextFile::decode(QByteArray("\x82\xa0")); // build the code table first
    const qint64 fileSize = QFile(QString::fromLocal8Bit(path)).size();
    // Read after the code table is built, so that the table's memory counts as part of the start
    // and not as growth.
    const long before = statusKb("VmRSS:");
    AlarmTable table;
    if (table.DataLoad(QString::fromLocal8Bit(path)))
        return 1;
    // The table is still alive here, so the growth includes all the rows it holds.
    const long after = statusKb("VmRSS:");
    // The high-water mark doesn't fall when memory is given back, so it also shows buffers that
    // were held only during the load.
    const long peak = statusKb("VmHWM:");
    const double mib = 1024.0 * 1024.0;
    std::printf("  memory: file %.1f MiB, RSS growth %.1f MiB (%.2fx the file; target <= 2x), peak growth %.1f MiB "
                "(%.2fx), %d rows\n",
                double(fileSize) / mib, (after - before) / 1024.0, (after - before) * 1024.0 / double(fileSize),
                (peak - before) / 1024.0, (peak - before) * 1024.0 / double(fileSize), table.DataCount());
    return 0;
}

void memoryInFreshProcess(const QString& path)
{
    // When stdout is a pipe or a file, lines still in the buffer would come out after the child's
    // line.
    std::fflush(stdout);
    // The child replaces itself with a new run of this program. If that fails, _exit ends it
    // without running the parent's clean-up, which would remove the temporary directory still in
    // use.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray p = QFile::encodeName(path);
        ::execl("/proc/self/exe", "bench_alarmdata", "--memory", p.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waiting keeps the child's line in its place and the alarm file unchanged until the child has
    // read it, since the next case writes to the same path.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void loadCase(const QTemporaryDir& dir, int records, bool japanese, int runs, double targetMs, bool memory)
{
    const QString path = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QByteArray bytes = alarmFile(records, japanese);
    if (!save(path, bytes)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return;
    }
    std::vector<double> t;
    int count = 0;
    // Each run loads into a new table, made before the clock starts and freed after it is read.
    for (int i = 0; i < runs; ++i) {
        AlarmTable table;
        QElapsedTimer timer;
        timer.start();
        (void)table.DataLoad(path);
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
        count = table.DataCount();
    }
    const double load = median(t);
    RecordsResult lastRead;
    const double editorRead = medianMsKeep<RecordsResult>(
        runs, [&] { return readAlarmFile(path); }, &lastRead);
    std::printf("load + split %7d records (%s, %lld bytes): median %.2f ms (target <= %.0f ms); editor's read "
                "%.2f ms\n",
                count, japanese ? "Japanese lines" : "short ASCII lines", (long long)bytes.size(), load, targetMs,
                editorRead);
    if (memory)
        memoryInFreshProcess(path);
}

// A rules file for every one of records alarms (varied rules; every 1440 records the same time and
// message come again, so duplicates are matched in order), loaded and matched to the table.
void rulesCase(const QTemporaryDir& dir, int records, int runs)
{
    const QString alarms = dir.filePath(QStringLiteral("Kanetoki.dat"));
    const QString rulesPath = dir.filePath(QStringLiteral("Kanetoki.rules"));
    if (!save(alarms, alarmFile(records, true)))
        return;
    AlarmTable table;
    if (table.DataLoad(alarms))
        return;
    // One rule for each row the table really holds, in the same order, because the rules are
    // written beside the table's lines.
    std::vector<AlarmRule> rules(size_t(table.DataCount()));
    for (size_t i = 0; i < rules.size(); ++i) {
        if (i % 3 == 0) {
            rules[i].days = AlarmRule::weekdays;
            rules[i].skipHolidays = true;
        } else if (i % 3 == 1) {
            // The value runs from 1 to 127 and is never 0: i = 127 gives 1 and i = 253 gives 127.
            rules[i].days = quint8(1 + i % 127);
        } else {
            // The dates cover 365 days and then start again: i = 2 gives 3 January 2027, i = 365
            // gives 1 January.
            rules[i].date = QDate(2027, 1, 1).addDays(qint64(i % 365));
        }
    }
    if (RulesFile::write(rulesPath, table.DataLines(), rules))
        return;
    size_t matched = 0;
    // The file is read again on every run. Counting the alarms that have a rule is inside the
    // timed part too, and the last run's count is the one printed.
    const double load = medianMs(runs, [&] {
        const RulesFile::ReadResult r = RulesFile::read(rulesPath);
        const RulesFile::Matched m = RulesFile::match(table, r.parsed);
        matched
            = size_t(std::count_if(m.rules.begin(), m.rules.end(), [](const AlarmRule& a) { return !a.isEveryDay(); }));
    });
    std::printf("rules file of %d lines (%lld bytes): read + match to the table median %.2f ms (target <= 30 ms), "
                "%zu alarms with a rule\n",
                records, (long long)QFile(rulesPath).size(), load, matched);
}

} // namespace

int main(int argc, char** argv)
{
    // The copy started by memoryInFreshProcess ends here, before any timing work can enlarge its
    // heap.
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
        return memoryOfLoad(argv[2]);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // This has to come before everything else that uses TextFile, as only the first decode pays
    // for building the table.
    QElapsedTimer cold;
    cold.start();
    (void)TextFile::decode(QByteArray("\x82\xa0"));
    std::printf("first decode in a process (builds the CP932 table): %.2f ms\n", double(cold.nsecsElapsed()) / 1e6);

    loadCase(dir, 32000, true, 21, 20, false);
    rulesCase(dir, 32000, 21);
    // Fewer runs for the large files, but still an odd number, so the median is a measured middle
    // value. These cases overwrite the alarm file of the smaller ones.
    loadCase(dir, 1000000, true, 5, 600, true);
    loadCase(dir, 1000000, false, 5, 600, true);

    // Writes the settings file that the reads below need; a result that tests true means failure.
    if (IniDefault(dir.path()))
        return 1;
    QString value;
    const double ini = medianMs(1001, [&] { value = IniRead(dir.path()); });
    std::printf("profile read (IniRead of the default settings file): median %.3f ms (target <= 1 ms), value %s\n", ini,
                qPrintable(value));
    const double iniWrite = medianMs(21, [&] { (void)writeTimeSignal(dir.path(), true); });
    std::printf("profile write (atomic, with fsync): median %.3f ms\n", iniWrite);
    return 0;
}
