// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutPulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kanetoki::speech {

namespace {

using Clock = std::chrono::steady_clock;

// The server's buffer: short enough that the first words come quickly, long enough not to underrun
// on a busy desktop.
constexpr int targetBufferMs = 100;
// Playback starts once this much has come, so the first pieces from the synthesiser are not played
// with gaps between them.
constexpr int prebufferMs = 40;
// Played after each text, so that an early estimate of the play position never cuts its last sound.
constexpr int tailSilenceMs = 30;
// Written to the server in pieces of at most this length, so that a stop is seen between them.
constexpr int writePieceMs = 20;
// How often finish looks at the play position and the stop flag.
constexpr int drainCheckMs = 5;
// A server whose play position stops moving for this long is taken to be stuck, and the stream is
// closed, so the queue goes on. Only time without progress counts.
constexpr int drainStallMs = 3000;
// A playing stream whose latency has not fallen for this long has played all it was given.
constexpr int idleAfterMs = 30;
// The most a sink's own delay is waited for once the stream has played all it was given.
constexpr int maxSinkDelayMs = 1000;

// The longest a call into the sound server may take before the server is taken not to answer (a
// stopped or hung process): the connection is given up and the text goes unheard.
constexpr int connectTimeoutMs = 3000;
constexpr int callTimeoutMs = 2000;

QString pulseError(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(pa_strerror(error)));
}

const QString notAnswering
    = QStringLiteral("the sound server does not answer; alarms are shown but not heard until it answers again");

// One connection's calls into libpulse-simple, run on a thread of their own: the calls block, and
// against a server that has stopped they block for good. The caller waits at most a timeout; a
// line whose call did not come back is given up, and its thread ends (closing the connection) once
// the server answers again. A job only touches the line's own members, never the caller's, so a
// given-up job can finish at any later time.
class PulseLine
{
public:
    pa_simple* stream = nullptr;
    std::vector<qint16> samples; // of the write being made
    int err = 0;
    bool ok = false;
    pa_usec_t latency = 0;

    static std::shared_ptr<PulseLine> open()
    {
        auto line = std::make_shared<PulseLine>();
        std::thread([line] { line->run(); }).detach();
        return line;
    }

    // Runs job on the line's thread. False when it did not come back within timeoutMs: the line is
    // then given up and takes no more calls.
    bool call(std::function<void(PulseLine&)> job, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        if (m_givenUp)
            return false;
        m_job = std::move(job);
        m_done = false;
        m_changed.notify_all();
        if (m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; }))
            return true;
        m_givenUp = true;
        return false;
    }

    // Closes the connection on the line's thread and ends the thread, without waiting.
    void quit(bool discard)
    {
        std::lock_guard lock(m_mutex);
        m_discard = discard;
        m_quit = true;
        m_changed.notify_all();
    }

    // A given-up line whose call has still not come back.
    bool stuck() const
    {
        std::lock_guard lock(m_mutex);
        return m_givenUp && !m_ended;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_quit || m_givenUp || m_job; });
            if (m_job) {
                auto job = std::move(m_job);
                m_job = nullptr;
                lock.unlock();
                job(*this);
                lock.lock();
                m_done = true;
                m_changed.notify_all();
                continue;
            }
            break;
        }
        const bool discard = m_discard || m_givenUp;
        lock.unlock();
        if (stream) {
            if (discard) {
                int ignored = 0;
                pa_simple_flush(stream, &ignored);
            }
            pa_simple_free(stream);
            stream = nullptr;
        }
        lock.lock();
        m_ended = true;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void(PulseLine&)> m_job;
    bool m_done = false;
    bool m_quit = false;
    bool m_discard = false;
    bool m_givenUp = false;
    bool m_ended = false;
};

} // namespace

struct AudioOutPulse::Impl
{
    float volume = 1.0f;
    std::atomic<bool> stopped = false;
    std::atomic<bool> cutNow = false; // the current text was cut; cleared by the next begin

