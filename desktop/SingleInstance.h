// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace kanetoki {

// The one-copy rule: the lock file in the data directory, held for the life of the process, and
// beside it a listening socket named after the data directory in a folder only the user can reach
// ($XDG_RUNTIME_DIR/kanetoki, else kanetoki-<uid> in the temporary folder, else the data directory
// itself), so removing or replacing the data directory, or the lock file alone, lets no second
// copy start. No other user can create a name there; a socket left by a copy that crashed, or one
// another user's process holds, is no copy of ours and is taken over once the lock is ours. A lock
// left behind by a copy that crashed (its process is gone, or the file was left unreadable) is
// taken over. Failing to get the lock creates nothing but the private folder.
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

    // Where the socket for a data directory is, or empty (with *problem saying why) when no folder
    // only this user can reach is to be had.
    static QString socketPath(const QString& dataDir, QString* problem = nullptr);
    // The socket held while the claim is ours (listening; nothing accepts yet), or -1.
    int socketFd() const { return m_socket; }

private:
    QString m_path;
    QLockFile m_lock;
    int m_socket = -1;
    QByteArray m_socketPath; // what to remove at the end, while it is still our socket
    std::pair<quint64, quint64> m_socketId {}; // its device and inode
};

// Commands from a second copy to the one that runs, over the one-copy socket: a second copy
// connects, writes one command word and a newline, and the running copy answers "ok" or "unknown".
// Only a peer of the same user is listened to, and the running copy must be of the same user for
// the second to send anything (SO_PEERCRED on both sides, whatever the folder's permissions).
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
    NotRunning, // no copy runs for this data directory (a socket of another user's is none)
    Refused, // it answered that it does not know the command
    Failed, // a copy runs but did not answer in time
    Unreachable // a copy holds the lock, but there is no private folder to reach it through
};
// Hands command to the copy that runs for dataDir, waiting up to timeoutMs for its answer.
Forwarded forwardCommand(const QString& dataDir, const QString& command, int timeoutMs = 5000);

} // namespace kanetoki
