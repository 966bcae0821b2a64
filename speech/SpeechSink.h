#pragma once

#include <QString>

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
};

} // namespace kanetoki
