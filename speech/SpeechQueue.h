// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioOut.h"
#include "SpeechEngine.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace kanetoki::speech {

// A first-in first-out queue of texts spoken one after another by a worker thread: each text is read,
// synthesised and played in full, and the next one starts only after it has been heard.
//
// The stages (engine and audio out) are made by a factory on the worker thread when the first text
// comes, so loading the dictionary and the voice never holds up the caller. Texts named ahead are rendered when the
// worker has nothing else to do, and given up the moment a text comes to be spoken. A failure of any stage is reported
// once per distinct message and never stops the queue: the factory is tried again for the next text, and a failed
// device is opened afresh for each text.
class SpeechQueue
{
public:
    struct Stages
    {
        std::unique_ptr<SpeechEngine> engine;
        std::unique_ptr<AudioOut> audio;
    };
    using StagesFactory = std::function<std::variant<Stages, QString>()>; // QString = error message
    using Reporter = std::function<void(const QString&)>; // called on the worker thread

    explicit SpeechQueue(StagesFactory factory, Reporter report = reportToStderr);
    ~SpeechQueue(); // shuts down

    SpeechQueue(const SpeechQueue&) = delete;
    SpeechQueue& operator=(const SpeechQueue&) = delete;

    // Queues a text and returns at once. Ignored after shutdown(). The group lets cancel() take
    // back the texts of one purpose (an alarm's message) without touching the others. With a voice,
    // this text is spoken with it instead of the one in force.
    void enqueue(const QString& text, int group = 0);
    void enqueue(const QString& text, const VoiceSettings& voice, int group = 0);

    // Drops the waiting texts of the group and cuts its text being spoken, so the next text starts
    // at once. anyGroup cancels every text.
    void cancel(int group);
    static constexpr int anyGroup = -1;

    // The voice of every later text; its volume scales the samples on their way to the sound output.
    void setVoice(const VoiceSettings& voice);

    // Texts to render ahead, while nothing is being spoken, with the voice in force: when one of
    // them is spoken, its sound is played at once from memory. Replaces the texts named before;
    // sound rendered for texts no longer named is dropped once nothing is waiting to be spoken.
    void prepare(const QStringList& texts);
    // Waits until every prepared text is rendered and the sound of the others dropped (or the voice
    // changes again); for tests and benches.
    bool waitUntilPrepared(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // From holdSound() to releaseSound(), a text about to be heard waits with its sound output open,
    // just before its first samples are written; at most maxSoundHold, so a release that never
    // comes holds the queue up for no longer.
    void holdSound();
    void releaseSound();
    static constexpr std::chrono::milliseconds maxSoundHold {1000};

    // While loading is deferred the worker makes no stages and speaks or renders nothing: the texts
    // wait. A program defers it over its start, so that opening the dictionary and the voice does
    // not compete with putting its window or icon up.
    void setLoadingDeferred(bool deferred);

    // Waits until every queued text has been spoken. False when the timeout ran out first.
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::hours(24));

    // Cuts the current text at once, drops those still waiting, and joins the worker. A stage stuck
    // beyond joinTimeout (a sound server that never answers) is left behind rather than hanging the
    // caller. Safe to call more than once.
    void shutdown();

    // How many distinct problems have been reported so far.
    int problemCount() const;

    static void reportToStderr(const QString& message);

    static constexpr std::chrono::milliseconds joinTimeout {2000};
    // At most this many texts are rendered ahead; the first named are the first spoken.
    static constexpr int maxPrepared = 8;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kanetoki::speech
