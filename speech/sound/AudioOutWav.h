// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioOut.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <variant>

namespace kanetoki::speech {

// Writes the speech to a WAV file (16-bit PCM, mono) instead of playing it. Texts follow one another
// in the file. The file is replaced only when close() succeeds, so a failed run leaves no half file.
class AudioOutWav : public AudioOut
{
public:
    // Opens the file at once, so an unwritable path is reported before anything is synthesised.
    static std::variant<std::unique_ptr<AudioOutWav>, QString> create(const QString& path);

    QString begin(int sampleRate) override;
    bool write(PcmChunk samples) override;
    QString finish() override;
    void stop() override;

    // Completes the header and puts the file in place. Returns an error message, or empty.
    QString close();

    // A 44-byte RIFF/WAVE header for 16-bit mono PCM.
    static QByteArray header(int sampleRate, quint32 dataBytes);

    static constexpr int defaultSampleRate = 22050;

private:
    explicit AudioOutWav(std::unique_ptr<QSaveFile> file);
    QString fileError() const;

    std::unique_ptr<QSaveFile> m_file;
    int m_sampleRate = 0;
    quint64 m_dataBytes = 0;
    QString m_error;
    bool m_stopped = false;
};

} // namespace kanetoki::speech
