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
#include <sys/stat.h>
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
    if (m_socket < 0)
        return;
    // Removed before the lock goes, and only while the name is still our socket.
    struct stat st;
    if (::lstat(m_socketPath.constData(), &st) == 0 && std::pair(quint64(st.st_dev), quint64(st.st_ino)) == m_socketId)
        ::unlink(m_socketPath.constData());
    ::close(m_socket);
}

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A folder no other user can make a name in: a directory (not a link to one, unless follow), the
// user's own, writable by no one else. Whether others may look in it does not matter: the peer's
// uid is checked on every connection.
bool isPrivateFolder(const QByteArray& path, bool follow, QString* why)
{
    struct stat st;
    if ((follow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0) {
        *why = errnoText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        *why = QStringLiteral("not a folder");
    else if (st.st_uid != ::getuid())
        *why = QStringLiteral("it belongs to another user");
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        *why = QStringLiteral("others may write in it");
    else
        return true;
    return false;
}

bool makePrivateFolder(const QByteArray& path, QString* why)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = errnoText(errno);
        return false;
    }
    return isPrivateFolder(path, false, why);
}

bool fitsAddress(const QByteArray& path)
{
    return std::size_t(path.size()) < sizeof(sockaddr_un::sun_path);
}

sockaddr_un fileAddress(const QByteArray& path, socklen_t* length)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const std::size_t n = std::min<std::size_t>(std::size_t(path.size()), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path, path.constData(), n);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + n + 1);
    return addr;
}

} // namespace

QString SingleInstance::socketPath(const QString& dataDir, QString* problem)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(dataDir).absoluteFilePath());
    const QByteArray name
        = "/kotodoke-" + QCryptographicHash::hash(dir, QCryptographicHash::Sha256).toHex().left(32) + ".sock";
    QStringList problems;
    const auto usable = [&](const QByteArray& folder, const QString& why) {
        if (!why.isEmpty()) {
            problems << QStringLiteral("%1: %2").arg(QFile::decodeName(folder), why);
            return false;
        }
        if (!fitsAddress(folder + name)) {
            problems << QStringLiteral("%1: the path is too long for a socket").arg(QFile::decodeName(folder));
            return false;
        }
        return true;
    };
    QString why;
    // The session's own folder (logind makes it, the user's alone), when it is what it must be.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const QByteArray folder = runtime + "/kanetoki";
        const bool runtimeOk = isPrivateFolder(runtime, true, &why);
        if (runtimeOk)
            makePrivateFolder(folder, &why);
        if (usable(runtimeOk ? folder : runtime, why))
            return QFile::decodeName(folder + name);
    }
    // Without one (su, cron, a session without logind): as tmux does, a folder of the user's own
    // in the temporary folder; someone else may have made it first, so the data directory after it.
    const QByteArray temp = QFile::encodeName(QDir::tempPath()) + "/kanetoki-" + QByteArray::number(::getuid());
    why.clear();
    makePrivateFolder(temp, &why);
    if (usable(temp, why))
        return QFile::decodeName(temp + name);
    why.clear();
    isPrivateFolder(dir, true, &why);
    if (usable(dir, why))
        return QFile::decodeName(dir + name);
    if (problem)
        *problem = problems.join(QStringLiteral("; "));
    return QString();
}

namespace {

enum class SocketClaim
{
    Ours,
    AnotherCopy,
    Stale, // a name no copy of ours answers on: taken over once the lock is ours
    Unavailable // no socket to be had: the lock file alone decides
};

int bindAndListen(const sockaddr_un& addr, socklen_t length)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && ::listen(fd, 8) == 0)
        return fd;
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

enum class Probe
{
    OurCopy, // a listener of this user answered
    Busy, // a listener whose queue is full (nothing accepts yet)
    Foreign, // another user's process answered
    Nothing, // nothing listens there
    Gone // the name went meanwhile
};

Probe probe(const sockaddr_un& addr, socklen_t length)
{
    // Non-blocking: a listener whose queue is full must not hold us up.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Probe::Nothing;
    Probe result = Probe::Nothing;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
        ucred cred {};
        socklen_t len = sizeof cred;
        const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
        result = known && cred.uid == ::getuid() ? Probe::OurCopy : Probe::Foreign;
    } else if (errno == EAGAIN) {
        result = Probe::Busy;
    } else if (errno == ENOENT) {
        result = Probe::Gone;
    }
    ::close(fd);
    return result;
}

