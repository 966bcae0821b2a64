// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Analysis.h"
#include "ReadingChooser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace kanetoki::speech {

// One word of an accent phrase as the label maker built it: its index in the analysis and its morae.
struct PhraseWord
{
    qsizetype index = 0;
    int moras = 0;
};

// What the label maker asks while it cuts a breath group into accent phrases. The rules answer
// first; a chooser may keep or change their answer. Indices are those of the analysis.
class PhraseChooser
{
public:
    virtual ~PhraseChooser() = default;
    // Whether the word at `at` continues the accent phrase whose last word is at `previous`.
    // `phraseMoras`: the morae of that phrase so far; `position`: the morae of the utterance before `at`.
    virtual bool joins(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras,
                       int position) const = 0;
    // The accent nucleus of a finished phrase (0 = flat), given the rules' one.
    virtual int accent(const Analysis& analysis, const QList<PhraseWord>& words, int ruled, int position) const = 0;
};

// The features a learnt model sees. Written down, with their meaning, in docs/PROSODY.md; the
// training script reads them from kanetoki-prosody-features, so both sides use this code alone.
QStringList junctionFeatures(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras);

// Numbers and their counters are phrased and accented by the reader's tables and the rules, as
// they are said in times and dates; the model neither decides them nor learns from them.
bool isNumberPart(const Word& word);
bool numbersDecide(const Analysis& analysis, qsizetype at, qsizetype previous);
bool numbersDecide(const Analysis& analysis, const QList<PhraseWord>& words);

// One candidate nucleus of a phrase and what tells it apart from the others.
struct AccentCandidate
{
    int accent = 0; // 0 = flat
    QStringList features;
};
QList<AccentCandidate> accentCandidates(const Analysis& analysis, const QList<PhraseWord>& words, int ruled);

// A feature's number in the model: FNV-1a of its UTF-8 bytes (scripts/train-prosody hashes alike).
std::uint32_t featureHash(const QString& feature);

// A model learnt from a corpus marked by hand (scripts/train-prosody): logistic regressions over
// hashed features, one for the junctions of words (join or split), one that ranks an accent
// phrase's candidate nuclei, and one that ranks the dictionary's entries of a word written alike.
// A file that is not whole and of this version is refused with a reason.
class ProsodyModel : public PhraseChooser, public ReadingChooser
{
public:
    static std::variant<std::unique_ptr<ProsodyModel>, QString> fromData(const QByteArray& data);
    static std::variant<std::unique_ptr<ProsodyModel>, QString> fromFile(const QString& path);

    // The model the label maker uses: $KANETOKI_PROSODY_MODEL when set, else the one built in.
    // Loaded once; null when it cannot be used (said once on stderr), and the rules alone decide.
    static const ProsodyModel* shared();

    bool joins(const Analysis& analysis, qsizetype at, qsizetype previous, bool ruled, int phraseMoras,
               int position) const override;
    int accent(const Analysis& analysis, const QList<PhraseWord>& words, int ruled, int position) const override;
    int choose(const ReadingContext& context, const QList<QStringList>& entries) const override;

    bool hasAccents() const { return m_accent.count > 0; }
    double joinScore(const QStringList& features) const { return m_join.score(features); }

    // One model's weights, read in place from the file's bytes: `count` pairs of (hash u32, weight
    // f32), little-endian, sorted by hash.
    struct Linear
    {
        float bias = 0;
        float scale = 0; // a weight is its stored 16-bit integer times this
        const char* hashes = nullptr; // count feature hashes (u32), ascending
        const char* weights = nullptr; // count weights (i16), in the hashes' order
        std::uint32_t count = 0;
        double score(const QStringList& features) const;
    };

private:
    ProsodyModel() = default;
    QByteArray m_data; // the file's bytes (the built-in model's lie in the program itself)
    Linear m_join;
    Linear m_accent;
    Linear m_reading;
};

} // namespace kanetoki::speech
