// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmFileWatcher.h"

#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace kanetoki {

AlarmFileWatcher::Stamp AlarmFileWatcher::stampOf(const QString& path)
{
    Stamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

AlarmFileWatcher::AlarmFileWatcher(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &AlarmFileWatcher::check);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &AlarmFileWatcher::stirred);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &AlarmFileWatcher::stirred);
}

void AlarmFileWatcher::start()
{
    m_known = stampOf(m_path);
    watchPaths();
}

void AlarmFileWatcher::remember()
{
    m_known = stampOf(m_path);
}

void AlarmFileWatcher::watchPaths()
{
    // The file, its directory, and the directory above: the data directory removed and made again,
    // moved away or replaced by a dotfiles tool is seen there. A link may now point elsewhere.
    const QString dir = QFileInfo(m_path).absolutePath();
    QStringList wanted {m_path, dir, QFileInfo(dir).absolutePath()};
    const QFileInfo info(m_path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        wanted << QFileInfo(target.isEmpty() ? info.symLinkTarget() : target).absolutePath();
    }
    wanted.removeDuplicates();
    // A watch follows what it was set on: a directory moved away takes its watch along, so a path
    // that now names another file or directory is watched afresh.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& p : wanted) {
        const Stamp now = stampOf(p);
        const bool same = m_watchedIds.value(p) == std::pair(now.device, now.inode);
        if (watched.contains(p)) {
            if (same)
                continue;
            m_watcher.removePath(p);
        }
        if (now.exists && m_watcher.addPath(p))
            m_watchedIds.insert(p, std::pair(now.device, now.inode));
    }
}

void AlarmFileWatcher::stirred()
{
    m_settle.start(settleMs);
}

bool AlarmFileWatcher::endsWithWholeLine(const QByteArray& tail)
{
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    if (tail.isEmpty())
        return false;
    if (isLineEnd(tail.back()))
        return true;
    // UTF-16LE: the line end's high byte is 0.
    return tail.size() >= 2 && tail.back() == '\0' && isLineEnd(tail[tail.size() - 2]);
}

namespace {

// The file's last two bytes; none when it cannot be read. Nothing to wait for (nullopt) when it is
// not a regular file: the reload says why it is not taken.
std::optional<QByteArray> tailOf(const QString& path)
{
    const TextFile::Opened opened = TextFile::openToRead(path);
    if (opened.error)
        return opened.missing ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    char tail[2];
    const qint64 from = std::max<qint64>(0, opened.size - 2);
    const ssize_t n = ::pread(opened.fd, tail, size_t(opened.size - from), off_t(from));
    ::close(opened.fd);
    return n > 0 ? QByteArray(tail, qsizetype(n)) : QByteArray();
}

} // namespace

void AlarmFileWatcher::check()
{
    watchPaths();
    const Stamp now = stampOf(m_path);
    if (now == m_known)
        return;
    if (!(now == m_lastSeen) || !m_sinceSeen.isValid()) {
        m_lastSeen = now;
        m_sinceSeen.start();
    }
    const std::optional<QByteArray> tail = now.exists ? tailOf(m_path) : std::nullopt;
    if (tail && !endsWithWholeLine(*tail)) {
        const qint64 left = unfinishedRestMs - m_sinceSeen.elapsed();
        if (left > 0) {
            // Looked at again then, or sooner if it stirs.
            m_settle.start(int(std::max<qint64>(left, settleMs)));
            return;
        }
    }
    m_known = now;
    Q_EMIT changed();
}

} // namespace kanetoki
