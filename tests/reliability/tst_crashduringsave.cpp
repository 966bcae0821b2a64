// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that do not finish: the saving process killed at random points, a full disk, a file size
// limit and a read-only directory. After each, the file is exactly its old or exactly its new
// content, and a refused write says which file and why.
#include "AlarmFile.h"
#include "DataDir.h"
#include "SaveContents.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kanetoki;

namespace {

constexpr int kills = 1000;
constexpr int alarmLines = 20000;
constexpr int extraSettingsKeys = 20000;

// The saving helper, started with its stdin and stdout on pipes.
struct Saver
{
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

std::optional<Saver> startSaver(const QStringList& args)
{
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    QList<QByteArray> storage {QByteArrayLiteral(KANETOKI_SAVELOOP)};
    for (const QString& a : args)
        storage.append(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    return Saver {pid, in[1], out[0]};
}

void stopSaver(const Saver& s)
{
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, nullptr, 0);
    ::close(s.in);
    ::close(s.out);
}

// Reads what the helper wrote until it is gone; returns the last mark.
char drain(int fd, int* completed)
{
    char last = 0;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return last;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == 'd')
                ++*completed;
        }
        last = buf[n - 1];
    }
}

bool waitReady(int fd)
{
    pollfd p {fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1)
        return false;
    char c = 0;
    return ::read(fd, &c, 1) == 1 && c == 'r';
}

// Files the save left beside the real one (its temporary file, when the kill came mid-write).
QStringList strayFiles(const QString& dir, const QStringList& keep)
{
    QStringList stray;
    const auto entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : entries) {
        if (!keep.contains(name))
            stray.append(name);
    }
    return stray;
}

// A small tmpfs mounted for one test, unmounted when it ends; unavailable without the privilege.
class TinyDisk
{
public:
    explicit TinyDisk(const QString& at, const char* options)
        : m_at(QFile::encodeName(at))
    {
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options) == 0;
        m_error = errno;
    }
    ~TinyDisk()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray why() const { return std::strerror(m_error); }
    bool makeReadOnly(const char* options)
    {
        return ::mount("tmpfs", m_at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, options) == 0;
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
    int m_error = 0;
};

// Fills the file system that holds dir until not one more byte fits.
bool fillDisk(const QString& dir)
{
    const QByteArray name = QFile::encodeName(dir + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    const bool full = errno == ENOSPC;
    while (::write(fd, "x", 1) > 0) { }
    ::close(fd);
    return full;
}

QByteArray settingsWith(const QByteArray& onBytes, bool on)
{
    if (on)
        return onBytes;
    QByteArray off = onBytes;
    const QByteArray from = "\r\nTimeSignal=ON\r\n";
    const qsizetype at = off.indexOf(from);
    Q_ASSERT(at >= 0);
    return off.replace(at, from.size(), "\r\nTimeSignal=OFF\r\n");
}

} // namespace

class TestCrashDuringSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWhileSaving_data();
    void killedWhileSaving();
    void fullDisk_data();
    void fullDisk();
    void fileSizeLimit();
    void readOnlyDirectory_data();
    void readOnlyDirectory();
};

void TestCrashDuringSave::killedWhileSaving_data()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("alarm file, writeAlarmFile") << false;
    QTest::newRow("settings file, writeTimeSignal") << true;
}

