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

// An HMM voice for the HTS engine (libhtsengine), loaded once and kept: full-context labels in,
// 16-bit mono samples out. Not thread-safe: one synthesis at a time, from one thread.
//
// An utterance is synthesised in pieces so that the first can be heard while the next is made. The
// pieces are cut between accent phrases (after each pause, and inside a long stretch without one),
// each synthesised with a few labels of context beyond its cut, and joined with a short cross-fade,
// so the cuts are not heard.
class HtsVoice
{
public:
    // Where Debian's package hts-voice-nitech-jp-atr503-m001 installs the voice.
    static QString defaultPath();
    static constexpr const char* package = "hts-voice-nitech-jp-atr503-m001";

    // Loads the voice file. The error names the file and says why it cannot be used.
    static std::variant<std::unique_ptr<HtsVoice>, QString> open(const QString& path = defaultPath());
    ~HtsVoice();

    HtsVoice(const HtsVoice&) = delete;
    HtsVoice& operator=(const HtsVoice&) = delete;

    int sampleRate() const;
    // 1.0 is the voice's own tempo; 2.0 twice as fast.
    void setSpeed(double speed);

    // Synthesises one utterance's labels (sil … sil, without times), streaming the sound to the
    // sink piece by piece. Returns an error message, or empty when done or stopped by the sink.
    QString synthesise(const QStringList& labels, const PcmSink& sink);
    std::variant<std::vector<qint16>, QString> synthesiseAll(const QStringList& labels);

    // Where an utterance may be cut: indices i (0 < i < labels.size()) such that a piece ends before
    // label i. After every pause, and inside a stretch longer than longStretchMorae (the first
    // piece: firstPieceMorae) at the start of an accent phrase, never inside one.
    static std::vector<int> cutPoints(const QStringList& labels);
    static constexpr int longStretchMorae = 12;
    // The first piece is cut sooner, at the first phrase's end once it holds this many morae: the
    // first sound waits for the first piece alone, and the later ones are made while it plays.
    static constexpr int firstPieceMorae = 3;

    // The voice opens an utterance with about 0.3 s of silence and closes it with 0.5 s: kept this
    // short, so an alarm is heard the moment its minute comes and the next text follows without a gap.
    static constexpr int leadingSilenceMs = 0;
    static constexpr int trailingSilenceMs = 150;
    // The first phoneme then rises out of the silence over some tens of ms: its start below onsetLevel
    // (-50 dBFS), but for the last onsetMarginMs before it, is cut as well.
    static constexpr int onsetLevel = 100;
    static constexpr int onsetMarginMs = 3;

private:
    struct Impl;
    explicit HtsVoice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace kanetoki::speech
