// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kanetoki::test {

// Permission checks do not stop root, and the tests may well run as root (CI does). This runs a
// check in a child process under the unprivileged account "nobody", after handing it the files the
// check works on. The check returns what went wrong, or an empty text. The result is nullopt when
// no unprivileged account can be had.
inline std::optional<QString> asUnprivileged(const QString& tree, const std::function<QString()>& check)
{
    if (::geteuid() != 0)
        return check();
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || pw->pw_uid == 0)
        return std::nullopt;
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    auto own = [&](const QString& path) { return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0; };
    if (!own(tree))
        return std::nullopt;
    QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (!own(it.next()))
            return std::nullopt;
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray out;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            out = "could not become nobody";
        else
            out = check().toUtf8();
        (void)!::write(fds[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("the check's process died");
    return QString::fromUtf8(out);
}

} // namespace kanetoki::test

// For the checks given to asUnprivileged: returns the failed condition and its line.
#define UNPRIV_CHECK(cond)                                                                                             \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            return QStringLiteral("line %1: %2").arg(__LINE__).arg(QStringLiteral(#cond));                             \
    } while (false)

#define UNPRIV_RUN(tree, check)                                                                                        \
    do {                                                                                                               \
        const std::optional<QString> failed = kanetoki::test::asUnprivileged(tree, check);                             \
        if (!failed)                                                                                                   \
            QSKIP("running as root and no unprivileged account (nobody) to run the check as");                         \
        QVERIFY2(failed->isEmpty(), qPrintable(*failed));                                                              \
    } while (false)
