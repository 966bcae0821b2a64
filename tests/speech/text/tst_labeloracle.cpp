// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Our labels against open_jtalk's for a fixed slice of the label corpus (every fifth sentence):
// where the two read a sentence alike, the labels must be the same for at least 98 % of them.
// bench_labels runs the whole corpus. Skipped (exit 77) where open_jtalk is not installed.
#include "LabelOracle.h"
#include "Labels.h"
#include "Reader.h"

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
            ours << makeLabels(reader.analyse(normalise(s)));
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
