// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kanetoki {

// Tells when another program has changed the alarm file: Yoteicho saving, a hand edit, a sync tool.
// The file and the directories it lies in are watched (a save renames a new file into place, which a
// watch on the file alone would miss; a symbolic link's target directory is watched too). Each stir
// is checked against the file's identity, size and times once things have settled, so only a real
// change of the file is reported, and a change of another file beside it is not.
//
// A file written in place in pieces (an editor or a sync tool truncating it, then writing) is taken
// up once it has stopped changing and its last line is whole. One that is empty, or whose last line
// has no line end, is taken up only after it has rested unfinishedRestMs: a slow writer is still
// at work, or a hand edit simply left the end of its last line off.
class AlarmFileWatcher : public QObject
{
    Q_OBJECT
public:
    // What stat() says of the file behind the path (links followed); equal stamps, same content.
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    explicit AlarmFileWatcher(const QString& path, QObject* parent = nullptr);

    // Takes the file as it is now as known, and watches it from here on.
    void start();
    // Takes the file as it is now as known (after a save of our own, say), without a signal.
    void remember();

    const QString& path() const { return m_path; }

    // How long a change must rest before it is checked; an editor writing in place writes in steps.
    static constexpr int settleMs = 200;
    // How long a file that looks unfinished must rest before it is taken as it is.
    static constexpr int unfinishedRestMs = 2500;

    // The bytes end with a whole line: a line end (in a one-byte encoding or UTF-16LE). An empty
    // file has no line at all, so it is not whole either.
    static bool endsWithWholeLine(const QByteArray& tail);

Q_SIGNALS:
    // The file differs from the one last known: changed, replaced, removed or back again.
    void changed();

private:
    void stirred();
    void check();
    void watchPaths();

    QString m_path;
    Stamp m_known;
    Stamp m_lastSeen; // the file as the last check found it
    QElapsedTimer m_sinceSeen; // time since m_lastSeen was first found
    QFileSystemWatcher m_watcher;
    QHash<QString, std::pair<quint64, quint64>> m_watchedIds; // device and inode each watch was set on
    QTimer m_settle;
};

} // namespace kanetoki
