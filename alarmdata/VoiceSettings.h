// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kanetoki {

// How texts are spoken: which voice, how fast, how loud. Kept in the settings file's [Voice]
// section; a missing or unusable value there means the default below.
struct VoiceSettings
{
    enum class Engine
    {
        Natural, // the HMM voice with pitch accent
        Espeak, // espeak-ng's formant voice
    };

    Engine engine = Engine::Natural;
    double speed = 1.0; // minSpeed .. maxSpeed, 1.0 the voice's own tempo
    int volume = 100; // percent, 0 .. 100

    static constexpr double minSpeed = 0.5;
    static constexpr double maxSpeed = 2.0;

    friend bool operator==(const VoiceSettings&, const VoiceSettings&) = default;
};

} // namespace kanetoki
