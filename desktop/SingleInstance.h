// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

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

// Commands from a second copy to the one that runs, over the one-copy socket: a second copy
// connects, writes one command word and a newline, and the running copy answers "ok" or "unknown".
// Only a peer of the same user is listened to (the abstract namespace has no file permissions),
// and the running copy must be of the same user for the second to send anything.
class CommandReceiver : public QObject
{
    Q_OBJECT
public:
    // Accepts on the listening socket (SingleInstance::socketFd()); commands not in known are
    // answered "unknown" and go no further.
    CommandReceiver(int listeningFd, const QStringList& known, QObject* parent = nullptr);
    ~CommandReceiver() override;

Q_SIGNALS:
    void received(const QString& command);

private:
    struct Connection;
    void accept();
    void read(int fd);
    void drop(int fd);

    int m_fd;
    QStringList m_known;
    std::map<int, Connection*> m_connections;
};

enum class Forwarded
{
    Taken, // the running copy took the command
    NotRunning, // no copy runs for this data directory
    Refused, // it answered that it does not know the command
    Failed // a copy seems to run but did not answer in time, or is another user's
};
// Hands command to the copy that runs for dataDir, waiting up to timeoutMs for its answer.
Forwarded forwardCommand(const QString& dataDir, const QString& command, int timeoutMs = 5000);

} // namespace kanetoki
