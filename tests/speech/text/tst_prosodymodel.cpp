// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The learnt prosody model: it phrases as the speaker did where the rules cut too often, a damaged
// model file is refused with a reason and the rules alone take over, and a model trained on a tiny
// corpus by scripts/train-prosody is one the program loads.
#include "Labels.h"
#include "ProsodyModel.h"
#include "Reader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kanetoki::speech;

namespace {

// The labels' accent phrases as the corpus writes them: "phonemes/morae_accent", phrases split by
// " | ", breath groups by " # "; devoicing is not marked there, so vowels are in lower case.
QString phrasesOf(const QStringList& labels)
{
    // Captures the accent phrase's length in morae, its accent and its place within the breath
    // group. A label holding /F:3_2#0_xx@1_ gives 3, 2 and 1.
    static const QRegularExpression f(QStringLiteral("/F:(\\d+)_(\\d+)#\\d_xx@(\\d+)_"));
    // Captures the number of the breath group. The phrase's place in /F: starts again in a new
    // group, so the two numbers are needed together to tell phrases apart.
    static const QRegularExpression i(QStringLiteral("/I:\\d+-\\d+@(\\d+)\\+"));
    QString out;
    QString key, group, close;
    for (const QString& label : labels) {
        // The phoneme stands between the first '-' and the '+' after it: "sil^sh-i+ch=i" has them
        // at 6 and 8, so one character, "i", is taken.
        const qsizetype dash = label.indexOf(u'-');
        const QString phone = label.mid(dash + 1, label.indexOf(u'+', dash) - dash - 1);
        // Silences belong to no accent phrase and have no numbers in /F:, so they have to be
        // skipped before the match below or they would count as malformed.
        if (phone == QStringLiteral("sil") || phone == QStringLiteral("pau"))
            continue;
        const auto fm = f.match(label);
        const auto im = i.match(label);
        // The label itself becomes the result, so the caller's comparison fails and shows which
        // label was at fault.
        if (!fm.hasMatch() || !im.hasMatch())
            return QStringLiteral("malformed: ") + label;
        const QString thisKey = im.captured(1) + u'@' + fm.captured(3);
        // A changed key means a new phrase begins. Phrase 2 of group 1 has the key "1@2"; when
        // "2@1" follows, the groups differ and " # " is written instead of " | ".
        if (thisKey != key) {
            out += close;
            // group still holds the previous phrase's breath group here, so it must not be updated
            // before this choice. The first phrase has no key before it and gets no separator.
            if (!key.isEmpty())
                out += im.captured(1) == group ? QStringLiteral(" | ") : QStringLiteral(" # ");
            // The length and accent are written after the phonemes, so they wait in close until
            // the next phrase starts or the labels run out.
            close = u'/' + fm.captured(1) + u'_' + fm.captured(2);
            key = thisKey;
            group = im.captured(1);
        } else {
            out += u' ';
        }
        out += phone == QStringLiteral("N") ? phone : phone.toLower();
    }
    // No later phrase comes to write out the last one's numbers, so they are added here. Labels
    // without phonemes give an empty string.
    return out + close;
}

// Runs kanetoki-say with the given model setting and returns what it printed. A program that does
// not start or takes over 30 seconds yields a message in place of labels, and errors is then left
// as it was.
QString runSay(const QStringList& arguments, const QString& model, QString* errors = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set on a copy of the environment, so the test process and its own built-in model are not
    // affected.
    env.insert(QStringLiteral("KANETOKI_PROSODY_MODEL"), model);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KANETOKI_SAY), arguments);
    if (!p.waitForFinished(30000))
        return QStringLiteral("kanetoki-say did not finish");
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The model built into the test as a Qt resource, or an empty array if it cannot be opened;
// damagedModel_data checks the size before it uses the bytes.
QByteArray shippedModel()
{
    QFile f(QStringLiteral(":/speech/prosody.model"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Tests the model at two levels: in this process through ProsodyModel and makeLabels, with
// phrasesOf turning labels into comparable text, and through kanetoki-say, where runSay picks the
// model by environment variable.
class TestProsodyModel : public QObject
{
    Q_OBJECT

private:
    // Opened once in initTestCase and shared by the tests that analyse text here; if opening
    // fails, Qt Test runs none of them.
    std::unique_ptr<Reader> m_reader;

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Reader::open(Reader::Dictionary::NaistJdic);
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
        QVERIFY2(ProsodyModel::shared(), "the built-in model did not load");
    }

    // Sentences of the corpus marked by hand where the rules make two or three rises of what the
    // speaker says as one (尊敬されている, 消してくれましたか, いただけませんでしょうか).
    void speakersPhrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QFile fixture(QStringLiteral(KANETOKI_TEST_DATA_DIR "/speech/prosody-fixture.tsv"));
        QVERIFY(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString& line : QString::fromUtf8(fixture.readAll()).split(u'\n')) {
            const QStringList f = line.split(u'\t');
            // A row needs exactly three fields: name, text and expected phrases. The empty piece
            // after the last newline has one field and is passed over like a comment.
            if (line.startsWith(u'#') || f.size() != 3)
                continue;
            QTest::newRow(qPrintable(f[0])) << f[1] << f[2];
        }
    }
    void speakersPhrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        const Analysis analysis = m_reader->analyse(normalise(text));
        // Passing nullptr leaves the rules alone. Their phrasing must differ from the speaker's,
        // or the row would pass without the model doing anything.
        QVERIFY(phrasesOf(makeLabels(analysis, nullptr)) != spoken); // the fault the model mends
        QCOMPARE(phrasesOf(makeLabels(analysis)), spoken);
    }

    void damagedModel_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        const QByteArray good = shippedModel();
        // The changes below write at byte 4 and at the middle, so the model has to be there and
        // long enough.
        QVERIFY(good.size() > 100);
        QByteArray flipped = good;
        // Flipping one bit with XOR changes the byte whatever its value was, which storing a fixed
        // value would not ensure.
        flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
        QByteArray version = good;
        // This row expects the version as the reason, although the contents have changed as well,
        // so the loader must look at the version before it reports damage.
        version[4] = 9;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("not a prosody model");
        QTest::newRow("another file") << QByteArray("<html>not found</html>") << QStringLiteral("not a prosody model");
        // The first third keeps the start of the file, so the data still passes for a prosody
        // model and is refused as damaged.
        QTest::newRow("cut short") << good.left(good.size() / 3) << QStringLiteral("damaged");
        QTest::newRow("a byte changed") << flipped << QStringLiteral("damaged");
        QTest::newRow("another version") << version << QStringLiteral("unknown version");
    }
    void damagedModel()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        const auto loaded = ProsodyModel::fromData(data);
        const QString* error = std::get_if<QString>(&loaded);
        // The pointer is null if the data loaded as a model, so this has to come before the
        // message is read.
        QVERIFY(error);
        QVERIFY2(error->contains(reason), qPrintable(*error));
    }

    // Through the program: a damaged file is named on stderr and the labels are the rules' own.
    void damagedFileFallsBackToRules()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prosody.model"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(shippedModel().left(1000));
        // Closing writes out the buffered bytes; the program started below must find all 1000 of
        // them.
        f.close();
        const QStringList args = {QStringLiteral("--labels"), QStringLiteral("弁当を持っていく必要はないですよ。")};
        QString errors;
        const QString damaged = runSay(args, path, &errors);
        QVERIFY2(errors.contains(path) && errors.contains(QStringLiteral("damaged"))
                     && errors.contains(QStringLiteral("rules alone")),
                 qPrintable(errors));
        QString none;
        // With "none" the program uses the rules without complaint, which gives the labels that
        // the damaged file must lead to.
        QCOMPARE(damaged, runSay(args, QStringLiteral("none"), &none));
        QVERIFY(none.isEmpty());
        // The model has to change this sentence's labels, or the equality above would hold even if
        // the damaged file had no effect.
        QVERIFY(damaged != runSay(args, QString()));
    }

    // scripts/train-prosody on a few sentences: a model the program loads and speaks with.
    void trainsOnATinyCorpus()
    {
        QTemporaryDir dir;
        const QString model = dir.filePath(QStringLiteral("tiny.model"));
        QProcess train;
        train.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(KANETOKI_SOURCE_DIR "/scripts/train-prosody"),
                     QStringLiteral(KANETOKI_TEST_DATA_DIR "/speech/prosody-tiny.tsv"), QStringLiteral("--out"), model,
                     QStringLiteral("--features"), QStringLiteral(KANETOKI_PROSODY_FEATURES), QStringLiteral("--folds"),
                     QStringLiteral("2")});
        // Also fails if the interpreter cannot be started; the limit of two minutes covers both
        // folds and the final model.
        QVERIFY(train.waitForFinished(120000));
        const QString output = QString::fromUtf8(train.readAllStandardOutput() + train.readAllStandardError());
        QVERIFY2(train.exitCode() == 0, qPrintable(output)); // python3-liblinear missing: scripts/install-deps
        // Two folds were asked for, so a line about the second shows that the cross-validation ran
        // to its last round.
        QVERIFY2(output.contains(QStringLiteral("fold 2")), qPrintable(output));

        const auto loaded = ProsodyModel::fromFile(model);
        if (auto* error = std::get_if<QString>(&loaded))
            QFAIL(qPrintable(*error));
        const Analysis analysis = m_reader->analyse(normalise(QStringLiteral("7時30分です、起きてください")));
        // シチジ has 3 morae with the accent on the second, hence 3_2. The second phrase is compared
        // up to its slash, so its numbers and the rest of the sentence are left open. loaded keeps
        // owning the model.
        QVERIFY(phrasesOf(makeLabels(analysis, std::get<std::unique_ptr<ProsodyModel>>(loaded).get()))
                    .startsWith(QStringLiteral("sh i ch i j i/3_2 | s a N j u cl p u N d e s u/")));

        QString errors;
        const QString labels = runSay({QStringLiteral("--labels"), QStringLiteral("雨が降る")}, model, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // 雨が降る has nine phonemes, a m e g a f u r u, so real labels give well over five lines,
        // while an empty or one-line answer fails.
        QVERIFY(labels.count(u'\n') > 5);
    }
};

QTEST_GUILESS_MAIN(TestProsodyModel)

#include "tst_prosodymodel.moc"
