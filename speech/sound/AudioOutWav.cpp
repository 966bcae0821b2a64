// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutWav.h"

#include <QFileInfo>
#include <QtEndian>

namespace kanetoki::speech {

namespace {

void appendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// RIFF sizes are 32-bit; past that the file would be unreadable, so writing stops there.
constexpr quint64 maxDataBytes = 0xFFFFFFFFull - 36;

} // namespace

QByteArray AudioOutWav::header(int sampleRate, quint32 dataBytes)
{
    QByteArray h;
    h.reserve(44);
    h.append("RIFF", 4);
    appendLe32(h, 36 + dataBytes);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    appendLe32(h, 16); // size of the fmt chunk
    appendLe16(h, 1); // PCM
    appendLe16(h, 1); // mono
    appendLe32(h, quint32(sampleRate));
    appendLe32(h, quint32(sampleRate) * 2); // bytes per second
    appendLe16(h, 2); // bytes per frame
    appendLe16(h, 16); // bits per sample
    h.append("data", 4);
    appendLe32(h, dataBytes);
    return h;
}

std::variant<std::unique_ptr<AudioOutWav>, QString> AudioOutWav::create(const QString& path)
{
    // The file is written beside and renamed over the path at the end, which would put a regular
    // file in the place of a device or a pipe (/dev/null, as root): those are refused.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return QStringLiteral("cannot write %1: not a regular file").arg(path);
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file->errorString());
    const QByteArray placeholder = header(defaultSampleRate, 0);
    if (file->write(placeholder) != placeholder.size())
        return QStringLiteral("cannot write %1: %2").arg(path, file->errorString());
    return std::unique_ptr<AudioOutWav>(new AudioOutWav(std::move(file)));
}

AudioOutWav::AudioOutWav(std::unique_ptr<QSaveFile> file)
    : m_file(std::move(file))
{ }

QString AudioOutWav::fileError() const
{
    return QStringLiteral("cannot write %1: %2").arg(m_file->fileName(), m_file->errorString());
}

QString AudioOutWav::begin(int sampleRate)
{
    if (m_sampleRate != 0 && sampleRate != m_sampleRate)
        return QStringLiteral("cannot write %1: sample rate changed from %2 to %3 Hz")
            .arg(m_file->fileName())
            .arg(m_sampleRate)
            .arg(sampleRate);
    m_sampleRate = sampleRate;
    return m_error;
}

bool AudioOutWav::write(PcmChunk samples)
{
    if (m_stopped || !m_error.isEmpty())
        return false;
    const auto bytes = qint64(samples.size_bytes());
    if (m_dataBytes + quint64(bytes) > maxDataBytes) {
        m_error = QStringLiteral("cannot write %1: over 4 GiB of sound").arg(m_file->fileName());
        return false;
    }
    // WAV is little-endian, as are the machines this runs on; swap where it is not.
    QByteArray le(reinterpret_cast<const char*>(samples.data()), bytes);
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        for (qsizetype i = 0; i + 1 < le.size(); i += 2)
            std::swap(le[i], le[i + 1]);
    }
    if (m_file->write(le) != bytes) {
        m_error = fileError();
        return false;
    }
    m_dataBytes += quint64(bytes);
    return true;
}

QString AudioOutWav::finish()
{
    return m_error;
}

void AudioOutWav::stop()
{
    m_stopped = true;
}

QString AudioOutWav::close()
{
    if (!m_error.isEmpty()) {
        m_file->cancelWriting();
        return m_error;
    }
    const QByteArray h = header(m_sampleRate ? m_sampleRate : defaultSampleRate, quint32(m_dataBytes));
    if (!m_file->seek(0) || m_file->write(h) != h.size() || !m_file->commit())
        return fileError();
    return {};
}

} // namespace kanetoki::speech
