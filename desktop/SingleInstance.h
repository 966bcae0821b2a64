#pragma once

#include <QLockFile>
#include <QString>

namespace kanetoki {

// The one-copy rule: a local socket that no file stands for (on Linux, in the abstract namespace),
// named after the user and the data directory and held for the life of the process, so removing
// or replacing the directory, or the lock file alone, lets no second copy start. The lock file in
// the data directory is still held beside it, as before. A lock left behind by a copy that crashed
// (its process is gone, or the file was left unreadable) is taken over. Failing to get the lock
// creates nothing.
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

    // The name of the socket for a data directory (without the abstract namespace's leading 0).
    static QByteArray socketName(const QString& dataDir);
    // The socket held while the claim is ours (listening; nothing accepts yet), or -1.
    int socketFd() const { return m_socket; }

private:
    QString m_path;
    QLockFile m_lock;
    int m_socket = -1;
};

} // namespace kanetoki
