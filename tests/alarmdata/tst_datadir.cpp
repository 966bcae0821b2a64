// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataDir.h"

#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kanetoki;
using kanetoki::test::EnvVar;
using kanetoki::test::u;
using kanetoki::test::writeBytes;

namespace {

// Gives the permission bits of a path, or 0 when stat fails, so a directory that was never made
// cannot pass for one at 0700.
mode_t modeOf(const QString& path)
{
    // The struct keyword is needed: the function stat has the same name and hides the type.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask drops the file type and keeps setuid, setgid and sticky, so 02700 would not compare
    // equal to 0700.
    return st.st_mode & 07777;
}

} // namespace

// The environment decides where the directory lies, so each test that looks one up sets
// XDG_CONFIG_HOME, HOME or both first. dataDirPath() is checked for the path it names,
// findDataDir() for what it makes or reports on disk.
class TestDataDir : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whereItLooks_data();
    void whereItLooks();
    void withoutHomeUsesAccountHome();
    void createsDirectoryAndParentsPrivate();
    void keepsExistingDirectory();
    void uncreatableIsReported_data();
    void uncreatableIsReported();
    void unwritableIsReported();
    void filePaths();
};

void TestDataDir::whereItLooks_data()
{
    // No value means the variable is unset, an empty array that it is set to nothing. They are
    // separate cases with the same answer.
    QTest::addColumn<std::optional<QByteArray>>("xdg");
    QTest::addColumn<QString>("expected"); // "~" stands for HOME

    QTest::newRow("absolute") << std::optional<QByteArray>("/srv/cfg") << u("/srv/cfg/kanetoki");
    QTest::newRow("trailing slash") << std::optional<QByteArray>("/srv/cfg/") << u("/srv/cfg/kanetoki");
    // From here on the variable is unset, empty or relative, and each falls back to HOME: only an
    // absolute value counts.
    QTest::newRow("unset") << std::optional<QByteArray>() << u("~/.config/kanetoki");
    QTest::newRow("empty") << std::optional<QByteArray>("") << u("~/.config/kanetoki");
    QTest::newRow("relative") << std::optional<QByteArray>("cfg") << u("~/.config/kanetoki");
    QTest::newRow("dot relative") << std::optional<QByteArray>("./cfg") << u("~/.config/kanetoki");
}

void TestDataDir::whereItLooks()
{
    QFETCH(std::optional<QByteArray>, xdg);
    QFETCH(QString, expected);
    const EnvVar home("HOME", QByteArray("/home/someone"));
    const EnvVar config("XDG_CONFIG_HOME", xdg);
    // "~/.config/kanetoki" becomes "/home/someone/.config/kanetoki". The absolute rows hold no "~"
    // and stay as they are, though HOME is set for them too.
    expected.replace(u("~"), u("/home/someone"));
    QCOMPARE(dataDirPath(), expected);
}

void TestDataDir::withoutHomeUsesAccountHome()
{
    // The entry lies in storage that a later lookup in the user database may overwrite, so the
    // path is copied into accountHome before dataDirPath() runs.
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_dir || !*pw->pw_dir)
        QSKIP("this account has no home directory in the user database");
    const QString accountHome = QDir::cleanPath(QFile::decodeName(pw->pw_dir));
    // An absolute value left over from the caller's environment would win over any home directory.
    const EnvVar config("XDG_CONFIG_HOME", std::nullopt);
    for (const std::optional<QByteArray>& home : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        const EnvVar h("HOME", home);
        // Cleaned once more for an account whose home is "/": joined, that gives
        // "//.config/kanetoki", which cleans to "/.config/kanetoki".
        QCOMPARE(dataDirPath(), QDir::cleanPath(accountHome + u("/.config/kanetoki")));
    }
}

void TestDataDir::createsDirectoryAndParentsPrivate()
{
    QTemporaryDir root;
    // Neither a nor a/b exists, so three levels have to be made: a, b and kanetoki.
    const QString configHome = root.filePath(QStringLiteral("a/b"));
    const EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    const auto found = findDataDir();
    // Checked before std::get, which throws when the variant holds the error instead.
    QVERIFY(std::holds_alternative<QString>(found));
    const QString dir = std::get<QString>(found);
    QCOMPARE(dir, configHome + u("/kanetoki"));
    QVERIFY(QFileInfo(dir).isDir());
    // Exactly 0700: a directory made with 0777 under a umask of 022 would come out as 0755 and
    // fail here, and so would its parents below.
    QCOMPARE(modeOf(dir), mode_t(0700));
    QCOMPARE(modeOf(root.filePath(QStringLiteral("a"))), mode_t(0700));
    QCOMPARE(modeOf(configHome), mode_t(0700));

    // Asked again, the same directory, nothing changed.
    const auto again = findDataDir();
    QVERIFY(std::holds_alternative<QString>(again));
    QCOMPARE(std::get<QString>(again), dir);

    // HOME used when XDG_CONFIG_HOME is relative, and ~/.config made as well.
    const EnvVar home("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    // HOME itself has to stand already in this case; .config and kanetoki are what is left to
    // make.
    QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("home"))));
    const EnvVar relative("XDG_CONFIG_HOME", QByteArray("relative/cfg"));
    const auto viaHome = findDataDir();
    QVERIFY(std::holds_alternative<QString>(viaHome));
    QCOMPARE(std::get<QString>(viaHome), root.filePath(QStringLiteral("home/.config/kanetoki")));
    QCOMPARE(modeOf(root.filePath(QStringLiteral("home/.config"))), mode_t(0700));
    // A relative value taken at its word would have been resolved against the working directory
    // and left a directory there.
    QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
}

