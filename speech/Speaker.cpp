#include "Speaker.h"

#include "AudioOutSystem.h"
#include "SpeechQueue.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace kanetoki {

namespace {

using speech::SpeechQueue;

std::variant<SpeechQueue::Stages, QString> deviceStages()
{
    auto engine = speech::SpeechEngine::openJapanese();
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
    std::mutex mutex;
    std::unique_ptr<SpeechQueue> queue;
    bool shutDown = false;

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

} // namespace

void Speaker::SpeakText(const QString& text)
{
    speakFor(Purpose::Other, text);
}

void Speaker::silence(Purpose purpose)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    if (q.queue)
        q.queue->cancel(int(purpose));
}

void Speaker::speakFor(Purpose purpose, const QString& text)
{
    ProcessQueue& q = processQueue();
    std::lock_guard lock(q.mutex);
    if (q.shutDown)
        return; // the program is quitting
    if (!q.queue) {
        q.queue = std::make_unique<SpeechQueue>(deviceStages);
        // The audio thread must be gone before the application object is.
        if (QCoreApplication::instance())
            qAddPostRoutine(&Speaker::shutdown);
    }
    q.queue->enqueue(text, int(purpose));
}

void Speaker::shutdown()
{
    ProcessQueue& q = processQueue();
    std::unique_ptr<SpeechQueue> queue;
    {
        std::lock_guard lock(q.mutex);
        q.shutDown = true;
        queue = std::move(q.queue);
    }
    if (queue)
        queue->shutdown();
}

} // namespace kanetoki
