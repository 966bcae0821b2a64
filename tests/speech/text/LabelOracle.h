// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Compares our full-context labels with the ones Debian's open_jtalk makes for the same sentence
// (its trace's "[Output label]" section, times dropped). open_jtalk is only a yardstick here: the
// programs never run it. Shared by tst_labeloracle and bench_labels.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace kanetoki::speech::testdata {

inline const QString kOracleDictionary = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
inline const QString kOracleVoice
    = QStringLiteral("/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");

// Empty when open_jtalk, its dictionary and the voice are all here; else what is missing.
inline QString oracleMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty())
        return QStringLiteral("open_jtalk is not installed (Debian package open-jtalk)");
    if (!QFileInfo::exists(kOracleDictionary + QStringLiteral("/sys.dic")))
        return kOracleDictionary + QStringLiteral(" is missing (Debian package open-jtalk-mecab-naist-jdic)");
    if (!QFileInfo::exists(kOracleVoice))
        return kOracleVoice + QStringLiteral(" is missing (Debian package hts-voice-nitech-jp-atr503-m001)");
    return {};
}

// The sentences of a corpus file: one a line, # starts a comment line.
inline QStringList corpusSentences(const QString& path)
{
    QStringList out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            out << line;
    }
    return out;
}

// open_jtalk's labels for each sentence, several processes at a time. A sentence it fails on gets
// an empty list.
inline QList<QStringList> oracleLabels(const QStringList& sentences)
{
    QList<QStringList> out(sentences.size());
    QTemporaryDir dir;
    if (!dir.isValid())
        return out;
    const int jobs = std::max(2, QThread::idealThreadCount());
    struct Running
    {
        QProcess* process;
        int index;
    };
    QList<Running> running;
    qsizetype next = 0;
    const auto collect = [&](const Running& r) {
        r.process->waitForFinished(60000);
        QFile trace(dir.filePath(QStringLiteral("%1.trace").arg(r.index)));
        if (trace.open(QIODevice::ReadOnly | QIODevice::Text)) {
            bool inLabels = false;
            const QStringList lines = QString::fromUtf8(trace.readAll()).split(u'\n');
            for (const QString& line : lines) {
                if (line.startsWith(u'[')) {
                    inLabels = line == QStringLiteral("[Output label]");
                    continue;
                }
                if (!inLabels || line.trimmed().isEmpty())
                    continue;
                const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
                out[r.index] << parts.value(2); // start, end, label
            }
        }
        delete r.process;
    };
    while (next < sentences.size() || !running.isEmpty()) {
        while (next < sentences.size() && running.size() < jobs) {
            const int index = int(next++);
            QFile text(dir.filePath(QStringLiteral("%1.txt").arg(index)));
            if (!text.open(QIODevice::WriteOnly))
                continue;
            text.write(sentences[index].toUtf8() + '\n');
            text.close();
            auto* process = new QProcess;
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(QStringLiteral("open_jtalk"),
                           {QStringLiteral("-x"), kOracleDictionary, QStringLiteral("-m"), kOracleVoice,
                            QStringLiteral("-ow"), QProcess::nullDevice(), QStringLiteral("-ot"),
                            dir.filePath(QStringLiteral("%1.trace").arg(index)), text.fileName()});
            running.append({process, index});
        }
        collect(running.takeFirst());
    }
    return out;
}

// The phoneme of a label, as the voice names it (devoiced vowels in capitals).
inline QString phonemeOf(const QString& label)
{
    const qsizetype dash = label.indexOf(u'-');
    const qsizetype plus = label.indexOf(u'+', dash);
    return dash < 0 || plus < 0 ? QString() : label.mid(dash + 1, plus - dash - 1);
}

// The sounds of a sentence, devoicing aside: what "the same reading" means here.
inline QString soundsOf(const QStringList& labels)
{
    QStringList out;
    for (const QString& label : labels)
        out << phonemeOf(label).toLower();
    return out.join(u' ');
}

struct OracleMiss
{
    QString sentence;
    QString cause;
    QString ours; // the first label that differs
    QString theirs;
};

struct OracleComparison
{
    int sentences = 0;
    int sameReading = 0; // sentences whose sounds agree
    int identical = 0; // of those, label for label the same
    QList<OracleMiss> misses;
    QMap<QString, int> causes;

    double agreement() const { return sameReading == 0 ? 0.0 : 100.0 * identical / sameReading; }
};

// Why two label sequences of the same sounds differ, by the first part of the labels that does.
inline QString missCause(const QString& ours, const QString& theirs)
{
    static const QRegularExpression fields(QStringLiteral("^([^/]*)/A:([^/]*)/B:([^/]*)/C:([^/]*)/D:([^/]*)/"
                                                          "E:([^/]*)/F:([^/]*)/G:([^/]*)/H:([^/]*)/I:([^/]*)/"
                                                          "J:([^/]*)/K:(.*)$"));
    const auto a = fields.match(ours);
    const auto b = fields.match(theirs);
    if (!a.hasMatch() || !b.hasMatch())
        return QStringLiteral("malformed label");
    if (a.captured(1) != b.captured(1))
        return QStringLiteral("devoicing");
    if (a.captured(12) != b.captured(12) || a.captured(10) != b.captured(10))
        return QStringLiteral("accent phrases (where they begin and end)");
    const QString fa = a.captured(7), fb = b.captured(7);
    if (fa.section(u'#', 0, 0).section(u'_', 0, 0) != fb.section(u'#', 0, 0).section(u'_', 0, 0))
        return QStringLiteral("accent phrases (where they begin and end)");
    if (fa != fb || a.captured(2) != b.captured(2) || a.captured(6) != b.captured(6) || a.captured(8) != b.captured(8))
        return QStringLiteral("accent nucleus");
    if (a.captured(3) != b.captured(3) || a.captured(4) != b.captured(4) || a.captured(5) != b.captured(5))
        return QStringLiteral("word context (part of speech, conjugation)");
    return QStringLiteral("breath group or utterance context");
}

inline OracleComparison compareWithOracle(const QStringList& sentences, const QList<QStringList>& ours,
                                          const QList<QStringList>& theirs)
{
    OracleComparison result;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        ++result.sentences;
        if (theirs[i].isEmpty() || soundsOf(ours[i]) != soundsOf(theirs[i]))
            continue;
        ++result.sameReading;
        if (ours[i] == theirs[i]) {
            ++result.identical;
            continue;
        }
        // The first label that differs names the cause; devoicing shows in the phonemes of the
        // neighbouring labels too, so it is looked for first.
        qsizetype k = 0;
        while (ours[i][k] == theirs[i][k])
            ++k;
        QString cause = missCause(ours[i][k], theirs[i][k]);
        for (qsizetype j = 0; j < ours[i].size(); ++j) {
            if (phonemeOf(ours[i][j]) != phonemeOf(theirs[i][j])) {
                cause = QStringLiteral("devoicing");
                break;
            }
        }
        result.causes[cause] += 1;
        result.misses.append({sentences[i], cause, ours[i][k], theirs[i][k]});
    }
    return result;
}

} // namespace kanetoki::speech::testdata
