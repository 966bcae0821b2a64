// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace kanetoki {

// What WallClockTimer takes from the system: a sleep until a time of the wall clock that is cut
// short when the clock is set. Made by the platform's folder; null where the system has none, and
// WallClockTimer then sleeps in bounded steps.
class WallClockBackend
{
public:
    virtual ~WallClockBackend() = default;
    // fired() once the wall clock reads epochMs (ms since 1970, UTC) or later.
    virtual void arm(qint64 epochMs) = 0;
    virtual void stop() = 0;
};

std::unique_ptr<WallClockBackend> makeWallClockBackend(std::function<void()> fired, std::function<void()> changed);

} // namespace kanetoki
