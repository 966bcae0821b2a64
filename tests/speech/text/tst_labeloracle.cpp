// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Our labels against open_jtalk's for a fixed slice of the label corpus (every fifth sentence).
// The rules alone (the label maker without its learnt model) follow open_jtalk's: where the two read
// a sentence alike, the labels must be the same for at least 98 % of them. The learnt model phrases
// as a speaker does, not as open_jtalk, so with it only what fixed rules make is held to the oracle:
// every label well formed, the phonemes (devoicing aside, which follows the nucleus) and the
// words' fields (B, C, D) the same. bench_labels runs the whole corpus. Skipped (exit 77) where
// open_jtalk is not installed.
#include "LabelOracle.h"
#include "Labels.h"
#include "ProsodyModel.h"
#include "Reader.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace kanetoki::speech;
using namespace kanetoki::speech::testdata;

class TestLabelOracle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sliceAgrees()
    {
        QStringList slice;
        for (const QString& file : {QStringLiteral("labels-daily.txt"), QStringLiteral("labels-manpages-ja.txt")}) {
            const QStringList sentences = corpusSentences(QStringLiteral(KANETOKI_TEST_DATA_DIR "/speech/") + file);
            QVERIFY2(!sentences.isEmpty(), qPrintable(file));
            for (qsizetype i = 0; i < sentences.size(); i += 5)
                slice << sentences[i];
        }
        QVERIFY(slice.size() >= 200);

        auto opened = Reader::open(Reader::Dictionary::NaistJdic);
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);
        QList<QStringList> ours;
        for (const QString& s : slice)
            ours << makeLabels(reader.analyse(normalise(s)), nullptr);
        const QList<QStringList> theirs = oracleLabels(slice);
        const OracleComparison result = compareWithOracle(slice, ours, theirs);

        for (const OracleMiss& miss : result.misses)
            qInfo("%s (%s)\n  ours   %s\n  oracle %s", qPrintable(miss.sentence), qPrintable(miss.cause),
                  qPrintable(miss.ours), qPrintable(miss.theirs));
        qInfo("%d sentences, %d read alike, %d with the same labels (%.1f %%)", result.sentences, result.sameReading,
              result.identical, result.agreement());
        // Most of the slice must be comparable at all, or the figure says nothing.
        QVERIFY2(result.sameReading * 10 >= result.sentences * 8, "fewer than 80 % of the slice read alike");
        QVERIFY2(result.agreement() >= 98.0, "fewer than 98 % of the sentences read alike have the same labels");

        // With the model: the same sounds and words, phrased its own way.
        QVERIFY(ProsodyModel::shared());
        static const QRegularExpression fields(QStringLiteral("^([^/]*)/A:[^/]*/B:([^/]*)/C:([^/]*)/D:([^/]*)/"
                                                              "E:[^/]*/F:[^/]*/G:[^/]*/H:[^/]*/I:[^/]*/"
                                                              "J:[^/]*/K:[^/]*$"));
        int compared = 0, same = 0;
        for (qsizetype i = 0; i < slice.size(); ++i) {
            const QStringList learnt = makeLabels(reader.analyse(normalise(slice[i])));
            QCOMPARE(learnt.size(), ours[i].size());
            if (theirs[i].isEmpty() || soundsOf(learnt) != soundsOf(theirs[i]))
                continue;
            ++compared;
            bool alike = true;
            for (qsizetype k = 0; k < learnt.size(); ++k) {
                const auto a = fields.match(learnt[k]);
                const auto b = fields.match(theirs[i][k]);
                QVERIFY2(a.hasMatch(), qPrintable(learnt[k]));
                alike = alike && b.hasMatch() && a.captured(1).toLower() == b.captured(1).toLower()
                    && a.captured(2) == b.captured(2) && a.captured(3) == b.captured(3)
                    && a.captured(4) == b.captured(4);
            }
            same += alike;
        }
        qInfo("with the model: %d sentences read alike, %d with the same phonemes and words", compared, same);
        QVERIFY2(same * 100 >= compared * 98, "fewer than 98 % have the oracle's phonemes and words");
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString missing = oracleMissing();
    if (!missing.isEmpty()) {
        std::printf("SKIP: %s; the labels are not compared\n", qPrintable(missing));
        return 77;
    }
    TestLabelOracle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_labeloracle.moc"
