// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace kanetoki {

// Reads a file on a thread of its own, so that a file that does not answer (a hung network mount)
// cannot hold the thread that rings the alarms. The result comes back through finished(), on the
// reader's own thread; overdue() says once that a read has not answered within the bound.
//
// One read at a time: a request while a read is out is remembered, and one more read starts once
// it has answered. A read that never answers is never waited on: destroyed, the reader leaves its
// thread to end on its own, touching nothing of the reader's.
class BackgroundRead : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<TextFile::RawResult(const QString& path)>;

    static constexpr int defaultBoundMs = 5000;

    explicit BackgroundRead(QString path, QObject* parent = nullptr);
    ~BackgroundRead() override;

    // What reads the file (TextFile::readRaw unless given) and how long it may take before
    // overdue(); for the next read on.
    void setReader(Reader reader);
    void setBoundMs(int ms);
    int boundMs() const { return m_boundMs; }

    // Reads the file: now, or once the read that is out has answered.
    void request();
    // A read is out.
    bool busy() const { return m_busy; }
    const QString& path() const { return m_path; }

Q_SIGNALS:
    void finished(const TextFile::RawResult& result);
    void overdue();

private:
    struct Shared;
    void start();
    void answered(TextFile::RawResult result);

    QString m_path;
    Reader m_reader;
    int m_boundMs = defaultBoundMs;
    bool m_busy = false;
    bool m_again = false;
    QTimer m_bound;
    std::shared_ptr<Shared> m_shared;
};

} // namespace kanetoki
