#include "SingleInstance.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kanetoki {

SingleInstance::SingleInstance(const QString& lockFilePath)
    : m_path(lockFilePath)
    , m_lock(lockFilePath)
{
    // QLockFile's own rules, kept on purpose: a lock whose process is gone is stale, and so is one
    // older than its stale time that it cannot read (a write cut short by a crash or a power cut).
    // A live copy keeps its lock however old, since the file is also flock()ed while held and a
    // stale lock is only removed when that lock can be taken.
}

SingleInstance::~SingleInstance() = default;

namespace {

// True when another process holds the lock file's flock(), as a live QLockFile owner does. Opens
// the file read-only and makes nothing, where QLockFile's own check of an old-looking lock (a copy
// that has run for a while, a clock set forward) makes and removes a helper file beside it.
bool heldByAnotherProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.isLocked())
        return Claim::Ours;
    if (heldByAnotherProcess(m_path))
        return Claim::AnotherCopy;
    if (m_lock.tryLock(0))
        return Claim::Ours;
    return m_lock.error() == QLockFile::LockFailedError ? Claim::AnotherCopy : Claim::Failed;
}

QString SingleInstance::failureReason() const
{
    switch (m_lock.error()) {
    case QLockFile::PermissionError:
        return QStringLiteral("the lock file cannot be created here (permission denied)");
    case QLockFile::LockFailedError:
        return QStringLiteral("another copy of Kotodoke holds the lock");
    case QLockFile::UnknownError:
        return QStringLiteral("the lock file cannot be created or read");
    case QLockFile::NoError:
        break;
    }
    return QString();
}

} // namespace kanetoki
