// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pcm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

namespace kanetoki::speech {

// espeak-ng with its Japanese voice, called as a library in synchronous mode: the sound comes back
// in memory, in short pieces, while the text is being synthesised.
//
// espeak-ng keeps one global state per process; every Synthesiser shares it and synthesis is
// serialised, so instances may be opened from any thread.
class Synthesiser
{
public:
    static std::variant<std::unique_ptr<Synthesiser>, QString> open(); // QString = error message
    ~Synthesiser();

    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;

    int sampleRate() const;
    static constexpr int defaultSampleRate = 22050; // espeak-ng's

    // 1.0 is the usual tempo, 2.0 twice as fast (within what espeak-ng can do).
    void setSpeed(double speed);
    QString dataPath() const; // the espeak-ng-data directory in use

    // Speaks a reading (katakana, ー, ッ, and the pauses 、。？), streaming the sound to the sink in
    // pieces of about chunkMs. Returns an error message, or empty when done or stopped by the sink.
    QString synthesise(const QString& reading, const PcmSink& sink);

    // All of the sound at once (tests, files).
    std::variant<std::vector<qint16>, QString> synthesiseAll(const QString& reading);

    // The text as espeak-ng is given it: kana it would spell out as "Japanese letter" are mended
    // (ヵ→カ, a small vowel or ー with no kana before it), ・ becomes a pause. Empty when nothing
    // in it can be spoken.
    static QString prepare(const QString& reading);

    // Where espeak-ng-data is looked for, in order; ESPEAK_DATA_PATH first when set.
    static QStringList dataPathCandidates();
    // The first candidate holding the Japanese voice data; else empty and *error says what to install.
    static QString findDataPath(const QStringList& candidates, QString* error);

    static constexpr int chunkMs = 40;

private:
    struct Impl;
    explicit Synthesiser(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace kanetoki::speech
