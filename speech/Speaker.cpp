// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Speaker.h"

#include "AudioOutSystem.h"
#include "JapaneseEngine.h"
#include "SpeechQueue.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace kanetoki {

namespace {

using speech::SpeechQueue;

// Runs on the worker thread, which SpeechQueue calls it from when the first work item arrives. A
// returned string is reported, and the call is made again for the next item, so a failure here is
// not final.
std::variant<SpeechQueue::Stages, QString> deviceStages()
{
    speech::JapaneseEngineOptions options;
    options.notice = &SpeechQueue::reportToStderr;
    auto engine = speech::openJapaneseEngine(options);
    if (auto* error = std::get_if<QString>(&engine))
        return *error;
    SpeechQueue::Stages stages;
    stages.engine = std::move(std::get<std::unique_ptr<speech::SpeechEngine>>(engine));
    stages.audio = speech::makeSystemAudioOut();
    return stages;
}

// The process's one queue, made by the first SpeakText.
struct ProcessQueue
{
    // Guards every field below; the queue has its own lock for its state.
    std::mutex mutex;
    std::unique_ptr<SpeechQueue> queue;
    bool shutDown = false;
    // This and the voice are kept outside the queue so that values set before the first text are
    // not lost; queueOf() hands them over.
    bool loadingDeferred = false;
    VoiceSettings voice;

    ~ProcessQueue()
    {
        // A program that never called shutdown() still has its worker joined before exit.
        if (queue)
            queue->shutdown();
    }
};

ProcessQueue& processQueue()
{
    static ProcessQueue q;
    return q;
}

// The queue, made on first use; null once the program is quitting. Called with q.mutex held.
SpeechQueue* queueOf(ProcessQueue& q)
{
    if (q.shutDown)
        return nullptr;
    if (!q.queue) {
        // Making the queue starts no thread: the worker starts with the first enqueue or prepare,
        // so the voice and the deferral are in place before anything is loaded.
        q.queue = std::make_unique<SpeechQueue>(deviceStages);
        q.queue->setVoice(q.voice);
        q.queue->setLoadingDeferred(q.loadingDeferred);
        // The audio thread must be gone before the application object is.
        if (QCoreApplication::instance())
            qAddPostRoutine(&Speaker::shutdown);
    }
    return q.queue.get();
}

} // namespace

void Speaker::SpeakText(const QString& text)
{
    speakFor(Purpose::Other, text);
}

void Speaker::silence(Purpose purpose)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    // No queue means nothing to cancel, so none is made here.
    if (q.queue)
        q.queue->cancel(int(purpose));
}

void Speaker::speakFor(Purpose purpose, const QString& text)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    // After shutdown queueOf() gives null and the text is dropped silently.
    if (SpeechQueue* queue = queueOf(q))
        queue->enqueue(text, int(purpose));
}

void Speaker::speakWith(const QString& text, const VoiceSettings& voice)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    if (SpeechQueue* queue = queueOf(q))
        queue->enqueue(text, voice);
}

void Speaker::setVoice(const VoiceSettings& voice)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    q.voice = voice;
    if (q.queue)
        q.queue->setVoice(voice);
}

void Speaker::prepare(const QStringList& texts)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    if (SpeechQueue* queue = queueOf(q))
        queue->prepare(texts);
}

void Speaker::holdSound()
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    // The hold lives in the queue, so one is made if needed; otherwise a hold placed before the
    // first text would be lost.
    if (SpeechQueue* queue = queueOf(q))
        queue->holdSound();
}

void Speaker::releaseSound()
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    if (q.queue)
        q.queue->releaseSound();
}

namespace {

void setLoadingDeferred(bool deferred)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    q.loadingDeferred = deferred;
    if (q.queue)
        q.queue->setLoadingDeferred(deferred);
}

} // namespace

void Speaker::deferLoading()
{
    setLoadingDeferred(true);
}

void Speaker::startLoading()
{
    // Wakes the worker, which then speaks the texts that piled up, oldest first.
    setLoadingDeferred(false);
}

void Speaker::shutdown()
{
    ProcessQueue& q = processQueue();
    // The queue is moved out under the lock but stopped after it is released, since waiting for
    // the worker would otherwise block every other Speaker call.
    std::unique_ptr<SpeechQueue> queue;
    {
        std::lock_guard lock(q.mutex);
        // Set in the same locked step as the move, so no later call can make a second queue.
        q.shutDown = true;
        queue = std::move(q.queue);
    }
    if (queue)
        queue->shutdown();
}

} // namespace kanetoki
