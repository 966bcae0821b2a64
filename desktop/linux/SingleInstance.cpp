// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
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

SingleInstance::~SingleInstance()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QByteArray SingleInstance::socketName(const QString& dataDir)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(dataDir).absoluteFilePath());
    return "kanetoki/kotodoke/" + QByteArray::number(::getuid()) + '/'
        + QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(32);
}

namespace {

enum class SocketClaim
{
    Ours,
    AnotherCopy,
    Unavailable // no socket to be had (or one of another user's): the lock file alone decides
};

sockaddr_un abstractAddress(const QByteArray& name, socklen_t* length)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const std::size_t n = std::min<std::size_t>(std::size_t(name.size()), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.constData(), n); // sun_path[0] stays 0: the abstract namespace
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    return addr;
}

// The uid of the process listening on the name, or -1 when none answers.
long listenerUid(const sockaddr_un& addr, socklen_t length)
{
    // Non-blocking: a listener whose queue is full (nothing accepts yet) must not hold us up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    long uid = -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
        ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0)
            uid = long(cred.uid);
    }
    ::close(fd);
    return uid;
}

SocketClaim claimSocket(const QByteArray& name, int* fdOut)
{
    socklen_t length = 0;
    const sockaddr_un addr = abstractAddress(name, &length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SocketClaim::Unavailable;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && ::listen(fd, 8) == 0) {
        *fdOut = fd;
        return SocketClaim::Ours;
    }
    const int err = errno;
    ::close(fd);
    if (err != EADDRINUSE)
        return SocketClaim::Unavailable;
    // A copy whose queue is full does not answer; it is still a copy (unless the name is another
    // user's, which the answer tells).
    const long uid = listenerUid(addr, length);
    if (uid == long(::getuid()))
        return SocketClaim::AnotherCopy;
    // Anyone may take a name in the abstract namespace; one held by another user is no copy of ours.
    if (uid >= 0)
        std::fputs("kotodoke: another user holds the name of this program's one-copy socket; "
                   "only the lock file keeps a second copy from starting\n",
                   stderr);
    return uid >= 0 ? SocketClaim::Unavailable : SocketClaim::AnotherCopy;
}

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
    int fd = -1;
    if (m_socket < 0) {
        const SocketClaim s = claimSocket(socketName(QFileInfo(m_path).absolutePath()), &fd);
        if (s == SocketClaim::AnotherCopy)
            return Claim::AnotherCopy;
    }
    const auto release = [&fd] {
        if (fd >= 0)
            ::close(fd);
    };
    if (heldByAnotherProcess(m_path)) {
        release();
        return Claim::AnotherCopy;
    }
    if (m_lock.tryLock(0)) {
        if (fd >= 0)
            m_socket = fd;
        return Claim::Ours;
    }
    release();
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

// --- commands from a second copy

namespace {

constexpr qsizetype maxCommandLength = 64;
// A connection that says nothing (the second copy's probe of the name) is let go after this.
constexpr int idleMs = 2000;

bool sameUser(int fd)
{
    ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

} // namespace

struct CommandReceiver::Connection
{
    QSocketNotifier* notifier = nullptr;
    QTimer* idle = nullptr;
    QByteArray buffer;
};

CommandReceiver::CommandReceiver(int listeningFd, const QStringList& known, QObject* parent)
    : QObject(parent)
    , m_fd(listeningFd)
    , m_known(known)
{
    if (m_fd < 0)
        return;
    auto* notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CommandReceiver::accept);
}

CommandReceiver::~CommandReceiver()
{
    while (!m_connections.empty())
        drop(m_connections.begin()->first);
}

void CommandReceiver::accept()
{
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (!sameUser(fd)) {
        ::close(fd);
        return;
    }
    auto* c = new Connection;
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(c->notifier, &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    c->idle = new QTimer(this);
    c->idle->setSingleShot(true);
    connect(c->idle, &QTimer::timeout, this, [this, fd] { drop(fd); });
    c->idle->start(idleMs);
    m_connections[fd] = c;
}

void CommandReceiver::read(int fd)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    Connection* c = it->second;
    char chunk[128];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            drop(fd);
        return;
    }
    c->buffer.append(chunk, qsizetype(n));
    const qsizetype end = c->buffer.indexOf('\n');
    if (end < 0) {
        if (c->buffer.size() > maxCommandLength)
            drop(fd);
        return;
    }
    const QString command = QString::fromUtf8(c->buffer.left(end)).trimmed();
    const bool known = m_known.contains(command);
    const QByteArray answer = known ? "ok\n" : "unknown\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, answer.constData(), size_t(answer.size()));
    drop(fd);
    if (known)
        Q_EMIT received(command);
}

void CommandReceiver::drop(int fd)
{
    const auto it = m_connections.find(fd);
    if (it == m_connections.end())
        return;
    delete it->second->notifier;
    delete it->second->idle;
    delete it->second;
    m_connections.erase(it);
    ::close(fd);
}

Forwarded forwardCommand(const QString& dataDir, const QString& command, int timeoutMs)
{
    socklen_t length = 0;
    const sockaddr_un addr = abstractAddress(SingleInstance::socketName(QDir(dataDir).absolutePath()), &length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Forwarded::Failed;
    const auto finish = [fd](Forwarded result) {
        ::close(fd);
        return result;
    };
    QElapsedTimer clock;
    clock.start();
    const auto waitFor = [&](short events) {
        pollfd p {fd, events, 0};
        const int left = std::max<qint64>(0, timeoutMs - clock.elapsed());
        return ::poll(&p, 1, left) == 1 && (p.revents & events);
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        if (errno == ECONNREFUSED || errno == ENOENT)
            return finish(Forwarded::NotRunning);
        // A full queue: the copy runs but is busy (or hung).
        if (errno != EAGAIN && errno != EINPROGRESS)
            return finish(Forwarded::Failed);
        if (!waitFor(POLLOUT))
            return finish(Forwarded::Failed);
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
            return finish(error == ECONNREFUSED ? Forwarded::NotRunning : Forwarded::Failed);
    }
    if (!sameUser(fd))
        return finish(Forwarded::Failed);
    const QByteArray line = command.toUtf8() + '\n';
    if (::write(fd, line.constData(), size_t(line.size())) != ssize_t(line.size()))
        return finish(Forwarded::Failed);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 32) {
        if (!waitFor(POLLIN))
            return finish(Forwarded::Failed);
        char chunk[32];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        answer.append(chunk, qsizetype(n));
    }
    if (answer == "ok\n")
        return finish(Forwarded::Taken);
    return finish(answer == "unknown\n" ? Forwarded::Refused : Forwarded::Failed);
}

} // namespace kanetoki
