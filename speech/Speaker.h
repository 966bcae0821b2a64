// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeechSink.h"

#include <QString>

namespace kanetoki {

// A window's speech control. Every Speaker hands its texts to the one speech queue of the process,
// so texts from all windows are spoken one after another, in the order given, never overlapping.
class Speaker : public SpeechSink
{
public:
    Speaker() = default;

    // Queues the text and returns at once. A failing engine or a missing sound device is reported
    // once on stderr; the caller is never blocked.
    void SpeakText(const QString& text) override;
    void speakFor(Purpose purpose, const QString& text) override;
    void silence(Purpose purpose) override;
    void speakWith(const QString& text, const VoiceSettings& voice) override;
    // Process-wide, as the queue is: in force for every Speaker.
    void setVoice(const VoiceSettings& voice) override;
    void prepare(const QStringList& texts) override;
    void holdSound() override;
    void releaseSound() override;

    // Process-wide: from deferLoading() to startLoading() the texts given wait, and the dictionary
    // and the voice are not opened (see SpeechQueue::setLoadingDeferred).
    static void deferLoading();
    static void startLoading();

    // Stops speech at once and joins the worker thread. Safe to call more than once, and when
    // nothing was ever spoken.
    static void shutdown();
};

} // namespace kanetoki
