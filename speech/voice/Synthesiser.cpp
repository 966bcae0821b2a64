// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synthesiser.h"

#include "TextClasses.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kanetoki::speech {

namespace {

// Tuned for an alarm heard across a room: a little slower than espeak's 175 wpm default.
constexpr int speechRate = 150;
// Pitch and range are on espeak-ng's scale of 0 to 100 with 50 as normal, so only the intonation
// is widened a little.
constexpr int speechPitch = 50;
constexpr int speechRange = 60;

// espeak-ng is one global engine per process: initialised once, kept until exit, used by one
// synthesis at a time.
struct Engine
{
    std::mutex mutex;
    // Set before the first attempt, so a failed start is remembered and not repeated: later calls
    // of open() return the same error.
    bool tried = false;
    // Empty after a successful start; open() decides by this alone.
    QString error;
    QString dataPath;
    int sampleRate = 0;
};

Engine& engine()
{
    static Engine e;
    return e;
}

// Handed to espeak-ng as user data. It lives on the stack of synthesise(), which is long enough
// because in synchronous mode the callbacks come before espeak_ng_Synthesize returns.
struct SynthCall
{
    const PcmSink* sink = nullptr;
    bool stopped = false;
};

// Returns 0 to let espeak-ng go on and 1 to make it stop.
int synthCallback(short* wav, int numSamples, espeak_EVENT* events)
{
    auto* call = events ? static_cast<SynthCall*>(events->user_data) : nullptr;
    if (!call)
        return 0;
    // Once the sink has declined a piece it is not called again, even if espeak-ng makes another
    // call.
    if (call->stopped)
        return 1;
    // espeak-ng also calls without samples, as at the end of a synthesis; the sink is spared those
    // empty pieces.
    if (wav && numSamples > 0) {
        if (!(*call->sink)(PcmChunk(reinterpret_cast<const qint16*>(wav), std::size_t(numSamples)))) {
            call->stopped = true;
            return 1; // tells espeak-ng to abandon the rest of the text
        }
    }
    return 0;
}

QString statusMessage(espeak_ng_STATUS status)
{
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

// The phoneme table alone would not do: the Japanese dictionary must be there too, or the search
// goes on to the next directory.
bool isDataDir(const QString& dir)
{
    return QFileInfo(dir + QStringLiteral("/phontab")).isFile() && QFileInfo(dir + QStringLiteral("/ja_dict")).isFile();
}

// Called with the engine's mutex held.
void initialise(Engine& e)
{
    e.tried = true;
    e.dataPath = Synthesiser::findDataPath(Synthesiser::dataPathCandidates(), &e.error);
    if (e.dataPath.isEmpty())
        return;

    const QByteArray path = QFile::encodeName(e.dataPath);
    // The path must be set before espeak_ng_Initialize, which loads its data from there.
    espeak_ng_InitializePath(path.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    // Released on success and failure alike, hence before the status is looked at.
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        e.error = QStringLiteral("espeak-ng cannot start with %1: %2 (reinstall the Debian package espeak-ng-data)")
                      .arg(e.dataPath, statusMessage(status));
        return;
    }
    // Synchronous mode makes espeak-ng call back from inside the synthesis call. The buffer length
    // sets the size of the pieces: 40 ms at 22050 Hz is 882 samples.
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, Synthesiser::chunkMs, nullptr);
    if (status != ENS_OK) {
        e.error = QStringLiteral("espeak-ng cannot start its output: %1").arg(statusMessage(status));
        return;
    }
    status = espeak_ng_SetVoiceByName("ja");
    if (status != ENS_OK) {
        e.error = QStringLiteral("espeak-ng has no Japanese voice \"ja\" in %1: %2 (install the Debian package "
                                 "espeak-ng-data)")
                      .arg(e.dataPath, statusMessage(status));
        return;
    }
    // The last argument, 0, makes each value absolute and not relative to the current one.
    espeak_ng_SetParameter(espeakRATE, speechRate, 0);
    espeak_ng_SetParameter(espeakPITCH, speechPitch, 0);
    espeak_ng_SetParameter(espeakRANGE, speechRange, 0);
    espeak_SetSynthCallback(synthCallback);
    // Stays 0 after the early returns above, but those leave an error, so open() hands out no
    // instance that could report it.
    e.sampleRate = espeak_ng_GetSampleRate();
}

// A small vowel kana with nothing to attach to is read as its full-size kana.
QChar fullSizeOf(QChar c)
{
    // Each small vowel stands one code point before its full-size form: ァ U+30A1 becomes ア U+30A2.
    // Other small kana, such as ッ and ャ, pass unchanged.
    switch (c.unicode()) {
    case 0x30A1: // ァ
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x3041: // ぁ
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
        return QChar(c.unicode() + 1);
    default:
        return c;
    }
}

} // namespace

struct Synthesiser::Impl
{
    // The engine is shared by all instances, the rate belongs to one: synthesise() therefore sends
    // it again for each text.
    Engine& e;
    int rate = speechRate;
};