void TestCrashDuringSave::killedWhileSaving()
{
    QFETCH(bool, settings);
    // A kill tests the rename, not the disk: on tmpfs, where fsync costs nothing, a thousand kills
    // fit in a minute.
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir root(shm ? QStringLiteral("/dev/shm/kanetoki-crash-XXXXXX") : QString());
    QVERIFY(root.isValid());
    const QString dataDir = root.path();
    const QString file = settings ? settingsFilePath(dataDir) : alarmFilePath(dataDir);

    QByteArray contents[2];
    QStringList args;
    (void)TextFile::encode(QStringLiteral("準備")); // the code page tables, so only the save is timed
    // Writes the old content and times one save of the new; the file then holds the new content.
    const auto prepare = [&](int lines) -> qint64 {
        QElapsedTimer oneSave;
        if (settings) {
            const QStringList text = test::largeSettingsLines(defaultSettingsLines(), lines);
            contents[0] = test::crlfLines(text);
            contents[1] = settingsWith(contents[0], false);
            if (TextFile::writeLines(file, text))
                return -1;
            oneSave.start();
            if (writeTimeSignal(dataDir, false))
                return -1;
            args = QStringList {QStringLiteral("loop"), QStringLiteral("signal"), dataDir};
        } else {
            contents[0] = test::crlfLines(test::savedAlarmLines(lines, 0));
            contents[1] = test::crlfLines(test::savedAlarmLines(lines, 1));
            if (writeAlarmFile(file, test::savedAlarmLines(lines, 0)))
                return -1;
            oneSave.start();
            if (writeAlarmFile(file, test::savedAlarmLines(lines, 1)))
                return -1;
            args = QStringList {QStringLiteral("loop"), QStringLiteral("alarm"), file, QString::number(lines)};
        }
        return oneSave.nsecsElapsed();
    };
    int lines = settings ? extraSettingsKeys : alarmLines;
    qint64 saveNs = prepare(lines);
    QVERIFY(saveNs >= 0);
    // A slow build (sanitizers, debug) gets fewer lines, so a thousand kills still fit in minutes
    // while a save still takes long enough for kills to land inside it.
    constexpr qint64 slowSaveNs = 50'000'000;
    if (saveNs > slowSaveNs) {
        lines = int(qMax<qint64>(2000, lines * slowSaveNs / saveNs));
        saveNs = prepare(lines);
        QVERIFY(saveNs >= 0);
    }
    // Kills come up to three saves' time after the helper is ready, so most land inside a save.
    const qint64 maxDelayUs = qBound(qint64(2000), 3 * saveNs / 1000, qint64(150'000));
    QCOMPARE(test::readBytes(file), contents[1]);

    int midSave = 0, betweenSaves = 0, beforeFirst = 0, completed = 0, strays = 0;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    // A few helpers get ready at once, idle until told to go, so start-up is not paid in turn.
    std::deque<Saver> pool;
    const auto cleanup = qScopeGuard([&pool] {
        for (const Saver& s : pool)
            stopSaver(s);
    });
    for (int i = 0; i < kills; ++i) {
        while (pool.size() < 4 && int(pool.size()) < kills - i) {
            const auto saver = startSaver(args);
            QVERIFY(saver);
            pool.push_back(*saver);
        }
        const Saver saver = pool.front();
        pool.pop_front();
        QVERIFY2(waitReady(saver.out), "the saving helper did not start");
        QCOMPARE(::write(saver.in, "g", 1), ssize_t(1));
        ::usleep(useconds_t(rng.bounded(maxDelayUs + 1)));
        ::kill(saver.pid, SIGKILL);
        int status = 0;
        ::waitpid(saver.pid, &status, 0);
        const char last = drain(saver.out, &completed);
        ::close(saver.out);
        ::close(saver.in);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the saving helper ended by itself");
        (last == 's' ? midSave : last == 'd' ? betweenSaves : beforeFirst) += 1;

        const QByteArray now = test::readBytes(file);
        if (now != contents[0] && now != contents[1]) {
            QFAIL(qPrintable(QStringLiteral("kill %1 (%2): the file holds %3 bytes, neither the old nor the new "
                                            "content (%4 or %5 bytes)")
                                 .arg(i)
                                 .arg(last == 's' ? QStringLiteral("mid-save") : QStringLiteral("between saves"))
                                 .arg(now.size())
                                 .arg(contents[0].size())
                                 .arg(contents[1].size())));
        }
        // A kill mid-write leaves the temporary file behind; the next save must not trip over it.
        const QStringList stray = strayFiles(dataDir, {QFileInfo(file).fileName()});
        strays += int(stray.size());
        for (const QString& s : stray)
            QFile::remove(dataDir + u'/' + s);
    }
    qInfo("%d kills: %d mid-save, %d between saves, %d before the first save; %d saves completed; "
          "one save of %d lines takes %.1f ms; %d temporary files left behind by kills",
          kills, midSave, betweenSaves, beforeFirst, completed, lines, double(saveNs) / 1e6, strays);
    QVERIFY2(midSave >= kills / 2, "too few kills landed inside a save for the test to mean anything");
    QVERIFY(completed > 0);
}

void TestCrashDuringSave::fullDisk_data()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("alarm file") << false;
    QTest::newRow("settings file") << true;
}

void TestCrashDuringSave::fullDisk()
{
    QFETCH(bool, settings);
    test::TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    TinyDisk disk(dir.dataDir(), "size=64k,mode=0700");
    if (!disk.mounted())
        QSKIP(QByteArray("cannot mount a small tmpfs here: " + disk.why()).constData());

    const QString file = settings ? dir.settingsFile() : dir.alarmFile();
    if (settings)
        QVERIFY(!IniDefault(dir.dataDir()));
    else
        QVERIFY(!writeAlarmFile(file, test::savedAlarmLines(30, 0)));
    const QByteArray old = test::readBytes(file);
    QVERIFY(!old.isEmpty());
    QVERIFY(fillDisk(dir.dataDir()));

    const MaybeError e
        = settings ? writeTimeSignal(dir.dataDir(), false) : writeAlarmFile(file, test::savedAlarmLines(alarmLines, 1));
    QVERIFY2(e, "a write to a full disk was reported as saved");
    QCOMPARE(e->path, file);
    QVERIFY(!e->reason.isEmpty());
    QCOMPARE(test::readBytes(file), old);
    QCOMPARE(strayFiles(dir.dataDir(), {QFileInfo(file).fileName(), QStringLiteral("filler")}), QStringList());
    qInfo("reported: %s", qPrintable(e->message()));
}

void TestCrashDuringSave::fileSizeLimit()
{
    test::TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString file = dir.alarmFile();
    QVERIFY(!writeAlarmFile(file, test::savedAlarmLines(30, 0)));
    const QByteArray old = test::readBytes(file);

    // The limit lets the old content fit but not the new one.
    const auto saver = startSaver({QStringLiteral("once"), QStringLiteral("alarm"), file, QString::number(alarmLines),
                                   QString::number(16 * 1024)});
    QVERIFY(saver);
    ::close(saver->in);
    QByteArray said;
    char buf[1024];
    for (ssize_t n; (n = ::read(saver->out, buf, sizeof buf)) > 0;)
        said.append(buf, n);
    ::close(saver->out);
    int status = 0;
    ::waitpid(saver->pid, &status, 0);
    QVERIFY2(WIFEXITED(status), "the save was killed by the file size limit instead of seeing an error");
    QVERIFY2(WEXITSTATUS(status) != 0, "a write over the file size limit was reported as saved");
    QCOMPARE(WEXITSTATUS(status), 3);
    const QList<QByteArray> lines = said.split('\n');
    QCOMPARE(QFile::decodeName(lines.value(0)), file);
    QVERIFY(!lines.value(1).isEmpty());
    QCOMPARE(test::readBytes(file), old);
    QCOMPARE(strayFiles(dir.dataDir(), {QFileInfo(file).fileName()}), QStringList());
}

void TestCrashDuringSave::readOnlyDirectory_data()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("alarm file") << false;
    QTest::newRow("settings file") << true;
}

