// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Analysis.h"

#include <QList>
#include <QStringList>

namespace kanetoki::speech {

// Full-context labels for the Japanese HTS voices, made from the reader's analysis: one label per
// phoneme, without times, in the format the voice was trained on
//   p1^p2-p3+p4=p5/A:../B:../C:../D:../E:../F:../G:../H:../I:../J:../K:..
// (phonemes, then mora, word, accent-phrase, breath-group and utterance context). The text between
// pauses is one breath group; a question mark raises the phrase before it. The utterance opens and
// closes with sil; pauses inside it are pau. An analysis with nothing to say gives no labels.
// Pure: no state, no I/O; any analysis is accepted.
QStringList makeLabels(const Analysis& analysis);
// The same with the accent phrases and accents as `chooser` decides them (null: the rules alone);
// makeLabels() asks the learnt model (ProsodyModel::shared()).
class PhraseChooser;
QStringList makeLabels(const Analysis& analysis, const PhraseChooser* chooser);

// The labels of makeLabels cut at its pauses, so each piece can be synthesised and played while the
// next is made: every label is in exactly one piece, in order, and each pause (pau, or the final sil)
// ends its piece, the first piece starting with the opening sil. Concatenating the sound of the
// pieces gives the whole utterance. Labels keep the context of the whole utterance.
QList<QStringList> makeLabelChunks(const Analysis& analysis);

} // namespace kanetoki::speech
