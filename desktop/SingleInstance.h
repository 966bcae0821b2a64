#pragma once

#include <QLockFile>
#include <QString>

namespace kanetoki {

// The one-copy rule: a lock file held for the life of the process. A lock left behind by a copy
// that crashed (its process is gone, or the file was left unreadable) is taken over. Failing to
// get the lock creates nothing.
class SingleInstance
{
public:
    enum class Claim
    {
        Ours,
        AnotherCopy,
        Failed
    };

    explicit SingleInstance(const QString& lockFilePath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim();
    // Why the claim failed, in words for the user.
    QString failureReason() const;
    QString path() const { return m_path; }

private:
    QString m_path;
    QLockFile m_lock;
};

} // namespace kanetoki