void TestCrashDuringSave::readOnlyDirectory()
{
    QFETCH(bool, settings);
    test::TempDataDir dir;
    QVERIFY(dir.makeDataDir());
    const QString file = settings ? dir.settingsFile() : dir.alarmFile();

    // Permissions do not hold back root, so as root the directory becomes a read-only mount.
    std::optional<TinyDisk> disk;
    if (::geteuid() == 0) {
        disk.emplace(dir.dataDir(), "size=1m,mode=0700");
        if (!disk->mounted())
            QSKIP(QByteArray("cannot mount a tmpfs here: " + disk->why()).constData());
    }
    if (settings)
        QVERIFY(!IniDefault(dir.dataDir()));
    else
        QVERIFY(!writeAlarmFile(file, test::savedAlarmLines(30, 0)));
    const QByteArray old = test::readBytes(file);
    if (disk) {
        if (!disk->makeReadOnly("size=1m,mode=0700"))
            QSKIP("cannot remount the tmpfs read-only here");
    } else {
        QVERIFY(QFile::setPermissions(dir.dataDir(), QFile::ReadOwner | QFile::ExeOwner));
    }

    const MaybeError e
        = settings ? writeTimeSignal(dir.dataDir(), false) : writeAlarmFile(file, test::savedAlarmLines(40, 1));
    if (!disk)
        QFile::setPermissions(dir.dataDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(e, "a write into a read-only directory was reported as saved");
    QCOMPARE(e->path, file);
    QVERIFY(!e->reason.isEmpty());
    QCOMPARE(test::readBytes(file), old);
    qInfo("reported: %s", qPrintable(e->message()));
}

QTEST_GUILESS_MAIN(TestCrashDuringSave)
#include "tst_crashduringsave.moc"