Synthesiser::Synthesiser(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{ }

Synthesiser::~Synthesiser() = default;

QStringList Synthesiser::dataPathCandidates()
{
    QStringList dirs;
    // The variable may name the data directory or its parent, so both readings are tried.
    const QString fromEnv = qEnvironmentVariable("ESPEAK_DATA_PATH");
    if (!fromEnv.isEmpty()) {
        dirs << fromEnv + QStringLiteral("/espeak-ng-data") << fromEnv;
    }
#ifdef KANETOKI_LIBRARY_ARCHITECTURE
    dirs << QStringLiteral("/usr/lib/" KANETOKI_LIBRARY_ARCHITECTURE "/espeak-ng-data");
#endif
    dirs << QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data") << QStringLiteral("/usr/lib/espeak-ng-data")
         << QStringLiteral("/usr/share/espeak-ng-data") << QStringLiteral("/usr/local/share/espeak-ng-data");
    // The architecture's own directory can equal the x86_64 one; without this the error message
    // would list it twice.
    dirs.removeDuplicates();
    return dirs;
}

QString Synthesiser::findDataPath(const QStringList& candidates, QString* error)
{
    for (const QString& dir : candidates) {
        if (isDataDir(dir))
            return dir;
    }
    if (error) {
        *error = QStringLiteral("espeak-ng voice data for Japanese not found (looked in %1): install the Debian "
                                "package espeak-ng-data")
                     .arg(candidates.join(QStringLiteral(", ")));
    }
    return {};
}

std::variant<std::unique_ptr<Synthesiser>, QString> Synthesiser::open()
{
    Engine& e = engine();
    // Held through the first start, so a second thread opening at the same time waits and then
    // finds the result.
    std::lock_guard lock(e.mutex);
    if (!e.tried)
        initialise(e);
    if (!e.error.isEmpty())
        return e.error;
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<Synthesiser>(new Synthesiser(std::make_unique<Impl>(Impl {e})));
}

int Synthesiser::sampleRate() const
{
    return m_impl->e.sampleRate;
}

void Synthesiser::setSpeed(double speed)
{
    // Takes effect at the next synthesise(). 2.0 gives 150 × 2 = 300 wpm; 4.0 would give 600 and
    // is held at espeak-ng's maximum of 450.
    m_impl->rate = std::clamp(int(std::lround(speechRate * speed)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

QString Synthesiser::dataPath() const
{
    return m_impl->e.dataPath;
}

// One pass that mends each character by looking at the last one kept. "ァヵ" becomes "アカ": ァ has
// nothing before it and grows to ア, ヵ is always replaced.
QString Synthesiser::prepare(const QString& reading)
{
    QString out;
    out.reserve(reading.size());
    bool speakable = false;
    QChar previous;
    for (QChar c : reading) {
        switch (c.unicode()) {
        case 0x30F5: // ヵ
            c = QChar(0x30AB);
            break;
        case 0x30F6: // ヶ
            c = QChar(0x30B1);
            break;
        case 0x30EE: // ヮ
            c = QChar(0x30EF);
            break;
        case 0x30FB: // ・
            c = QChar(0x3001);
            break;
        case 0x30FD: // ヽ ヾ: iteration marks the reader should not leave; nothing to say for them
        case 0x30FE:
            // Continues the loop, not the switch: the mark is dropped and previous stays as it
            // was.
            continue;
        default:
            break;
        }
        // previous is the last character appended, after mending, and null at the start. Dropped
        // characters do not count: in "ーァ" the ー goes and ァ still has nothing before it, so it
        // becomes ア.
        const bool afterKana = !previous.isNull() && text::isSpokenKana(previous);
        if (!afterKana) {
            if (c == QChar(0x30FC))
                continue; // a long-vowel mark with no vowel before it
            c = fullSizeOf(c);
        }
        // Pauses and spaces are kept in the output but do not make a text worth speaking.
        if (!text::isPauseOrSpace(c))
            speakable = true;
        out.append(c);
        previous = c;
    }
    return speakable ? out : QString();
}

QString Synthesiser::synthesise(const QString& reading, const PcmSink& sink)
{
    const QString text = prepare(reading);
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();

    // Held for the whole synthesis, the sink's calls included: a sink must not call open() or
    // synthesise() on any instance, or it would wait for itself.
    std::lock_guard lock(m_impl->e.mutex);
    // The rate is global in espeak-ng and another instance may have changed it, so it is set under
    // the same lock as the synthesis.
    espeak_ng_SetParameter(espeakRATE, m_impl->rate, 0);
    SynthCall call {&sink, false};
    // The size passed counts the terminating zero, which QByteArray keeps after its data.
    const espeak_ng_STATUS status
        = espeak_ng_Synthesize(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                               espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, &call);
    // A stop asked for by the sink is a normal end, whatever status espeak-ng gives for it.
    if (status != ENS_OK && !call.stopped && status != ENS_SPEECH_STOPPED)
        return QStringLiteral("espeak-ng failed: %1").arg(statusMessage(status));
    return {};
}

std::variant<std::vector<qint16>, QString> Synthesiser::synthesiseAll(const QString& reading)
{
    return collectPcm([&](const PcmSink& sink) { return synthesise(reading, sink); });
}

} // namespace kanetoki::speech
