// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechQueue.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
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

struct Item
{
    QString text;
    int group = 0;
    std::optional<VoiceSettings> voice;
};

// Sound rendered ahead for one text with one voice (its volume aside).
struct Rendered
{
    QString text;
    VoiceSettings::Engine engine;
    double speed;
    int sampleRate = 0;
    std::vector<qint16> samples;

    bool matches(const QString& t, const VoiceSettings& v) const
    {
        return text == t && engine == v.engine && speed == v.speed;
    }
};

// Samples handed to the sound output at a time from memory, so a stop is heard at once.
constexpr std::size_t playPiece = 2048;

// Shared by the queue and its worker, so that a worker left behind at shutdown never touches freed
// memory.
struct SpeechQueue::State
{
    StagesFactory factory;
    Reporter report;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> pending;
    std::atomic<bool> hasPending = false; // read by a rendering ahead, to give way
    bool busy = false; // the worker holds a text
    bool speaking = false; // what the worker holds is a text to speak, not one to render ahead
    int currentGroup = 0; // the group of the text the worker holds
    std::atomic<bool> cutCurrent = false; // the text the worker holds was cancelled
    bool shutDown = false;
    bool workerDone = false;
    std::atomic<bool> stopping = false;
    AudioOut* activeAudio = nullptr;
    QSet<QString> reported;
    std::thread worker;
    VoiceSettings voice;
    QStringList wanted; // to render ahead
    std::vector<Rendered> rendered; // only the worker touches the samples; the list under the mutex
    bool voiceFailed = false; // the engine could not render ahead; tried again when asked again
    bool soundHeld = false; // holdSound() without its releaseSound() yet
    std::chrono::steady_clock::time_point soundHeldUntil;
    bool loadingDeferred = false;

    // Must be called without the mutex held. The lock is dropped before the reporter runs, so a
    // reporter may call back into the queue, for example problemCount(), without deadlock.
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

    // Called with the mutex held.
    const Rendered* findRendered(const QString& text, const VoiceSettings& v) const
    {
        for (const Rendered& r : rendered) {
            if (r.matches(text, v))
                return &r;
        }
        return nullptr;
    }

    // Called with the mutex held: the first wanted text not rendered with the voice in force.
    std::optional<QString> nextToRender() const
    {
        if (voiceFailed)
            return std::nullopt;
        for (const QString& text : wanted) {
            if (!findRendered(text, voice))
                return text;
        }
        return std::nullopt;
    }

    // Called with the mutex held: sound rendered for a text no longer named, or with another voice.
    bool unwanted(const Rendered& r) const { return !wanted.contains(r.text) || !r.matches(r.text, voice); }
    bool holdsUnwanted() const
    {
        return std::ranges::any_of(rendered, [this](const Rendered& r) { return unwanted(r); });
    }

    bool work() const
    {
        return shutDown || (!loadingDeferred && (!pending.empty() || nextToRender().has_value() || holdsUnwanted()));
    }

