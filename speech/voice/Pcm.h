// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace kanetoki::speech {

// 16-bit signed mono samples at the engine's sample rate.
using PcmChunk = std::span<const qint16>;
// Receives synthesised sound piece by piece, as soon as each piece is ready; returns false to stop.
using PcmSink = std::function<bool(PcmChunk)>;

// All the sound of one synthesis in one buffer, or its error: synthesise streams to the sink it is given
// and returns an error message or an empty string, as SpeechEngine::synthesise does.
std::variant<std::vector<qint16>, QString> collectPcm(const std::function<QString(const PcmSink&)>& synthesise);

} // namespace kanetoki::speech
