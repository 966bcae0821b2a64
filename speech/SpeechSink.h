// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VoiceSettings.h"

#include <QString>
#include <QStringList>

namespace kanetoki {

// What a window speaks through. SpeakText returns at once; texts are spoken in the order given.
class SpeechSink
{
public:
    // What a text is spoken for, so that one purpose can be silenced without the others.
    enum class Purpose
    {
        Other,
        AlarmMessage, // the message of the alarm on the screen
        HourSignal, // "7時です"
    };

    virtual ~SpeechSink() = default;
    virtual void SpeakText(const QString& text) = 0;

    // As SpeakText, for a purpose that silence() can later cut short.
    virtual void speakFor(Purpose /*purpose*/, const QString& text) { SpeakText(text); }

    // Cuts the text of that purpose being spoken and drops those still waiting, so the next text
    // starts at once.
    virtual void silence(Purpose /*purpose*/) { }

    // Speaks one text with the given voice instead of the one in force (the Preference dialog's Test).
    virtual void speakWith(const QString& text, const VoiceSettings& voice)
    {
        Q_UNUSED(voice)
        SpeakText(text);
    }

    // The voice every later text is spoken with.
    virtual void setVoice(const VoiceSettings& voice) { Q_UNUSED(voice) }

    // Texts that will soon be spoken (the next alarm's, the next hour signal's): rendered ahead, so
    // their sound starts the moment they are asked for. Replaces the texts named before.
    virtual void prepare(const QStringList& texts) { Q_UNUSED(texts) }

    // A text handed over between holdSound() and releaseSound() is made ready to be heard (its sound
    // output opened, its first sound at hand) but heard only once releaseSound() comes: the message
    // screen hands its text over while its frame is being drawn, and lets it be heard once it is.
    virtual void holdSound() { }
    virtual void releaseSound() { }
};

} // namespace kanetoki
