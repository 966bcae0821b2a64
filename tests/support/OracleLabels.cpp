// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OracleLabels.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kanetoki::test {

// Runs open_jtalk over a text and reads the labels back from the trace it writes.
// oracleTimedLabels does the work in a temporary directory that goes away on return; oracleLabels
// calls it and keeps only the label strings. Every failure on the way gives an empty vector, so a
// caller sees a missing program and a text without labels alike.
std::vector<QStringList> oracleLabels(const QString& text)
{
    QStringList labels;
    for (const TimedLabel& l : oracleTimedLabels(text))
        labels << l.label;
    // Without this, no labels would come back as one empty utterance instead of none.
    if (labels.isEmpty())
        return {};
    return {labels};
}

std::vector<TimedLabel> oracleTimedLabels(const QString& text)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QFile in(dir.filePath(QStringLiteral("in.txt")));
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(text.toUtf8() + '\n');
    // Closing flushes the buffered text, so that open_jtalk finds all of it under the file's name.
    in.close();
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    QProcess p;
    p.start(QStringLiteral("open_jtalk"),
            {QStringLiteral("-x"), QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic"), QStringLiteral("-m"),
             QStringLiteral("/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice"),
             QStringLiteral("-ow"), QStringLiteral("/dev/null"), QStringLiteral("-ot"), trace, in.fileName()});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QFile t(trace);
    if (!t.open(QIODevice::ReadOnly))
        return {};
    std::vector<TimedLabel> labels;
    bool inLabels = false;
    for (const QByteArray& raw : t.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == QLatin1String("[Output label]")) {
            inLabels = true;
            continue;
        }
        if (!inLabels)
            continue;
        if (line.isEmpty() || line.startsWith(u'['))
            break;
        // Times are in units of 100 ns: a line "0 2500000 x" gives label "x" from 0 to 0.25
        // seconds.
        labels.push_back({line.section(u' ', 2), line.section(u' ', 0, 0).toDouble() / 1e7,
                          line.section(u' ', 1, 1).toDouble() / 1e7});
    }
    return labels;
}

} // namespace kanetoki::test
