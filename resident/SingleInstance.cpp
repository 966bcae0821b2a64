#include "SingleInstance.h"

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

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.isLocked() || m_lock.tryLock(0))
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
