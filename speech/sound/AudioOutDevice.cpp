// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kanetoki::speech {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that the first words come quickly, long enough not to underrun on a busy desktop.
constexpr int deviceBufferMs = 100;
// Played after each text, so that an early estimate of the play position never cuts its last sound.
constexpr int tailSilenceMs = 30;
// A server whose play position stops moving for this long is taken to be stuck, and the stream is
// closed, so the queue goes on. Virtual sinks may take a second or more to start consuming a new
// stream, so this only counts time without progress.
constexpr int drainStallMs = 3000;
constexpr int drainCheckMs = 10;
// Qt 6.4 tears its PulseAudio connection down at exit (QPulseAudioEngine::release) without holding
// the main loop's lock, and aborts or crashes if PulseAudio's thread is then still handling the
// server's replies to a just-closed stream. The device object goes only at exit, so it waits this
// long after the last close for them to be handled.
constexpr int settleAfterCloseMs = 250;
// The sink pulls from this; the speech worker pushes into it. Reads return 0 when the buffer is
// empty, which lets the sink go idle (no timer) until readyRead says more has come.
class PcmSource : public QIODevice
{
public:
    void restart()
    {
        std::lock_guard lock(m_mutex);
        m_data.clear();
        m_readPos = 0;
        m_firstPull = {};
    }

    void append(PcmChunk samples)
    {
        {
            std::lock_guard lock(m_mutex);
            m_data.append(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size_bytes()));
        }
        if (!m_notifyPending.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_notifyPending = false;
                    Q_EMIT readyRead();
                },
                Qt::QueuedConnection);
        }
    }

    Clock::time_point firstPull() const
    {
        std::lock_guard lock(m_mutex);
        return m_firstPull;
    }

    bool isSequential() const override { return true; }

    qint64 bytesAvailable() const override
    {
        std::lock_guard lock(m_mutex);
        return m_data.size() - m_readPos + QIODevice::bytesAvailable();
    }

    // Never at its end, though a text is over: Qt 6.4's PulseAudio sink, told at an underrun that
    // its source has ended, asks the server to drain the stream with itself as the callback's
    // target, and that callback may come on PulseAudio's thread after the stream is closed. The end
    // of a text is found from the play position instead (see checkDrained).
    bool atEnd() const override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::lock_guard lock(m_mutex);
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_readPos);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_data.constData() + m_readPos, std::size_t(n));
        m_readPos += n;
        if (m_firstPull == Clock::time_point())
            m_firstPull = Clock::now();
        if (m_readPos > (1 << 20)) {
            m_data.remove(0, m_readPos);
            m_readPos = 0;
        }
        return n;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex m_mutex;
    QByteArray m_data;
    qint64 m_readPos = 0;
    Clock::time_point m_firstPull;
    std::atomic<bool> m_notifyPending = false;
};

QString sinkErrorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("it cannot be opened; it may be busy");
    case QAudio::IOError:
        return QStringLiteral("writing to it failed");
    case QAudio::UnderrunError:
        return QStringLiteral("underrun");
    case QAudio::FatalError:
        return QStringLiteral("the sound server is not reachable");
    }
    return QStringLiteral("unknown error");
}

} // namespace

struct AudioOutDevice::Impl
{
    QThread thread;
    QObject* context = nullptr; // lives on `thread`, parent of the source and the timer
    PcmSource* source = nullptr;
    QTimer* drainTimer = nullptr;

    // One sink for all texts, started and stopped for each; touched on `thread` only. Qt 6.4's
    // PulseAudio sink may still be called from PulseAudio's thread shortly after it stops a stream,
    // so a sink is never deleted: one that failed, or that was made for another device or rate, is
    // left behind when a new one is made, and the last one is left at exit (a few hundred bytes).
    QAudioSink* sink = nullptr;
    QByteArray sinkDeviceId;
    int sinkRate = 0;
    bool sinkFailed = false; // the server went away or a write failed: the next text makes a new one
    bool playing = false; // the sink holds a stream for the current text
    QString deviceName;
    float volume = 1.0f;
    Clock::time_point lastClose; // audio thread, then read after it has stopped

    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    bool done = false; // the current text is over: heard, failed, or cut
    QString error;

    // Written by the worker between begin and finish, read on the audio thread after finish.
    std::atomic<qint64> writtenSamples = 0;
    int sampleRate = 0;
    qint64 lastPlayedUs = -1; // audio thread, while draining
    Clock::time_point lastProgress; // audio thread, while draining

    template<typename F> void onAudioThread(F f)
    {
        QMetaObject::invokeMethod(context, std::move(f), Qt::BlockingQueuedConnection);
    }

    // Audio thread: closes the current text's stream, keeping the sink.
    void closeStream()
    {
        drainTimer->stop();
        if (playing) {
            playing = false;
            sink->stop();
            lastClose = Clock::now();
        }
        if (source->isOpen())
            source->close();
    }

    // Audio thread: the text is over, one way or another.
    void complete(const QString& failure)
    {
        closeStream();
        std::lock_guard lock(mutex);
        if (error.isEmpty())
            error = failure;
        done = true;
        changed.notify_all();
    }

