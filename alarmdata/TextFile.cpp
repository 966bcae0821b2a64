// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kanetoki {

namespace TextFile {

namespace {

// A save killed between writing its temporary file and the rename leaves that file behind. A save
// holds an exclusive flock() on its temporary file from its making to its rename, so one that no
// process holds is a leftover, whatever its age, and goes.
void removeLeftovers(const QFileInfo& target)
{
    QDir dir = target.absoluteDir();
    const QString prefix = QStringLiteral(".") + target.fileName() + QStringLiteral(".");
    const QFileInfoList found = dir.entryInfoList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : found) {
        if (!f.isFile() || f.isSymLink())
            continue;
        const QByteArray native = QFile::encodeName(f.absoluteFilePath());
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held, named;
        // Removed while the lock is ours, and only if the name is still this file: a save that
        // takes its lock after this sees its file gone and makes another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(native.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlink(native.constData());
        ::close(fd);
    }
}

QString errnoText(int err)
{
    return qt_error_string(err);
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// A path that is a symbolic link is written through to its target, so the link stays.
QString resolvedTarget(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString target = fi.canonicalFilePath();
        if (!target.isEmpty())
            return target;
        return fi.symLinkTarget();
    }
    return path;
}

} // namespace

namespace {

QString notRegular(mode_t mode)
{
    const QString what = S_ISFIFO(mode) ? QCoreApplication::translate("TextFile", "a named pipe (FIFO)")
        : S_ISCHR(mode)                 ? QCoreApplication::translate("TextFile", "a character device")
        : S_ISBLK(mode)                 ? QCoreApplication::translate("TextFile", "a block device")
        : S_ISSOCK(mode)                ? QCoreApplication::translate("TextFile", "a socket")
                                        : QCoreApplication::translate("TextFile", "not a file");
    return QCoreApplication::translate("TextFile", "not a regular file but %1; it was not read").arg(what);
}

} // namespace

Opened openToRead(const QString& path)
{
    Opened r;
    const QByteArray native = nativePath(path);
    // The name's type first, so a device is never opened (opening one can do something); then the
    // opened file's own, without waiting (a FIFO with no writer would hold open() for good), since
    // the name may have been given to something else between the two.
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        r.missing = errno == ENOENT;
        r.error = FileError {path, errnoText(errno)};
        return r;
    }
    const auto refused = [&](const struct stat& s) -> bool {
        if (S_ISDIR(s.st_mode))
            r.error = FileError {path, errnoText(EISDIR)};
        else if (!S_ISREG(s.st_mode))
            r.error = FileError {path, notRegular(s.st_mode)};
        return r.error.has_value();
    };
    if (refused(st))
        return r;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        r.missing = errno == ENOENT;
        r.error = FileError {path, errnoText(errno)};
        return r;
    }
    if (::fstat(fd, &st) != 0 || refused(st)) {
        if (!r.error)
            r.error = FileError {path, errnoText(errno)};
        ::close(fd);
        return r;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.fd = fd;
    r.size = qint64(st.st_size);
    return r;
}

RawResult readRaw(const QString& path)
{
    RawResult r;
    Opened opened = openToRead(path);
    if (opened.error) {
        r.missing = opened.missing;
        r.error = std::move(opened.error);
        return r;
    }
    const int fd = opened.fd;
    auto tooLarge = [&path](qint64 size) {
        return FileError {
            path,
            QCoreApplication::translate("TextFile",
                                        "the file is too large (%1 bytes; the limit is %2 MiB); it was left untouched")
                .arg(size)
                .arg(maxFileSize / (1024 * 1024))};
    };
    if (opened.size > maxFileSize) {
        ::close(fd);
        r.error = tooLarge(opened.size);
        return r;
    }
    // The file may grow between stat and read; read on until its end, but never past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(opened.size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxFileSize) {
                ::close(fd);
                r.error = tooLarge(got);
                return r;
            }
            bytes.resize(qMin<qsizetype>(maxFileSize + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            r.error = FileError {path, errnoText(err)};
            return r;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxFileSize) {
        r.error = tooLarge(got);
        return r;
    }
    bytes.truncate(got);
    r.bytes = std::move(bytes);
    return r;
}

ReadResult readFile(const QString& path)
{
    ReadResult r;
    RawResult raw = readRaw(path);
    if (raw.error) {
        r.error = raw.error;
        return r;
    }
    r.decoded = decode(raw.bytes);
    return r;
}

MaybeError writeLines(const QString& path, const QStringList& lines)
{
    QString text;
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    const Encoded e = encode(text);
    if (e.unencodable)
        return FileError {path, unencodableReason(*e.unencodable) + QStringLiteral("; the file was not changed")};
    return writeBytes(path, e.bytes);
}

namespace {

// writeBytes() with the link at path already resolved to target.
MaybeError writeBytesTo(const QString& path, const QString& target, const QByteArray& bytes)
{
    const QByteArray native = nativePath(target);

    struct stat old;
    const bool exists = ::stat(native.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return FileError {path, errnoText(EISDIR)};
    if (exists && !S_ISREG(old.st_mode))
        return FileError {path, QCoreApplication::translate("TextFile", "not a regular file")};
    // A file the user made read-only stays as it is, as it would for a write in place.
    if (exists && ::access(native.constData(), W_OK) != 0)
        return FileError {path, errnoText(errno)};

    const QFileInfo fi(target);
    const QByteArray tmpl = nativePath(fi.absolutePath() + QStringLiteral("/.") + fi.fileName()) + ".XXXXXX";
    QByteArray tmpName;
    int fd = -1;
    // Locked, so a sweep of leftovers by another copy leaves it be; one swept between its making
    // and its locking has no name any more, and another is made.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        tmpName = tmpl;
        fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
        if (fd < 0)
            return FileError {path, errnoText(errno)};
        struct stat st;
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::unlink(tmpName.constData()); // gone already, unless the lock itself failed
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return FileError {path, QCoreApplication::translate("TextFile", "no temporary file could be kept beside it")};

    auto fail = [&](int err) -> MaybeError {
        ::close(fd);
        ::unlink(tmpName.constData());
        return FileError {path, errnoText(err)};
    };

    // New files are the user's alone; a replaced file keeps its mode and, where we may, its owner.
    if (::fchmod(fd, exists ? (old.st_mode & 07777) : 0600) != 0)
        return fail(errno);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd, old.st_uid, old.st_gid);

    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpName.constData());
        return FileError {path, errnoText(err)};
    }
    if (::rename(tmpName.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpName.constData());
        return FileError {path, errnoText(err)};
    }
    // Make the rename itself durable.
    const int dfd = ::open(nativePath(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    removeLeftovers(fi);
    return std::nullopt;
}

} // namespace

MaybeError writeBytes(const QString& path, const QByteArray& bytes)
{
    if (bytes.size() > maxFileSize)
        return FileError {
            path,
            QCoreApplication::translate("TextFile", "the text is too large to store (%1 bytes; the limit is %2 MiB)")
                .arg(bytes.size())
                .arg(maxFileSize / (1024 * 1024))};
    const QString target = resolvedTarget(path);
    MaybeError error = writeBytesTo(path, target, bytes);
    // A dangling link's "No such file or directory" is a riddle while the link is plain to see.
    if (error && target != path)
        error->reason += QStringLiteral(" (it is a symbolic link to %1)").arg(target);
    return error;
}

void removeLeftoverTemporaries(const QString& path)
{
    removeLeftovers(QFileInfo(resolvedTarget(path)));
}

} // namespace TextFile

} // namespace kanetoki
