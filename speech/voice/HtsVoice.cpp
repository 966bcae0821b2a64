// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HtsVoice.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <HTS_engine.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include <locale.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kanetoki::speech {

namespace {

// Pieces are joined with a cross-fade over one frame of the voice (5 ms at 48 kHz).
constexpr int crossFadeFrames = 1;
// A short fade-in where the opening silence is cut off.
constexpr int fadeInMs = 2;

// Labels synthesised beyond a cut between phrases, so both sides of the join are made with the same
// neighbours. A pause needs none: both pieces hold all of it and meet in its silent middle. With two
// (a mora) the loudness over a sentence cut after its first phrase strayed from the whole one's;
// with six (about three morae) it keeps closer to it than two did with no such cut.
constexpr int contextLabels = 6;

// "あ", to try a voice on before it is trusted.
const char* const probeLabels[] = {
    "xx^xx-sil+a=sil/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx/"
    "G:1_1%0_xx_xx/H:xx_xx/I:xx-xx@xx+xx&xx-xx|xx+xx/J:1_1/K:1+1-1",
    "xx^sil-a+sil=xx/A:0+1+1/B:xx-xx_xx/C:09_xx+xx/D:xx+xx_xx/E:xx_xx!xx_xx-xx/F:1_1#0_xx@1_1|1_1/"
    "G:xx_xx%xx_xx_xx/H:xx_xx/I:1-1@1+1&1-1|1+1/J:xx_xx/K:1+1-1",
    "sil^a-sil+xx=xx/A:xx+xx+xx/B:xx-xx_xx/C:xx_xx+xx/D:xx+xx_xx/E:1_1!0_xx-xx/F:xx_xx#xx_xx@xx_xx|xx_xx/"
    "G:xx_xx%xx_xx_xx/H:1_1/I:xx-xx@xx+xx&xx-xx|xx+xx/J:xx_xx/K:1+1-1",
};

// The middle phoneme of a label "p1^p2-p3+p4=p5/A:…".
QStringView phonemeOf(QStringView label)
{
    const qsizetype caret = label.indexOf(u'^');
    const qsizetype minus = label.indexOf(u'-', caret + 1);
    const qsizetype plus = label.indexOf(u'+', minus + 1);
    if (caret < 0 || minus < 0 || plus < 0)
        return {};
    return label.sliced(minus + 1, plus - minus - 1);
}

bool isSilence(QStringView label)
{
    return phonemeOf(label) == u"sil";
}

bool isPause(QStringView label)
{
    return phonemeOf(label) == u"pau";
}

// The text of field "/X:" up to the next "/", or empty.
QStringView fieldOf(QStringView label, QStringView name)
{
    const qsizetype at = label.indexOf(name);
    if (at < 0)
        return {};
    const QStringView rest = label.sliced(at + name.size());
    const qsizetype end = rest.indexOf(u'/');
    return end < 0 ? rest : rest.first(end);
}

// The part of text between the first `from` and the next `to` (or the end).
QStringView between(QStringView text, QChar from, QChar to)
{
    const qsizetype a = text.indexOf(from);
    if (a < 0)
        return {};
    const QStringView rest = text.sliced(a + 1);
    const qsizetype b = rest.indexOf(to);
    return b < 0 ? rest : rest.first(b);
}

// The accent phrase a label belongs to, by its breath group's place in the utterance ("/I:…@i3+")
// and the phrase's place in its breath group ("/F:…@f5_"); null for pauses and silence.
struct Phrase
{
    QString id;
    int morae = 0; // "/F:f1_"
};

Phrase phraseOf(QStringView label)
{
    const QStringView f = fieldOf(label, u"/F:");
    const QStringView inGroup = between(f, u'@', u'_');
    const QStringView group = between(fieldOf(label, u"/I:"), u'@', u'+');
    if (inGroup.isEmpty() || inGroup == u"xx" || group.isEmpty() || group == u"xx")
        return {};
    bool ok = false;
    const int morae = f.first(std::max<qsizetype>(0, f.indexOf(u'_'))).toInt(&ok);
    return {group.toString() + u'.' + inGroup.toString(), ok ? morae : 0};
}

qint16 toSample(double v)
{
    return qint16(std::clamp(std::lround(v), -32768L, 32767L));
}

// Loading a damaged voice file can make libhtsengine ask for all the memory there is, or crash: the
// file is tried first in a child process with bounded memory and time, and loaded here only when the
// child could load it and synthesise with it.
bool loadsSafely(const QByteArray& path)
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return true; // cannot check; load it as it is
    if (child == 0) {
        // The child holds none of the parent's descriptors (its display connection, its
        // single-instance lock and socket): a parent killed meanwhile must let go of them at once,
        // and the child goes with it.
        ::close_range(STDERR_FILENO + 1, ~0U, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
#ifndef __SANITIZE_ADDRESS__
        // (AddressSanitizer reserves terabytes of address space for itself: there the time limit
        // alone bounds the child.)
        rlimit memory {std::size_t(512) << 20, std::size_t(512) << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::alarm(10);
        // Its complaints would repeat what the parent reports in one line.
        ::close(STDERR_FILENO);
        ::close(STDOUT_FILENO);
        HTS_Engine engine;
        HTS_Engine_initialize(&engine);
        char* voices[] = {const_cast<char*>(path.constData())};
        if (!HTS_Engine_load(&engine, voices, 1))
            ::_exit(1);
        char* lines[std::size(probeLabels)];
        for (std::size_t i = 0; i < std::size(probeLabels); ++i)
            lines[i] = const_cast<char*>(probeLabels[i]);
        if (!HTS_Engine_synthesize_from_strings(&engine, lines, std::size(lines)))
            ::_exit(1);
        ::_exit(HTS_Engine_get_nsamples(&engine) > 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// libhtsengine reads the voice's numbers with the C library, in the C locale's notation.
class CLocale
{
public:
    CLocale()
        : m_c(::newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
        , m_previous(m_c ? ::uselocale(m_c) : locale_t(nullptr))
    { }
    ~CLocale()
    {
        if (m_c) {
            ::uselocale(m_previous);
            ::freelocale(m_c);
        }
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

// The samples of labels [from, to) of an utterance; offsets[k] is where label from+k starts.
struct Piece
{
    bool ok = false;
    std::vector<qint16> samples;
    std::vector<std::size_t> offsets;
};

Piece render(HTS_Engine& engine, const std::vector<QByteArray>& labels, int from, int to)
{
    Piece piece;
    std::vector<char*> lines;
    lines.reserve(std::size_t(to - from));
    for (int i = from; i < to; ++i)
        lines.push_back(const_cast<char*>(labels[std::size_t(i)].constData()));
    piece.ok = HTS_Engine_synthesize_from_strings(&engine, lines.data(), lines.size());
    if (piece.ok) {
        const std::size_t n = HTS_Engine_get_nsamples(&engine);
        piece.samples.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            piece.samples[i] = toSample(HTS_Engine_get_generated_speech(&engine, i));
        const std::size_t states = HTS_Engine_get_nstate(&engine);
        const std::size_t period = HTS_Engine_get_fperiod(&engine);
        piece.offsets.assign(std::size_t(to - from) + 1, 0);
        std::size_t at = 0;
        for (int k = 0; k < to - from; ++k) {
            piece.offsets[std::size_t(k)] = std::min(at, n);
            for (std::size_t s = 0; s < states; ++s)
                at += HTS_Engine_get_state_duration(&engine, std::size_t(k) * states + s) * period;
        }
        piece.offsets.back() = n;
    }
    HTS_Engine_refresh(&engine);
    return piece;
}

// libhtsengine makes a piece in buffers of doubles of some hundreds of kB at 48 kHz, freed once
// the piece is made. glibc maps a block that large for itself, but once one is freed it raises its
// mapping threshold to that size (and its trimming threshold to twice that), so the later buffers
// come from the heap of the render threads' arena, whose top malloc_trim() never hands back: the
// process kept up to a MB more after the day's longest texts. Fixing the threshold at glibc's own
// starting value keeps such buffers mapped for themselves and unmapped the moment they are freed
// (a few hundred page faults a piece).
void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
#endif
}

// A voice loaded into an engine of its own.
struct LoadedEngine
{
    HTS_Engine engine {};
    bool loaded = false;

    LoadedEngine() = default;
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;
    ~LoadedEngine()
    {
        if (loaded)
            HTS_Engine_clear(&engine);
    }

    bool load(const QByteArray& path)
    {
        HTS_Engine_initialize(&engine);
        char* voices[] = {const_cast<char*>(path.constData())};
        loaded = HTS_Engine_load(&engine, voices, 1);
        if (!loaded)
            HTS_Engine_clear(&engine);
        return loaded;
    }
};

// A thread kept for the voice's life that makes one engine's pieces, one after another. A thread
// started for each piece was given whichever malloc arena was free at that moment, so the arena that
// kept what a piece left behind changed from piece to piece and from run to run; these keep theirs
// for good, and no thread is started per piece.
class RenderThread
{
public:
    RenderThread()
        : m_thread([this] { run(); })
    { }
    ~RenderThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    std::future<Piece> submit(std::function<Piece()> job)
    {
        std::packaged_task<Piece()> task(std::move(job));
        std::future<Piece> made = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_one();
        return made;
    }

private:
    void run()
    {
        for (;;) {
            std::packaged_task<Piece()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                task = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<Piece()>> m_jobs;
    bool m_quit = false;
    std::thread m_thread; // last: started once the rest is made
};

} // namespace

// The voice is loaded twice (2 MB each): the pieces of an utterance are synthesised two at a time,
// on two cores, which doubles the speed where the first piece alone sets the latency.
struct HtsVoice::Impl
{
    LoadedEngine engines[2];
    int count = 1; // the engines loaded
    // One for each engine loaded; after the engines, so they are joined before the engines go.
    std::unique_ptr<RenderThread> threads[2];

    HTS_Engine& engine() { return engines[0].engine; }
    int framePeriod() { return int(HTS_Engine_get_fperiod(&engine())); }
};

HtsVoice::HtsVoice(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{ }

HtsVoice::~HtsVoice() = default;

QString HtsVoice::defaultPath()
{
    return QStringLiteral("/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");
}

std::variant<std::unique_ptr<HtsVoice>, QString> HtsVoice::open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("the voice file %1 is missing").arg(path);
    if (!info.isReadable())
        return QStringLiteral("the voice file %1 cannot be read").arg(path);
    const QByteArray encoded = QFile::encodeName(path);
    CLocale cLocale;
    if (!loadsSafely(encoded))
        return QStringLiteral("the voice file %1 is damaged").arg(path);

    keepLargeBlocksMapped();
    auto impl = std::make_unique<Impl>();
    if (!impl->engines[0].load(encoded))
        return QStringLiteral("the voice file %1 is damaged").arg(path);
    impl->count = impl->engines[1].load(encoded) ? 2 : 1;
    try {
        for (int e = 0; e < impl->count; ++e)
            impl->threads[e] = std::make_unique<RenderThread>();
    } catch (const std::system_error& e) {
        return QStringLiteral("no thread could be started for the voice (%1)").arg(QString::fromLocal8Bit(e.what()));
    }
    return std::unique_ptr<HtsVoice>(new HtsVoice(std::move(impl)));
}

int HtsVoice::sampleRate() const
{
    return int(HTS_Engine_get_sampling_frequency(&m_impl->engine()));
}

void HtsVoice::setSpeed(double speed)
{
    for (int e = 0; e < m_impl->count; ++e)
        HTS_Engine_set_speed(&m_impl->engines[e].engine, speed);
}

std::vector<int> HtsVoice::cutPoints(const QStringList& labels)
{
    std::vector<int> cuts;
    const int n = int(labels.size());
    QString phrase;
    int stretch = 0; // morae since the last cut
    for (int i = 1; i + 1 < n; ++i) {
        const QString& label = labels[i];
        if (isPause(label)) {
            // A pause is cut in its middle: both pieces end and begin in silence.
            cuts.push_back(i);
            stretch = 0;
            phrase.clear();
            continue;
        }
        const Phrase p = phraseOf(label);
        if (p.id.isEmpty() || p.id == phrase)
            continue;
        if (stretch >= (cuts.empty() ? firstPieceMorae : longStretchMorae) && !phrase.isEmpty()) {
            cuts.push_back(i);
            stretch = 0;
        }
        phrase = p.id;
        stretch += p.morae;
    }
    return cuts;
}

QString HtsVoice::synthesise(const QStringList& labels, const PcmSink& sink)
{
    if (labels.isEmpty())
        return {};
    std::vector<QByteArray> lines;
    lines.reserve(std::size_t(labels.size()));
    for (const QString& l : labels)
        lines.push_back(l.toUtf8());
    const int n = int(lines.size());
    const std::vector<int> cuts = cutPoints(labels);
    const std::size_t fade = std::size_t(crossFadeFrames * m_impl->framePeriod());

    // Which labels each piece is made from: its own, and the context beyond its cuts.
    struct Plan
    {
        int begin, end, from, to;
    };
    std::vector<Plan> plan;
    for (std::size_t c = 0, begin = 0; c <= cuts.size(); ++c) {
        const int b = int(begin);
        const int end = c < cuts.size() ? cuts[c] : n;
        const int from = c == 0 ? 0 : std::max(0, b - (isPause(labels[b]) ? 0 : contextLabels));
        const int to = c == cuts.size() ? n : std::min(n, end + 1 + (isPause(labels[end]) ? 0 : contextLabels));
        plan.push_back({b, end, from, to});
        begin = std::size_t(end);
    }
    // Up to one piece in the making per engine, taken in order.
    std::deque<std::future<Piece>> making;
    // A piece still in the making when this returns early reads the labels: waited for first.
    struct WaitForPieces
    {
        std::deque<std::future<Piece>>& making;
        ~WaitForPieces()
        {
            for (std::future<Piece>& piece : making)
                piece.wait();
        }
    } waitForPieces {making};
    std::size_t next = 0;
    const auto makeMore = [&] {
        while (next < plan.size() && int(making.size()) < m_impl->count) {
            const std::size_t e = next % std::size_t(m_impl->count);
            HTS_Engine* engine = &m_impl->engines[e].engine;
            const Plan p = plan[next++];
            making.push_back(
                m_impl->threads[e]->submit([engine, &lines, p] { return render(*engine, lines, p.from, p.to); }));
        }
    };

    std::vector<qint16> held; // the end of the last piece, to be faded into the next
    for (std::size_t c = 0; c < plan.size(); ++c) {
        makeMore();
        Piece piece = making.front().get();
        making.pop_front();
        makeMore();
        if (!piece.ok)
            return QStringLiteral("the voice could not synthesise this text");
        const int begin = plan[c].begin;
        const int end = plan[c].end;
        const int from = plan[c].from;
        std::vector<qint16>& samples = piece.samples;
        const std::vector<std::size_t>& offsets = piece.offsets;
        const auto at = [&](int label, bool middleOfPause) {
            const std::size_t start = offsets[std::size_t(label - from)];
            if (!middleOfPause)
                return start;
            return (start + offsets[std::size_t(label - from + 1)]) / 2;
        };
        // This piece's own part: from the last join to the next, a pause's middle or a phrase's start.
        const std::size_t rate = std::size_t(sampleRate());
        std::size_t first = c > 0 ? at(begin, isPause(labels[begin])) : 0;
        const bool cutOpening = c == 0 && n > 1 && isSilence(labels[0]);
        if (cutOpening) {
            first = offsets[1] - std::min(offsets[1], rate * leadingSilenceMs / 1000);
            // The first phoneme rises out of the silence: its quiet start goes too, within the phoneme.
            const std::size_t phonemeEnd = std::min(n > 2 ? offsets[2] : samples.size(), samples.size());
            std::size_t onset = offsets[1];
            while (onset < phonemeEnd && std::abs(int(samples[onset])) <= onsetLevel)
                ++onset;
            if (onset < phonemeEnd)
                first = std::max(first, onset - std::min(onset, rate * onsetMarginMs / 1000));
        }
        std::size_t last = c < cuts.size() ? at(end, isPause(labels[end])) : samples.size();
        if (c == cuts.size() && n > 1 && isSilence(labels[n - 1]))
            last = std::min(last, offsets[std::size_t(n - 1 - from)] + rate * trailingSilenceMs / 1000);
        last = std::min(last + (c < cuts.size() ? fade : 0), samples.size());
        first = std::min(first, last);
        std::span<qint16> own(samples.data() + first, last - first);
        if (cutOpening) {
            const std::size_t ramp = std::min(own.size(), rate * fadeInMs / 1000);
            for (std::size_t k = 0; k < ramp; ++k)
                own[k] = qint16(int(own[k]) * int(k) / int(ramp));
        }

        const std::size_t mix = std::min(held.size(), own.size());
        for (std::size_t k = 0; k < mix; ++k) {
            const double w = double(k + 1) / double(mix + 1);
            own[k] = toSample(held[k] * (1.0 - w) + own[k] * w);
        }
        const std::size_t keep = c < cuts.size() ? std::min(fade, own.size()) : 0;
        const std::span<const qint16> out = own.first(own.size() - keep);
        if (!out.empty() && !sink(PcmChunk(out.data(), out.size())))
            return {};
        held.assign(own.end() - std::ptrdiff_t(keep), own.end());
    }
    return {};
}

std::variant<std::vector<qint16>, QString> HtsVoice::synthesiseAll(const QStringList& labels)
{
    return collectPcm([&](const PcmSink& sink) { return synthesise(labels, sink); });
}

} // namespace kanetoki::speech