    // Audio thread: the sink for this device and format, made when there is none that can serve.
    void ensureSink(const QAudioDevice& device, const QAudioFormat& format)
    {
        if (sink && !sinkFailed && sinkDeviceId == device.id() && sinkRate == format.sampleRate())
            return;
        if (sink)
            QObject::disconnect(sink, nullptr, context, nullptr); // left behind, see `sink`
        sink = new QAudioSink(device, format);
        sinkDeviceId = device.id();
        sinkRate = format.sampleRate();
        sinkFailed = false;
        sink->setVolume(volume);
        QAudioSink* const mine = sink;
        QObject::connect(sink, &QAudioSink::stateChanged, context, [this, mine](QAudio::State state) {
            if (mine != sink || !playing || state != QAudio::StoppedState)
                return;
            const QAudio::Error e = sink->error();
            if (e != QAudio::NoError && e != QAudio::UnderrunError) {
                sinkFailed = true;
                complete(QStringLiteral("the sound device \"%1\" failed: %2").arg(deviceName, sinkErrorText(e)));
            }
        });
    }

    // Audio thread.
    QString open(int rate)
    {
        closeStream();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return QStringLiteral("no sound output device (is PulseAudio or PipeWire running?)");
        deviceName = device.description();
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return QStringLiteral("the sound device \"%1\" cannot play 16-bit mono at %2 Hz").arg(deviceName).arg(rate);

        ensureSink(device, format);
        // Set for every stream: the sink keeps what the server granted for the last one, somewhat
        // less than asked, and would ask for less each time until nothing could be played.
        sink->setBufferSize(qsizetype(format.bytesForDuration(deviceBufferMs * 1000)));
        source->restart();
        source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink->start(source);
        playing = true;
        const QAudio::Error e = sink->error();
        if (sink->state() == QAudio::StoppedState || (e != QAudio::NoError && e != QAudio::UnderrunError)) {
            sinkFailed = true;
            closeStream();
            return QStringLiteral("cannot play on the sound device \"%1\": %2").arg(deviceName, sinkErrorText(e));
        }
        return {};
    }

    // Audio thread, every drainCheckMs after finish(): closes the stream once the server has played
    // all that was written.
    void checkDrained()
    {
        if (!playing) {
            complete({});
            return;
        }
        const qint64 writtenUs = writtenSamples * 1000000 / sampleRate;
        const qint64 playedUs = sink->processedUSecs();
        const Clock::time_point now = Clock::now();
        if (playedUs != lastPlayedUs) {
            lastPlayedUs = playedUs;
            lastProgress = now;
        }
        if (playedUs >= writtenUs || now - lastProgress >= std::chrono::milliseconds(drainStallMs))
            complete({});
    }
};

AudioOutDevice::AudioOutDevice(float volume)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.volume = volume;
    d.context = new QObject;
    d.source = new PcmSource;
    d.source->setParent(d.context);
    d.drainTimer = new QTimer(d.context);
    d.drainTimer->setInterval(drainCheckMs);
    QObject::connect(d.drainTimer, &QTimer::timeout, d.context, [&d] { d.checkDrained(); });
    d.context->moveToThread(&d.thread);
    d.thread.setObjectName(QStringLiteral("kanetoki-audio"));
    d.thread.start();
}

AudioOutDevice::~AudioOutDevice()
{
    Impl& d = *m_impl;
    stop();
    d.onAudioThread([&d] {
        d.closeStream();
        if (d.sink)
            QObject::disconnect(d.sink, nullptr, d.context, nullptr); // the sink stays, see `sink`
        delete d.context;
        d.context = nullptr;
    });
    d.thread.quit();
    d.thread.wait();
    if (d.lastClose != Clock::time_point())
        std::this_thread::sleep_until(d.lastClose + std::chrono::milliseconds(settleAfterCloseMs));
}

QString AudioOutDevice::begin(int sampleRate)
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopped)
            return {};
        d.done = false;
        d.error.clear();
    }
    d.sampleRate = sampleRate;
    d.writtenSamples = 0;
    QString failure;
    d.onAudioThread([&] { failure = d.open(sampleRate); });
    if (!failure.isEmpty()) {
        std::lock_guard lock(d.mutex);
        d.done = true;
        d.error = failure;
    }
    return failure;
}

bool AudioOutDevice::write(PcmChunk samples)
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopped || d.done)
            return false;
    }
    d.source->append(samples);
    d.writtenSamples += qint64(samples.size());
    return true;
}

QString AudioOutDevice::finish()
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopped)
            return {};
        if (d.done)
            return d.error;
    }
    // The server starts a stream only once it holds a buffer's worth, so a very short text is
    // padded up to that; then comes the tail.
    const qint64 bufferSamples = qint64(d.sampleRate) * deviceBufferMs / 1000;
    const qint64 pad = std::max<qint64>(0, bufferSamples - d.writtenSamples);
    const std::vector<qint16> tail(std::size_t(pad + qint64(d.sampleRate) * tailSilenceMs / 1000), 0);
    write(PcmChunk(tail));
    QMetaObject::invokeMethod(
        d.context,
        [&d] {
            d.lastPlayedUs = -1;
            d.drainTimer->start();
            d.checkDrained();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(d.mutex);
    d.changed.wait(lock, [&d] { return d.done || d.stopped; });
    return d.stopped ? QString() : d.error;
}

void AudioOutDevice::stop()
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopped)
            return;
        d.stopped = true;
        d.done = true;
        d.changed.notify_all();
    }
    QMetaObject::invokeMethod(
        d.context, [&d] { d.closeStream(); }, Qt::QueuedConnection);
}

std::chrono::steady_clock::time_point AudioOutDevice::firstPull() const
{
    return m_impl->source->firstPull();
}

} // namespace kanetoki::speech