    bool halted() const { return stopped || cutNow; }

    // The worker's alone.
    std::shared_ptr<PulseLine> stream; // the line with the current text's connection
    std::shared_ptr<PulseLine> idle; // the line kept for the next text
    std::shared_ptr<PulseLine> stuck; // the last connection given up, while its call has not come back
    int sampleRate = 0;
    QString error;
    std::vector<qint16> scaled;
    std::atomic<Clock::time_point> firstWrite {};

    // Closes the current text's connection; the line stays for the next text.
    void close(bool discard)
    {
        if (!stream)
            return;
        const bool answered = stream->call(
            [discard](PulseLine& l) {
                if (!l.stream)
                    return;
                if (discard) {
                    int ignored = 0;
                    pa_simple_flush(l.stream, &ignored);
                }
                pa_simple_free(l.stream);
                l.stream = nullptr;
            },
            callTimeoutMs);
        if (!answered) {
            giveUp();
            return;
        }
        idle = std::move(stream);
    }

    ~Impl()
    {
        close(true);
        if (idle)
            idle->quit(false);
        if (stream)
            stream->quit(true);
    }

    // The server did not answer: this connection is given up, and the text goes unheard.
    QString giveUp()
    {
        stuck = stream;
        stream.reset();
        error = notAnswering;
        return error;
    }

    // Hands samples to the server in short pieces; false on stop or failure. The first piece of a
    // text fills the prebuffer at once, so playback starts with one call into the server, not two.
    bool send(PcmChunk samples)
    {
        const std::size_t piece = std::size_t(std::max(1, sampleRate * writePieceMs / 1000));
        const std::size_t firstPiece = std::size_t(std::max(1, sampleRate * prebufferMs / 1000));
        for (std::size_t at = 0, n = 0; at < samples.size(); at += n) {
            if (halted())
                return false;
            n = std::min(firstWrite.load() == Clock::time_point() ? firstPiece : piece, samples.size() - at);
            const PcmChunk part = samples.subspan(at, n);
            stream->samples.assign(part.begin(), part.end());
            const bool answered = stream->call(
                [](PulseLine& l) {
                    l.ok = pa_simple_write(l.stream, l.samples.data(), l.samples.size() * sizeof(qint16), &l.err) >= 0;
                },
                callTimeoutMs);
            if (!answered) {
                giveUp();
                return false;
            }
            if (!stream->ok) {
                error = pulseError("sound output failed", stream->err);
                return false;
            }
            if (firstWrite.load() == Clock::time_point())
                firstWrite = Clock::now();
        }
        return !halted();
    }
};

AudioOutPulse::AudioOutPulse(float volume)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->volume = std::clamp(volume, 0.0f, 1.0f);
}

AudioOutPulse::~AudioOutPulse() = default;

QString AudioOutPulse::begin(int sampleRate)
{
    Impl& d = *m_impl;
    d.close(true); // a text whose finish never came
    d.error.clear();
    d.firstWrite = Clock::time_point();
    d.cutNow = false;
    if (d.stopped)
        return {};
    d.sampleRate = sampleRate;

    pa_sample_spec sampleFormat {};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = uint32_t(sampleRate);
    sampleFormat.channels = 1;
    const auto bytes = [sampleRate](int ms) { return uint32_t(sampleRate) * 2u * uint32_t(ms) / 1000u; };
    pa_buffer_attr attr {};
    attr.maxlength = uint32_t(-1);
    attr.tlength = bytes(targetBufferMs);
    attr.prebuf = bytes(prebufferMs);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);

    // A server given up on for a text before has not answered since: no new connection is tried
    // until it does, so a stopped server costs each later text nothing.
    if (d.stuck && d.stuck->stuck()) {
        d.error = notAnswering;
        return d.error;
    }
    d.stuck.reset();
    d.stream = d.idle ? std::move(d.idle) : PulseLine::open();
    const bool answered = d.stream->call(
        [sampleFormat, attr](PulseLine& l) {
            // A null server means PULSE_SERVER, or the user's default one.
            l.stream = pa_simple_new(nullptr, "Kanetoki", PA_STREAM_PLAYBACK, nullptr, "speech", &sampleFormat, nullptr,
                                     &attr, &l.err);
        },
        connectTimeoutMs);
    if (!answered)
        return d.giveUp();
    if (!d.stream->stream) {
        d.error = pulseError("no sound output device", d.stream->err);
        d.close(false);
        return d.error;
    }
    return {};
}

