#include "SingleInstance.h"

namespace kanetoki {

SingleInstance::SingleInstance(const QString& lockFilePath)
    : m_path(lockFilePath)
    , m_lock(lockFilePath)
{
    // Only a dead owner makes a lock stale, never its age: a copy that has run for days still
    // holds it.
    m_lock.setStaleLockTime(0);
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
