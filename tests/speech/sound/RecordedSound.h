// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test sound for the audio stages: tones handed over in pieces as the synthesiser does, and the
// sounding stretches of what a null sink's monitor recorded.
#include "AudioOut.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kanetoki::speech::soundtest {

constexpr int rate = 22050;

inline std::vector<qint16> tone(double seconds, int amplitude)
{
    std::vector<qint16> v(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = qint16(amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    return v;
}

// Hands the sound over in pieces, as the synthesiser does.
inline bool play(AudioOut& out, const std::vector<qint16>& samples)
{
    const std::size_t piece = rate * 40 / 1000;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        if (!out.write(PcmChunk(samples).subspan(at, std::min(piece, samples.size() - at))))
            return false;
    }
    return true;
}

struct Run
{
    double seconds;
    int peak;
};

// Sounding stretches of a recording, split wherever silence comes or the level changes between
// soft (under 10000) and loud.
inline std::vector<Run> loudRuns(const QByteArray& raw)
{
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const std::size_t n = std::size_t(raw.size()) / 2;
    const std::size_t window = rate / 100;
    std::vector<Run> runs;
    int level = 0; // 0 quiet, 1 soft, 2 loud
    for (std::size_t at = 0; at + window <= n; at += window) {
        int peak = 0;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        const int bucket = peak < 1500 ? 0 : peak < 10000 ? 1 : 2;
        if (bucket == 0) {
            level = 0;
            continue;
        }
        if (bucket != level || runs.empty())
            runs.push_back({0, 0});
        level = bucket;
        runs.back().seconds += double(window) / rate;
        runs.back().peak = std::max(runs.back().peak, peak);
    }
    // Resampling smears a few milliseconds at the edges into runs of their own; drop those.
    std::erase_if(runs, [](const Run& r) { return r.seconds < 0.03; });
    return runs;
}

// The runs as a line for a failure message.
inline QString describe(const std::vector<Run>& runs)
{
    QString seen;
    for (const Run& r : runs)
        seen += QStringLiteral("%1 s at %2; ").arg(r.seconds).arg(r.peak);
    return seen;
}

} // namespace kanetoki::speech::soundtest