void TestDataDir::keepsExistingDirectory()
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("kanetoki"));
    QVERIFY(QDir().mkdir(dir));
    // Set by chmod, since the mode mkdir gives depends on the umask. 0750 differs from the 0700 of
    // a new directory, so a reset would show.
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0750), 0);
    QVERIFY(writeBytes(dir + u("/Kanetoki.dat"), "07:30     x\r\n"));
    const EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(root.path()));
    const auto found = findDataDir();
    QVERIFY(std::holds_alternative<QString>(found));
    QCOMPARE(modeOf(dir), mode_t(0750)); // the user's own choice stays
    QVERIFY(QFileInfo(dir + u("/Kanetoki.dat")).isFile());
}

void TestDataDir::uncreatableIsReported_data()
{
    // Both columns are relative to the temporary root of the test.
    QTest::addColumn<QString>("fileAt"); // a regular file stands here
    QTest::addColumn<QString>("configHome");
    QTest::newRow("config home is a file") << u("cfg") << u("cfg");
    QTest::newRow("a parent is a file") << u("cfg") << u("cfg/deeper");
    // Here the config home is a proper directory and only the last step, kanetoki itself, is
    // blocked.
    QTest::newRow("data directory is a file") << u("cfg/kanetoki") << u("cfg");
}

void TestDataDir::uncreatableIsReported()
{
    QFETCH(QString, fileAt);
    QFETCH(QString, configHome);
    QTemporaryDir root;
    // Makes the directory that will hold the file: the root for "cfg", which exists already, and
    // root/cfg for "cfg/kanetoki".
    QVERIFY(QDir(root.path()).mkpath(QFileInfo(root.filePath(fileAt)).path()));
    QVERIFY(writeBytes(root.filePath(fileAt), "not a directory"));
    const EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(configHome)));
    const auto found = findDataDir();
    QVERIFY(std::holds_alternative<FileError>(found));
    const FileError e = std::get<FileError>(found);
    // A prefix is enough: with a file at cfg and a config home of cfg/deeper, the error may name
    // the file or a path below it.
    QVERIFY2(e.path.startsWith(root.filePath(fileAt)), qPrintable(e.path));
    // A plain mkdir on top of a regular file fails with "File exists"; the reason wanted in every
    // row is the one that tells the user what is wrong.
    QCOMPARE(e.reason, u("Not a directory"));
    QVERIFY(e.message().contains(e.path));
    QCOMPARE(test::readBytes(root.filePath(fileAt)), QByteArray("not a directory"));
}

void TestDataDir::unwritableIsReported()
{
    QTemporaryDir root;
    const QString locked = root.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    // Root is not stopped by permission bits, so this runs unprivileged. QVERIFY leaves by a bare
    // return, which a lambda returning QString cannot have, hence UNPRIV_CHECK.
    UNPRIV_RUN(root.path(), [&]() -> QString {
        // Without the write bit the directory can be entered and listed, but nothing can be made
        // in it.
        UNPRIV_CHECK(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        {
            const EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(locked));
            const auto found = findDataDir();
            UNPRIV_CHECK(std::holds_alternative<FileError>(found));
            UNPRIV_CHECK(std::get<FileError>(found).path == locked + u("/kanetoki"));
            UNPRIV_CHECK(std::get<FileError>(found).reason == u("Permission denied"));
        }
        // An existing data directory we may not write into.
        UNPRIV_CHECK(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        UNPRIV_CHECK(QDir().mkdir(locked + u("/kanetoki")));
        // Dropped only after the directory was made inside a writable parent. Being there and
        // readable is not enough: findDataDir() has to notice that it cannot write.
        UNPRIV_CHECK(QFile::setPermissions(locked + u("/kanetoki"), QFile::ReadOwner | QFile::ExeOwner));
        const EnvVar config("XDG_CONFIG_HOME", QFile::encodeName(locked));
        const auto found = findDataDir();
        UNPRIV_CHECK(std::holds_alternative<FileError>(found));
        UNPRIV_CHECK(std::get<FileError>(found).path == locked + u("/kanetoki"));
        UNPRIV_CHECK(std::get<FileError>(found).reason == u("Permission denied"));
        return {};
    });
}

void TestDataDir::filePaths()
{
    // Names are only joined here; /d need not exist.
    QCOMPARE(alarmFilePath(u("/d")), u("/d/Kanetoki.dat"));
    QCOMPARE(settingsFilePath(u("/d")), u("/d/Kanetoki.ini"));
    QCOMPARE(lockFilePath(u("/d")), u("/d/kotodoke.lock"));
}

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
