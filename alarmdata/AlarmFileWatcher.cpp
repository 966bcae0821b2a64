#include "AlarmFileWatcher.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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
    // A watch on the file follows the inode, so after a rename into place it is set again; the
    // directories stay, but a link may now point elsewhere.
    QStringList wanted {m_path, QFileInfo(m_path).absolutePath()};
    const QFileInfo info(m_path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        wanted << QFileInfo(target.isEmpty() ? info.symLinkTarget() : target).absolutePath();
    }
    wanted.removeDuplicates();
    QStringList missing;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& p : wanted) {
        if (!watched.contains(p) && QFileInfo::exists(p))
            missing << p;
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

void AlarmFileWatcher::stirred()
{
    m_settle.start();
}

void AlarmFileWatcher::check()
{
    watchPaths();
    const Stamp now = stampOf(m_path);
    if (now == m_known)
        return;
    m_known = now;
    Q_EMIT changed();
}

} // namespace kanetoki
