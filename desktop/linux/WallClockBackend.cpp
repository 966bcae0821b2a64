// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WallClockBackend.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace kanetoki {

namespace {

// TFD_TIMER_CANCEL_ON_SET arrived with Linux 3.0; older headers lack the name.
#ifndef TFD_TIMER_CANCEL_ON_SET
#define TFD_TIMER_CANCEL_ON_SET (1 << 1)
#endif

class TimerFdBackend : public WallClockBackend
{
public:
    TimerFdBackend(int fd, std::function<void()> fired, std::function<void()> changed)
        : m_fd(fd)
        , m_fired(std::move(fired))
        , m_changed(std::move(changed))
        , m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { readTimer(); });
        watchFakedClock();
    }

    ~TimerFdBackend() override
    {
        if (m_watch >= 0)
            ::close(m_watch);
        ::close(m_fd);
    }

    void arm(qint64 epochMs) override
    {
        itimerspec when {};
        // A time already past fires at once; 0 would disarm instead.
        if (epochMs <= 0)
            epochMs = 1;
        when.it_value.tv_sec = time_t(epochMs / 1000);
        when.it_value.tv_nsec = long(epochMs % 1000) * 1000000L;
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
            // The clock was set between our reading it and arming: the plan is stale already.
            if (errno == ECANCELED)
                m_changed();
        }
    }

    void stop() override
    {
        const itimerspec when {};
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr);
    }

private:
    void readTimer()
    {
        std::uint64_t expirations = 0;
        const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
        if (n == ssize_t(sizeof expirations)) {
            m_fired();
            return;
        }
        if (n < 0 && errno == ECANCELED) {
            stop(); // until armed again
            m_changed();
        }
    }

    // libfaketime's clock read from a file is set by replacing or rewriting the file. It turns
    // absolute timerfd times from the faked clock to the real one when they are set, so only a
    // later change of the file needs telling.
    void watchFakedClock()
    {
        const QByteArray file = qgetenv("FAKETIME_TIMESTAMP_FILE");
        if (file.isEmpty() || !qgetenv("LD_PRELOAD").contains("faketime"))
            return;
        const QFileInfo info(QFile::decodeName(file));
        m_fakedName = QFile::encodeName(info.fileName());
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch < 0)
            return;
        if (::inotify_add_watch(m_watch, QFile::encodeName(info.absolutePath()).constData(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE)
            < 0) {
            ::close(m_watch);
            m_watch = -1;
            return;
        }
        m_watchNotifier = std::make_unique<QSocketNotifier>(m_watch, QSocketNotifier::Read);
        QObject::connect(m_watchNotifier.get(), &QSocketNotifier::activated, m_watchNotifier.get(),
                         [this] { readWatch(); });
    }

    void readWatch()
    {
        alignas(inotify_event) char buffer[4096];
        bool ours = false;
        for (;;) {
            const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, m_fakedName.constData()) == 0)
                    ours = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (ours)
            m_changed();
    }

    int m_fd;
    std::function<void()> m_fired;
    std::function<void()> m_changed;
    QSocketNotifier m_notifier;
    int m_watch = -1;
    QByteArray m_fakedName;
    std::unique_ptr<QSocketNotifier> m_watchNotifier;
};

} // namespace

std::unique_ptr<WallClockBackend> makeWallClockBackend(std::function<void()> fired, std::function<void()> changed)
{
    const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TimerFdBackend>(fd, std::move(fired), std::move(changed));
}

} // namespace kanetoki
