#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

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

} // namespace kanetoki
