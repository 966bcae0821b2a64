#include "SpeechQueue.h"

#include <QLoggingCategory>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kanetoki::speech {

namespace {

// QT_LOGGING_RULES="kanetoki.speech.debug=true" lists every text as it is spoken, with its reading.
Q_LOGGING_CATEGORY(lcSpeech, "kanetoki.speech", QtInfoMsg)

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace

// Shared by the queue and its worker, so that a worker left behind at shutdown never touches freed
// memory.
struct SpeechQueue::State
{
    StagesFactory factory;
    Reporter report;

    mutable std::mutex mutex;
    std::condition_variable changed;
    struct Item
    {
        QString text;
        int group = 0;
    };
    std::deque<Item> pending;
    bool busy = false; // the worker holds a text
    int currentGroup = 0; // the group of the text the worker holds
    std::atomic<bool> cutCurrent = false; // the text the worker holds was cancelled
    bool shutDown = false;
    bool workerDone = false;
    std::atomic<bool> stopping = false;
    AudioOut* activeAudio = nullptr;
    QSet<QString> reported;
    std::thread worker;

    void problem(const QString& message)
    {
        if (message.isEmpty())
            return;
        {
            std::lock_guard lock(mutex);
            if (reported.contains(message))
                return;
            reported.insert(message);
        }
        if (report)
            report(message);
    }

    void speakOne(Stages& stages, const QString& text)
    {
        const QString reading = stages.engine->reading(text);
        qCDebug(lcSpeech).noquote() << "speaking:" << text << "reading:" << reading;
        if (reading.isEmpty() || stopping || cutCurrent)
            return;
        bool opened = false;
        QString audioError;
        const int rate = stages.engine->sampleRate();
        const QString synthError = stages.engine->synthesise(reading, [&](PcmChunk chunk) {
            if (stopping || cutCurrent)
                return false;
            if (!opened) {
                opened = true;
                audioError = stages.audio->begin(rate);
                if (!audioError.isEmpty())
                    return false;
            }
            return stages.audio->write(chunk);
        });
        // A cancel that came while the output was being opened may have been missed by it.
        if (opened && cutCurrent)
            stages.audio->cut();
        if (opened && audioError.isEmpty())
            audioError = stages.audio->finish();
        if (!stopping && !cutCurrent) {
            problem(synthError);
            problem(audioError);
        }
    }

    void run()
    {
        std::optional<Stages> stages;
        for (;;) {
            QString text;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return shutDown || !pending.empty(); });
                if (shutDown)
                    break;
                text = pending.front().text;
                currentGroup = pending.front().group;
                pending.pop_front();
                busy = true;
                cutCurrent = false;
            }
            try {
                if (!stages) {
                    auto made = factory();
                    if (auto* error = std::get_if<QString>(&made)) {
                        problem(*error);
                    } else {
                        stages = std::move(std::get<Stages>(made));
                        std::lock_guard lock(mutex);
                        activeAudio = stages->audio.get();
                        if (shutDown)
                            activeAudio->stop();
                    }
                }
                if (stages && !stopping)
                    speakOne(*stages, text);
            } catch (const std::exception& e) {
                problem(QStringLiteral("speech failed: %1").arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                problem(QStringLiteral("speech failed"));
            }
            bool idle = false;
            {
                std::lock_guard lock(mutex);
                busy = false;
                idle = pending.empty();
                changed.notify_all();
            }
            // A resident program speaks a few texts a day: hand the memory they used back to the
            // system, so it does not stay resident until the next alarm.
            if (idle)
                releaseFreeMemory();
        }
        {
            std::lock_guard lock(mutex);
            activeAudio = nullptr;
        }
        stages.reset();
        std::lock_guard lock(mutex);
        workerDone = true;
        changed.notify_all();
    }
};

SpeechQueue::SpeechQueue(StagesFactory factory, Reporter report)
    : m_state(std::make_shared<State>())
{
    m_state->factory = std::move(factory);
    m_state->report = std::move(report);
}

SpeechQueue::~SpeechQueue()
{
    shutdown();
}

void SpeechQueue::enqueue(const QString& text, int group)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (s.shutDown)
        return;
    s.pending.push_back({text, group});
    if (!s.worker.joinable()) {
        // The worker keeps the state alive on its own, in case it is ever left behind.
        s.worker = std::thread([state = m_state] { state->run(); });
    }
    s.changed.notify_all();
}

void SpeechQueue::cancel(int group)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    const auto matches = [group](int g) { return group == anyGroup || g == group; };
    std::erase_if(s.pending, [&](const State::Item& item) { return matches(item.group); });
    if (s.busy && matches(s.currentGroup)) {
        s.cutCurrent = true;
        if (s.activeAudio)
            s.activeAudio->cut();
    }
    s.changed.notify_all();
}

bool SpeechQueue::waitUntilIdle(std::chrono::milliseconds timeout)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, timeout, [&s] { return s.shutDown || (s.pending.empty() && !s.busy); });
}

void SpeechQueue::shutdown()
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.shutDown && !s.worker.joinable())
            return;
        s.shutDown = true;
        s.stopping = true;
        s.pending.clear();
        if (s.activeAudio)
            s.activeAudio->stop();
        s.changed.notify_all();
    }
    if (!s.worker.joinable())
        return;
    bool done;
    {
        std::unique_lock lock(s.mutex);
        done = s.changed.wait_for(lock, joinTimeout, [&s] { return s.workerDone; });
    }
    if (done) {
        s.worker.join();
    } else {
        s.worker.detach();
        std::fputs("kanetoki speech: the speech worker did not stop in time; left behind\n", stderr);
    }
}

int SpeechQueue::problemCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->reported.size());
}

void SpeechQueue::reportToStderr(const QString& message)
{
    std::fprintf(stderr, "kanetoki speech: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace kanetoki::speech
