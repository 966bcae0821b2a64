#include "AudioOutPulse.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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

QString pulseError(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(pa_strerror(error)));
}

} // namespace

struct AudioOutPulse::Impl
{
    float volume = 1.0f;
    std::atomic<bool> stopped = false;
    std::atomic<bool> cutNow = false; // the current text was cut; cleared by the next begin

    bool halted() const { return stopped || cutNow; }

    // The worker's alone.
    pa_simple* stream = nullptr;
    int sampleRate = 0;
    QString error;
    std::vector<qint16> scaled;
    std::atomic<Clock::time_point> firstWrite {};

    void close(bool discard)
    {
        if (!stream)
            return;
        if (discard) {
            int ignored = 0;
            pa_simple_flush(stream, &ignored);
        }
        pa_simple_free(stream);
        stream = nullptr;
    }

    // Hands samples to the server in short pieces; false on stop or failure.
    bool send(PcmChunk samples)
    {
        const std::size_t piece = std::size_t(std::max(1, sampleRate * writePieceMs / 1000));
        for (std::size_t at = 0; at < samples.size(); at += piece) {
            if (halted())
                return false;
            const PcmChunk part = samples.subspan(at, std::min(piece, samples.size() - at));
            int err = 0;
            if (pa_simple_write(stream, part.data(), part.size_bytes(), &err) < 0) {
                error = pulseError("sound output failed", err);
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

AudioOutPulse::~AudioOutPulse()
{
    m_impl->close(true);
}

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

    int err = 0;
    // A null server means PULSE_SERVER, or the user's default one.
    d.stream = pa_simple_new(nullptr, "Kanetoki", PA_STREAM_PLAYBACK, nullptr, "speech", &sampleFormat, nullptr, &attr,
                             &err);
    if (!d.stream) {
        d.error = pulseError("no sound output device", err);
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
        int err = 0;
        const pa_usec_t latency = pa_simple_get_latency(d.stream, &err);
        if (latency == pa_usec_t(-1)) {
            d.error = pulseError("sound output failed", err);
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
