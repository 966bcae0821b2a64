#pragma once

#include "AudioOut.h"

#include <memory>

namespace kanetoki::speech {

// The sound output the programs speak through: libpulse-simple, or Qt Multimedia's QAudioSink when
// KANETOKI_AUDIO=qt (the portable path, kept for systems without a pulse server).
std::unique_ptr<AudioOut> makeSystemAudioOut();

} // namespace kanetoki::speech