bool AudioOutPulse::write(PcmChunk samples)
{
    Impl& d = *m_impl;
    if (d.halted() || !d.stream || !d.error.isEmpty())
        return false;
    if (d.volume >= 1.0f)
        return d.send(samples);
    d.scaled.resize(samples.size());
    std::transform(samples.begin(), samples.end(), d.scaled.begin(),
                   [v = d.volume](qint16 s) { return qint16(std::lround(float(s) * v)); });
    return d.send(PcmChunk(d.scaled));
}

QString AudioOutPulse::finish()
{
    Impl& d = *m_impl;
    if (!d.stream)
        return d.halted() ? QString() : d.error;
    if (d.halted() || !d.error.isEmpty()) {
        d.close(true);
        return d.halted() ? QString() : d.error;
    }

    // The tail also fills a text shorter than the prebuffer, which would otherwise never start.
    const std::vector<qint16> silence(std::size_t(d.sampleRate * std::max(tailSilenceMs, prebufferMs) / 1000),
                                      qint16(0));
    if (!d.send(PcmChunk(silence))) {
        d.close(true);
        return d.halted() ? QString() : d.error;
    }

    // Wait for the server to have played it all, looking at the stop flag all the while. The
    // latency falls while the stream plays; once it no longer does, what is left is the sink's own
    // delay before our last samples come out (near 0 on a virtual sink), which is waited out too.
    // A sink may also take a while to start consuming a new stream, so a stream not yet seen
    // playing is waited for, up to drainStallMs without progress.
    pa_usec_t last = pa_usec_t(-1);
    bool consumed = false;
    Clock::time_point progressed = Clock::now();
    for (;;) {
        if (d.halted()) {
            d.close(true);
            return {};
        }
        const bool answered
            = d.stream->call([](PulseLine& l) { l.latency = pa_simple_get_latency(l.stream, &l.err); }, callTimeoutMs);
        if (!answered)
            return d.giveUp();
        const pa_usec_t latency = d.stream->latency;
        if (latency == pa_usec_t(-1)) {
            d.error = pulseError("sound output failed", d.stream->err);
            d.close(true);
            return d.error;
        }
        if (latency < 1000)
            break;
        const Clock::time_point now = Clock::now();
        if (latency < last) {
            consumed = consumed || last != pa_usec_t(-1);
            progressed = now;
        } else if (consumed && now - progressed >= std::chrono::milliseconds(idleAfterMs)) {
            const Clock::time_point heard
                = now + std::chrono::microseconds(std::min<pa_usec_t>(latency, pa_usec_t(maxSinkDelayMs) * 1000));
            while (Clock::now() < heard) {
                if (d.halted()) {
                    d.close(true);
                    return {};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(drainCheckMs));
            }
            break;
        } else if (now - progressed > std::chrono::milliseconds(drainStallMs)) {
            // Stuck, or played before we looked: go on with the next text either way.
            break;
        }
        last = latency;
        std::this_thread::sleep_for(std::chrono::milliseconds(drainCheckMs));
    }
    d.close(false);
    return {};
}

void AudioOutPulse::stop()
{
    m_impl->stopped = true;
}

void AudioOutPulse::cut()
{
    m_impl->cutNow = true;
}

std::chrono::steady_clock::time_point AudioOutPulse::firstWrite() const
{
    return m_impl->firstWrite.load();
}

} // namespace kanetoki::speech
