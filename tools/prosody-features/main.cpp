// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kanetoki-prosody-features CORPUS.tsv: for each sentence of a corpus whose accent phrases were marked
// by hand (id, text, reading, phrases; see scripts/train-prosody), the features the label maker's
// learnt model sees, with what the speaker did, one line each on standard output:
//   S  id  morae-agree(1/0)
//   J  id  split(1/0)  feature  feature ...          a junction of two words inside a breath group
//   A  id  phrase  right(1/0)  nucleus  feature ...  a candidate nucleus of a phrase the speaker said alike
//   R  id  word  entry  reading  feature ...         a dictionary entry of a word written alike as
//                                                    others, and the sentence's reading with it
// The phrasing follows the speaker's while the features are taken, as it will follow the model's
// own decisions when it speaks.
#include "Labels.h"
#include "Normaliser.h"
#include "ProsodyModel.h"
#include "Reader.h"
#include "ReadingChooser.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

using namespace kanetoki::speech;

namespace {

struct Spoken
{
    QSet<int> starts; // mora positions where a phrase starts, the first excepted
    QHash<int, std::pair<int, int>> phrases; // start -> (morae, nucleus with 0 for flat)
    int moras = 0;
};

Spoken parsePhrases(const QString& field)
{
    Spoken s;
    for (const QString& group : field.split(QStringLiteral(" # "))) {
        for (const QString& phrase : group.split(QStringLiteral(" | "))) {
            const QString ma = phrase.section(u'/', -1);
            const int m = ma.section(u'_', 0, 0).toInt();
            const int a = ma.section(u'_', 1, 1).toInt();
            if (s.moras > 0)
                s.starts.insert(s.moras);
            s.phrases.insert(s.moras, {m, a >= m ? 0 : a});
            s.moras += m;
        }
    }
    return s;
}

int labelMoras(const QStringList& labels)
{
    static const QRegularExpression k(QStringLiteral("/K:\\d+\\+\\d+-(\\d+)"));
    if (labels.isEmpty())
        return 0;
    const auto m = k.match(labels.front());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

class Recorder : public PhraseChooser
{
public:
    Recorder(const Spoken& spoken, const QString& id, QTextStream& out)
        : m_spoken(spoken)
        , m_id(id)
        , m_out(out)
    { }

    bool joins(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras,
               int position) const override
    {
        const bool split = m_spoken.starts.contains(position);
        if (numbersDecide(analysis, at, previous))
            return !split;
        m_out << "J\t" << m_id << '\t' << (split ? 1 : 0);
        for (const QString& f : junctionFeatures(analysis, at, previous, ruled, phraseMoras))
            m_out << '\t' << f;
        m_out << '\n';
        return !split;
    }

    int accent(const Analysis& analysis, const QList<PhraseWord>& words, int ruled, int position) const override
    {
        int moras = 0;
        for (const PhraseWord& w : words)
            moras += w.moras;
        const auto it = m_spoken.phrases.constFind(position);
        if (it == m_spoken.phrases.cend() || it->first != moras)
            return ruled;
        const int said = it->second;
        if (numbersDecide(analysis, words))
            return said;
        const QList<AccentCandidate> candidates = accentCandidates(analysis, words, ruled);
        ++m_phrase;
        for (const AccentCandidate& c : candidates) {
            m_out << "A\t" << m_id << '\t' << m_phrase << '\t' << (c.accent == said ? 1 : 0) << '\t' << c.accent;
            for (const QString& f : c.features)
                m_out << '\t' << f;
            m_out << '\n';
        }
        return said;
    }

private:
    const Spoken& m_spoken;
    QString m_id;
    QTextStream& m_out;
    mutable int m_phrase = 0;
};

// Keeps the dictionary's choice and writes down what it was asked; or, with `force`, takes entry k
// at the j-th question.
class ReadingRecorder : public ReadingChooser
{
public:
    struct Question
    {
        ReadingContext context;
        QList<QStringList> entries;
    };
    mutable QList<Question> asked;
    int forceAt = -1;
    int forceEntry = 0;

    int choose(const ReadingContext& context, const QList<QStringList>& entries) const override
    {
        const int j = int(asked.size());
        asked.append({context, entries});
        return j == forceAt ? forceEntry : 0;
    }
};

void recordReadings(const Reader& reader, const QString& id, const QString& text, QTextStream& out)
{
    const QString normalised = normalise(text);
    ReadingRecorder recorder;
    ReadingChooser::setForThisThread(&recorder);
    reader.analyse(normalised);
    const QList<ReadingRecorder::Question> questions = recorder.asked;
    for (int j = 0; j < questions.size(); ++j) {
        for (int k = 0; k < questions[j].entries.size(); ++k) {
            ReadingRecorder forced;
            forced.forceAt = j;
            forced.forceEntry = k;
            ReadingChooser::setForThisThread(&forced);
            out << "R\t" << id << '\t' << j << '\t' << k << '\t' << reader.read(normalised);
            for (const QString& f : readingFeatures(questions[j].context, questions[j].entries, k))
                out << '\t' << f;
            out << '\n';
        }
    }
    ReadingChooser::setForThisThread(ReadingChooser::dictionaryFirst());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kanetoki-prosody-features CORPUS.tsv\n");
        return 2;
    }
    QFile corpus(QString::fromLocal8Bit(argv[1]));
    if (!corpus.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "kanetoki-prosody-features: %s: %s\n", argv[1], qPrintable(corpus.errorString()));
        return 1;
    }
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened)) {
        std::fprintf(stderr, "kanetoki-prosody-features: %s\n", qPrintable(*error));
        return 1;
    }
    const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);
    // The dictionary's own choice everywhere: what the features are taken from must not depend on the
    // model in the tree, or training would not give the same model twice.
    ReadingChooser::setForThisThread(ReadingChooser::dictionaryFirst());
    QTextStream in(&corpus);
    in.setEncoding(QStringConverter::Utf8);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 4)
            continue;
        const QString& id = fields[0];
        const Analysis analysis = reader.analyse(normalise(fields[1]));
        const Spoken spoken = parsePhrases(fields[3]);
        const bool agree = labelMoras(makeLabels(analysis, nullptr)) == spoken.moras;
        out << "S\t" << id << '\t' << (agree ? 1 : 0) << '\n';
        recordReadings(reader, id, fields[1], out);
        if (!agree)
            continue;
        Recorder recorder(spoken, id, out);
        makeLabels(analysis, &recorder);
    }
    return 0;
}
