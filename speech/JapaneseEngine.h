// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeechEngine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kanetoki::speech {

// The full-context labels of a text, one list per utterance (each sil … sil, without times); none
// when the text has nothing to say.
using Labeller = std::function<std::vector<QStringList>(const QString& text)>;

struct JapaneseEngineOptions
{
    // The HMM voice; empty for $KANETOKI_HTS_VOICE, or else where Debian installs it.
    QString voicePath;
    Labeller labeller; // the labels the HMM voice is driven by; none: our label maker's
    // Told, in one line, when the HMM voice cannot be used and espeak-ng speaks instead.
    std::function<void(const QString&)> notice;
};

// The Japanese engine: MeCab for the reading, the HMM voice for the sound, espeak-ng "ja" where
// the voice is missing or broken, or chosen. The error names the Debian package that is missing.
std::variant<std::unique_ptr<SpeechEngine>, QString> openJapaneseEngine(const JapaneseEngineOptions& options = {});

} // namespace kanetoki::speech
