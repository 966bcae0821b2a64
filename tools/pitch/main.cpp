// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kanetoki-pitch [TEXT...]: what the natural voice does with the pitch of each text (the arguments,
// or else each line of standard input), for a listener who has no loudspeaker. The text's labels, as
// the alarm programs make them, are synthesised with the natural voice, and for every mora the
// voice's own F0 (the mean over the middle half of its vowel) is printed under the accent phrase it
// belongs to, with the labels' pattern: L or H as Tokyo speech has it (the first mora low unless the
// nucleus is on it, high up to the nucleus, low after it). The last lines count the phrase-initial
// rises and the falls after a nucleus the voice made, against those the labels ask for.
// KANETOKI_PROSODY_MODEL=none gives the rules' phrasing alone, for comparison.
#include "HtsVoice.h"
#include "Labels.h"
#include "Normaliser.h"
#include "Reader.h"

#include <HTS_engine.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace kanetoki::speech;

namespace {

struct Mora
{
    QString sound; // the phonemes of the mora
    double hz = 0; // 0 where the voice is voiceless (a devoiced vowel, a geminate)
};

struct Phrase
{
    std::vector<Mora> morae;
    int nucleus = 0; // 1-based; the mora count for a flat phrase
    bool breathStarts = false;
};

struct Tally
{
    int rises = 0, risesHeard = 0, falls = 0, fallsHeard = 0;
};

// A change the ear takes for a step up or down: about a semitone.
constexpr double step = 1.05;

// The voice's F0 for each label: the mean over the middle half of its frames that are voiced.
std::vector<double> pitchOf(HTS_Engine& engine, const QStringList& labels, bool* ok)
{
    std::vector<QByteArray> bytes;
    std::vector<char*> lines;
    for (const QString& l : labels)
        bytes.push_back(l.toUtf8());
    for (QByteArray& b : bytes)
        lines.push_back(b.data());
    std::vector<double> hz(lines.size(), 0.0);
    *ok = HTS_Engine_synthesize_from_strings(&engine, lines.data(), lines.size());
    if (!*ok)
        return hz;
    const std::size_t states = HTS_Engine_get_nstate(&engine);
    std::size_t frame = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t length = 0;
        for (std::size_t s = 0; s < states; ++s)
            length += HTS_Engine_get_state_duration(&engine, k * states + s);
        double sum = 0;
        int voiced = 0;
        for (std::size_t t = frame + length / 4; t < frame + length - length / 4; ++t) {
            const double lf0 = HTS_Engine_get_generated_parameter(&engine, 1, t, 0);
            if (lf0 > -1e9 && lf0 != 0) { // libhtsengine marks voiceless frames with a huge negative log F0
                sum += std::exp(lf0);
                ++voiced;
            }
        }
        hz[k] = voiced ? sum / voiced : 0.0;
        frame += length;
    }
    HTS_Engine_refresh(&engine);
    return hz;
}

// The accent phrases of a text's labels, each mora with the voice's F0 on it.
std::vector<Phrase> phrasesOf(const QStringList& labels, const std::vector<double>& hz)
{
    static const QRegularExpression parts(QStringLiteral("-([^+]+)\\+.*/A:(-?\\w+)\\+(\\w+)\\+.*/F:(\\w+)_(\\w+)#"));
    static const QString moraEnds = QStringLiteral("a i u e o A I U E O N cl");
    const QStringList ends = moraEnds.split(u' ');
    std::vector<Phrase> phrases;
    QString pending;
    bool pause = true;
    for (qsizetype k = 0; k < labels.size(); ++k) {
        const QRegularExpressionMatch m = parts.match(labels[k]);
        const QString phoneme = m.captured(1);
        if (!m.hasMatch() || phoneme == QStringLiteral("sil") || phoneme == QStringLiteral("pau")) {
            pause = true;
            continue;
        }
        const int inPhrase = m.captured(3).toInt(); // the mora's place in its phrase, from 1
        pending += phoneme;
        if (!ends.contains(phoneme))
            continue;
        if (inPhrase == 1) {
            Phrase p;
            p.nucleus = m.captured(5).toInt();
            p.breathStarts = pause;
            phrases.push_back(p);
        }
        if (!phrases.empty())
            phrases.back().morae.push_back({pending, hz[std::size_t(k)]});
        pending.clear();
        pause = false;
    }
    return phrases;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened)) {
        std::fprintf(stderr, "kanetoki-pitch: %s\n", error->toLocal8Bit().constData());
        return 1;
    }
    const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);
    HTS_Engine engine;
    HTS_Engine_initialize(&engine);
    QByteArray path = HtsVoice::defaultPath().toLocal8Bit();
    char* voices[] = {path.data()};
    if (!HTS_Engine_load(&engine, voices, 1)) {
        std::fprintf(stderr, "kanetoki-pitch: the voice %s cannot be loaded\n", path.constData());
        return 1;
    }
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    Tally tally;
    auto one = [&](const QString& text) {
        const QStringList labels = makeLabels(reader.analyse(normalise(text)));
        bool ok = false;
        const std::vector<double> hz = pitchOf(engine, labels, &ok);
        if (!ok) {
            out << text << "\n  the voice could not synthesise this text\n";
            return;
        }
        out << text << '\n';
        for (const Phrase& p : phrasesOf(labels, hz)) {
            const int n = int(p.morae.size());
            out << (p.breathStarts ? "  # " : "  | ") << n << '_' << p.nucleus << ' ';
            for (int i = 0; i < n; ++i) {
                const bool high = p.nucleus == 1 ? i == 0 : (i > 0 && i < p.nucleus);
                out << ' ' << p.morae[std::size_t(i)].sound << (high ? 'H' : 'L') << ':'
                    << qRound(p.morae[std::size_t(i)].hz);
            }
            // The rise from the first mora to the second, and the fall after the nucleus.
            auto heard = [&](int from, int to, bool up) {
                const double a = p.morae[std::size_t(from)].hz, b = p.morae[std::size_t(to)].hz;
                if (a <= 0 || b <= 0)
                    return -1; // voiceless: nothing to hear
                return int(up ? b > a * step : b * step < a);
            };
            QStringList said;
            if (p.nucleus != 1 && n >= 2) {
                const int h = heard(0, 1, true);
                if (h >= 0) {
                    ++tally.rises;
                    tally.risesHeard += h;
                    said << (h ? QStringLiteral("rise heard") : QStringLiteral("rise not heard"));
                }
            }
            if (p.nucleus < n) {
                const int h = heard(p.nucleus - 1, p.nucleus, false);
                if (h >= 0) {
                    ++tally.falls;
                    tally.fallsHeard += h;
                    said << (h ? QStringLiteral("fall heard") : QStringLiteral("fall not heard"));
                }
            }
            out << "   (" << said.join(QStringLiteral(", ")) << ")\n";
        }
    };
    const QStringList texts = app.arguments().mid(1);
    if (!texts.isEmpty()) {
        for (const QString& t : texts)
            one(t);
    } else {
        QTextStream in(stdin);
        in.setEncoding(QStringConverter::Utf8);
        QString line;
        while (in.readLineInto(&line))
            one(line);
    }
    out << "phrase-initial rises heard: " << tally.risesHeard << " of " << tally.rises
        << "; falls after the nucleus heard: " << tally.fallsHeard << " of " << tally.falls << '\n';
    HTS_Engine_clear(&engine);
    return 0;
}
