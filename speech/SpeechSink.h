#pragma once

#include <QString>

namespace kanetoki {

// What a window speaks through. SpeakText returns at once; texts are spoken in the order given.
class SpeechSink
{
public:
    virtual ~SpeechSink() = default;
    virtual void SpeakText(const QString& text) = 0;
};

} // namespace kanetoki