    // With the output open and the first samples at hand: waits while the sound is held.
    void waitWhileHeld()
    {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, soundHeldUntil, [this] { return !soundHeld || stopping || cutCurrent; });
    }

    // Plays samples through the audio stage, scaled to the volume, opening it for the first. False
    // when the output failed to open (beginError says why), was stopped or failed.
    bool play(Stages& stages, int rate, PcmChunk samples, int volume, bool& opened, QString& beginError)
    {
        if (!opened) {
            opened = true;
            beginError = stages.audio->begin(rate);
            if (!beginError.isEmpty())
                return false;
            waitWhileHeld();
            if (stopping || cutCurrent)
                return false;
        }
        std::vector<qint16> scaled;
        if (volume < 100) {
            scaled.assign(samples.begin(), samples.end());
            for (qint16& s : scaled)
                s = qint16(int(s) * volume / 100);
            samples = PcmChunk(scaled.data(), scaled.size());
        }
        return stages.audio->write(samples);
    }

    void speakOne(Stages& stages, const Item& item)
    {
        VoiceSettings v;
        {
            std::lock_guard lock(mutex);
            v = item.voice.value_or(voice);
        }
        qCDebug(lcSpeech).noquote() << "speaking:" << item.text << "reading:" << stages.engine->reading(item.text);
        speakThrough(stages, item, v);
        // Heard out (or cut): the sound server has played the last sample written.
        qCDebug(lcSpeech).noquote() << "spoken:" << item.text;
    }

    void speakThrough(Stages& stages, const Item& item, const VoiceSettings& v)
    {
        if (stopping || cutCurrent)
            return;
        bool opened = false;
        QString audioError;
        QString synthError;

        std::vector<qint16> ahead;
        int aheadRate = 0;
        {
            std::lock_guard lock(mutex);
            if (const Rendered* r = findRendered(item.text, v)) {
                ahead = r->samples;
                aheadRate = r->sampleRate;
            }
        }
        if (aheadRate > 0) {
            for (std::size_t at = 0; at < ahead.size() && !stopping && !cutCurrent; at += playPiece) {
                const std::size_t n = std::min(playPiece, ahead.size() - at);
                if (!play(stages, aheadRate, PcmChunk(ahead.data() + at, n), v.volume, opened, audioError))
                    break;
            }
        } else {
            stages.engine->setVoice(v);
            const int rate = stages.engine->sampleRate();
            synthError = stages.engine->synthesise(item.text, [&](PcmChunk chunk) {
                if (stopping || cutCurrent)
                    return false;
                return play(stages, rate, chunk, v.volume, opened, audioError);
            });
        }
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

    // Renders one wanted text with the voice in force; gives up when a text comes to be spoken.
    void renderAhead(Stages& stages, const QString& text)
    {
        VoiceSettings v;
        {
            std::lock_guard lock(mutex);
            v = voice;
        }
        stages.engine->setVoice(v);
        Rendered r {text, v.engine, v.speed, stages.engine->sampleRate(), {}};
        bool gaveWay = false;
        const QString error = stages.engine->synthesise(text, [&](PcmChunk chunk) {
            if (stopping || hasPending) {
                gaveWay = true;
                return false;
            }
            r.samples.insert(r.samples.end(), chunk.begin(), chunk.end());
            return true;
        });
        {
            std::lock_guard lock(mutex);
            if (!error.isEmpty()) {
                voiceFailed = true;
            } else if (!gaveWay && voice == v && wanted.contains(text)) {
                r.samples.shrink_to_fit();
                rendered.push_back(std::move(r));
            }
            changed.notify_all();
        }
        problem(error);
    }

    // Called with the mutex held, when nothing waits to be spoken.
    void dropUnwanted()
    {
        std::erase_if(rendered, [this](const Rendered& r) { return unwanted(r); });
    }

    void run()
    {
        std::optional<Stages> stages;
        for (;;) {
            std::optional<Item> item;
            std::optional<QString> ahead;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return work(); });
                if (shutDown)
                    break;
                if (!pending.empty()) {
                    item = std::move(pending.front());
                    pending.pop_front();
                    hasPending = !pending.empty();
                    currentGroup = item->group;
                    cutCurrent = false;
                    speaking = true;
                } else {
                    dropUnwanted();
                    ahead = nextToRender();
                    speaking = false;
                }
                busy = true;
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
                if (stages && !stopping) {
                    if (item)
                        speakOne(*stages, *item);
                    else if (ahead)
                        renderAhead(*stages, *ahead);
                } else if (!item) {
                    std::lock_guard lock(mutex);
                    voiceFailed = true; // no engine: nothing can be rendered until asked again
                }
            } catch (const std::exception& e) {
                problem(QStringLiteral("speech failed: %1").arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                problem(QStringLiteral("speech failed"));
            }
            bool idle = false;
            {
                std::lock_guard lock(mutex);
                busy = false;
                idle = pending.empty() && !nextToRender();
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
            rendered.clear();
        }
        stages.reset();
        std::lock_guard lock(mutex);
        workerDone = true;
        changed.notify_all();
    }

    // Called with the mutex held.
    void startWorker(const std::shared_ptr<State>& self)
    {
        if (!worker.joinable()) {
            // The worker keeps the state alive on its own, in case it is ever left behind.
            worker = std::thread([state = self] { state->run(); });
        }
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
    s.pending.push_back({text, group, std::nullopt});
    s.hasPending = true;
    s.startWorker(m_state);
}

void SpeechQueue::enqueue(const QString& text, const VoiceSettings& voice, int group)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (s.shutDown)
        return;
    s.pending.push_back({text, group, voice});
    s.hasPending = true;
    s.startWorker(m_state);
}

void SpeechQueue::cancel(int group)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    const auto matches = [group](int g) { return group == anyGroup || g == group; };
    std::erase_if(s.pending, [&](const Item& item) { return matches(item.group); });
    s.hasPending = !s.pending.empty();
    if (s.busy && s.speaking && matches(s.currentGroup)) {
        s.cutCurrent = true;
        if (s.activeAudio)
            s.activeAudio->cut();
    }
    s.changed.notify_all();
}

void SpeechQueue::setVoice(const VoiceSettings& voice)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (s.voice == voice)
        return;
    s.voice = voice;
    s.voiceFailed = false;
    s.changed.notify_all();
}

void SpeechQueue::prepare(const QStringList& texts)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (s.shutDown)
        return;
    s.wanted.clear();
    for (const QString& text : texts) {
        if (s.wanted.size() >= maxPrepared)
            break;
        if (!s.wanted.contains(text) && !text.trimmed().isEmpty())
            s.wanted.append(text);
    }
    s.voiceFailed = false;
    s.startWorker(m_state);
}

void SpeechQueue::holdSound()
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    s.soundHeld = true;
    s.soundHeldUntil = std::chrono::steady_clock::now() + maxSoundHold;
}

void SpeechQueue::releaseSound()
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    s.soundHeld = false;
    s.changed.notify_all();
}

void SpeechQueue::setLoadingDeferred(bool deferred)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    s.loadingDeferred = deferred;
    s.changed.notify_all();
}

bool SpeechQueue::waitUntilPrepared(std::chrono::milliseconds timeout)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, timeout, [&s] {
        return s.shutDown || (!s.busy && s.pending.empty() && !s.nextToRender() && !s.holdsUnwanted());
    });
}

// Also returns true as soon as the queue is shut down, whether or not the texts were spoken.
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
        // The wait releases the mutex, which the worker needs to finish. A plain join() has no
        // time limit, so it is called once workerDone shows that the thread is about to end.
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
