// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace kanetoki::test {

// A plain autocorrelation pitch tracker, enough to tell a rising pitch from a falling one: the F0
// (Hz, between minHz and maxHz) of each 10 ms frame, frame k centred at k * 10 ms + 20 ms; 0 where
// the frame is unvoiced or silent.
inline std::vector<double> pitchTrack(const std::vector<qint16>& samples, int rate, int minHz = 60, int maxHz = 400)
{
    // Down to about 16 kHz: pitch lives far below that, and the search is nine times cheaper.
    const int step = std::max(1, rate / 16000);
    const int r = rate / step;
    std::vector<double> x;
    x.reserve(samples.size() / std::size_t(step) + 1);
    for (std::size_t i = 0; i + std::size_t(step) <= samples.size(); i += std::size_t(step)) {
        double sum = 0;
        for (int k = 0; k < step; ++k)
            sum += samples[i + std::size_t(k)];
        x.push_back(sum / step);
    }
    const int window = r * 40 / 1000;
    const int hop = r / 100;
    const int minLag = r / maxHz;
    const int maxLag = r / minHz;
    double loudest = 0;
    for (double v : x)
        loudest = std::max(loudest, std::abs(v));
    std::vector<double> f0;
    for (std::size_t start = 0; start + std::size_t(window + maxLag) < x.size(); start += std::size_t(hop)) {
        const double* w = x.data() + start;
        double energy = 0;
        for (int i = 0; i < window; ++i)
            energy += w[i] * w[i];
        if (std::sqrt(energy / window) < loudest * 0.05) {
            f0.push_back(0);
            continue;
        }
        std::vector<double> n(std::size_t(maxLag + 1), 0.0);
        double best = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double c = 0, e2 = 0;
            for (int i = 0; i < window; ++i) {
                c += w[i] * w[i + lag];
                e2 += w[i + lag] * w[i + lag];
            }
            n[std::size_t(lag)] = c / std::sqrt(energy * e2 + 1e-9);
            best = std::max(best, n[std::size_t(lag)]);
        }
        // The shortest lag nearly as good as the best: a multiple of the period correlates as well.
        int bestLag = 0;
        for (int lag = minLag + 1; lag < maxLag && !bestLag; ++lag) {
            const double v = n[std::size_t(lag)];
            if (v >= best * 0.9 && v >= n[std::size_t(lag - 1)] && v >= n[std::size_t(lag + 1)])
                bestLag = lag;
        }
        f0.push_back(best > 0.4 && bestLag > 0 ? double(r) / bestLag : 0.0);
    }
    return f0;
}

} // namespace kanetoki::test
