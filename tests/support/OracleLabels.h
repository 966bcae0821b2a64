// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kanetoki::test {

// The full-context labels Debian's open_jtalk makes for a text (its trace's "[Output label]", times
// dropped), one utterance; empty when open_jtalk is not installed or fails. For tests and benches
// that need labels of the voice's own format; never used by the programs.
std::vector<QStringList> oracleLabels(const QString& text);

// The same labels with the times open_jtalk gives them (seconds), which are the voice's own durations.
struct TimedLabel
{
    QString label;
    double start = 0;
    double end = 0;
};
std::vector<TimedLabel> oracleTimedLabels(const QString& text);

} // namespace kanetoki::test
