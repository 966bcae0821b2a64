// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundRead.h"

#include <QCoreApplication>

#include <mutex>
#include <system_error>
#include <thread>

namespace kanetoki {

// What a read's thread shares with its reader: the reader while it lives, under a lock, so that an
// answer is never posted to a reader being destroyed.
struct BackgroundRead::Shared
{
    std::mutex mutex;
    BackgroundRead* owner = nullptr;
};

BackgroundRead::BackgroundRead(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_reader(TextFile::readRaw)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        if (m_busy)
            Q_EMIT overdue();
    });
}

BackgroundRead::~BackgroundRead()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

void BackgroundRead::setReader(Reader reader)
{
    m_reader = std::move(reader);
}

void BackgroundRead::setBoundMs(int ms)
{
    m_boundMs = ms;
}

void BackgroundRead::request()
{
    if (m_busy) {
        m_again = true;
        return;
    }
    start();
}

void BackgroundRead::start()
{
    m_busy = true;
    m_again = false;
    m_bound.start(m_boundMs);
    try {
        // Detached, not pooled: a pool waits for its threads when the program ends, and a read
        // stuck in the kernel would hold the end for good.
        std::thread([shared = m_shared, reader = m_reader, path = m_path] {
            TextFile::RawResult result = reader(path);
            const std::lock_guard lock(shared->mutex);
            if (BackgroundRead* owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, result = std::move(result)]() mutable { owner->answered(std::move(result)); },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& e) {
        TextFile::RawResult failed;
        failed.error = FileError {m_path,
                                  QCoreApplication::translate("BackgroundRead", "no thread to read it on (%1)")
                                      .arg(QString::fromLocal8Bit(e.what()))};
        QMetaObject::invokeMethod(
            this, [this, failed = std::move(failed)]() mutable { answered(std::move(failed)); }, Qt::QueuedConnection);
    }
}

void BackgroundRead::answered(TextFile::RawResult result)
{
    m_busy = false;
    m_bound.stop();
    Q_EMIT finished(result);
    if (m_again && !m_busy)
        start();
}

} // namespace kanetoki