SocketClaim claimSocket(const QByteArray& path, int* fdOut)
{
    socklen_t length = 0;
    const sockaddr_un addr = fileAddress(path, &length);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = bindAndListen(addr, length);
        if (fd >= 0) {
            *fdOut = fd;
            return SocketClaim::Ours;
        }
        if (errno != EADDRINUSE)
            return SocketClaim::Unavailable;
        switch (probe(addr, length)) {
        case Probe::OurCopy:
        // Only this user can make a name in the folder, so a full queue is a copy of ours, busy.
        case Probe::Busy:
            return SocketClaim::AnotherCopy;
        case Probe::Foreign:
            std::fprintf(stderr,
                         "kotodoke: %s is held by another user's process; it is no copy of Kotodoke and is "
                         "taken over\n",
                         path.constData());
            return SocketClaim::Stale;
        case Probe::Nothing:
            return SocketClaim::Stale;
        case Probe::Gone:
            break;
        }
    }
    return SocketClaim::Unavailable;
}

// True when another process holds the lock file's flock(), as a live QLockFile owner does. Opens
// the file read-only and makes nothing, where QLockFile's own check of an old-looking lock (a copy
// that has run for a while, a clock set forward) makes and removes a helper file beside it.
bool heldByAnotherProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    bool takeOver = false;
    QByteArray path;
    if (m_socket < 0) {
        QString problem;
        path = QFile::encodeName(socketPath(QFileInfo(m_path).absolutePath(), &problem));
        if (path.isEmpty()) {
            std::fprintf(stderr,
                         "kotodoke: no folder only this user can reach for the one-copy socket (%s); only the lock "
                         "file keeps a second copy from starting, and commands cannot reach this one\n",
                         qUtf8Printable(problem));
        } else {
            const SocketClaim s = claimSocket(path, &fd);
            if (s == SocketClaim::AnotherCopy)
                return Claim::AnotherCopy;
            takeOver = s == SocketClaim::Stale;
        }
    }
    // A name bound here but not kept goes with the socket.
    const auto release = [&fd, &path] {
        if (fd < 0)
            return;
        ::unlink(path.constData());
        ::close(fd);
    };
    if (heldByAnotherProcess(m_path)) {
        release();
        return Claim::AnotherCopy;
    }
    if (m_lock.tryLock(0)) {
        if (takeOver) {
            // The lock is ours, so what stands at the name is no live copy's.
            socklen_t length = 0;
            const sockaddr_un addr = fileAddress(path, &length);
            ::unlink(path.constData());
            fd = bindAndListen(addr, length);
        }
        struct stat st;
        if (fd >= 0 && ::lstat(path.constData(), &st) == 0) {
            m_socket = fd;
            m_socketPath = path;
            m_socketId = {quint64(st.st_dev), quint64(st.st_ino)};
        } else {
            release();
        }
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
    const QString absolute = QDir(dataDir).absolutePath();
    // The lock decides whether a copy runs where its socket does not answer (the lock file's name
    // is the data directory's kotodoke.lock).
    const auto none = [&absolute] {
        return heldByAnotherProcess(QDir(absolute).filePath(QStringLiteral("kotodoke.lock"))) ? Forwarded::Unreachable
                                                                                              : Forwarded::NotRunning;
    };
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath(absolute));
    if (path.isEmpty())
        return none();
    socklen_t length = 0;
    const sockaddr_un addr = fileAddress(path, &length);
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return Forwarded::Failed;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0)
            break;
        const int err = errno;
        ::close(fd);
        if (err == ECONNREFUSED || err == ENOENT || err == ENOTDIR)
            return none();
        // A full queue: the copy runs but is busy (or hung); a Unix socket is tried again, not waited on.
        if (err != EAGAIN || clock.elapsed() >= timeoutMs)
            return Forwarded::Failed;
        ::poll(nullptr, 0, 20);
    }
    const auto finish = [fd](Forwarded result) {
        ::close(fd);
        return result;
    };
    const auto waitFor = [&](short events) {
        pollfd p {fd, events, 0};
        const int left = int(std::max<qint64>(0, timeoutMs - clock.elapsed()));
        return ::poll(&p, 1, left) == 1 && (p.revents & events);
    };
    // Another user's process at the name is no copy of ours: nothing is sent to it.
    if (!sameUser(fd))
        return finish(none());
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
