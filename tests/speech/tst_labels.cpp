// The label maker: accent phrases, accents, morae and devoicing for the hard cases, questions and
// pauses, and the shape of the labels for long texts, texts with nothing to say and streaming.
#include "Labels.h"
#include "Reader.h"

#include <QRegularExpression>
#include <QTest>

using namespace kanetoki::speech;

namespace {

// The labels in short: each accent phrase as its phonemes (devoiced vowels in capitals) with
// (morae_accent), ? where it is raised as a question, | for a pause. 雨が降る: "amega(3_1) furu(2_1)".
QString summary(const QStringList& labels)
{
    static const QRegularExpression phrase(QStringLiteral("/F:(\\d+_\\d+)#(\\d)_xx@(\\d+)_\\d+\\|.*/I:[^@]*@(\\d+)"));
    QStringList out;
    QString key;
    for (const QString& label : labels) {
        const qsizetype dash = label.indexOf(u'-');
        const QString phone = label.mid(dash + 1, label.indexOf(u'+', dash) - dash - 1);
        if (phone == u"sil"_qs) {
            key.clear();
            continue;
        }
        if (phone == u"pau"_qs) {
            out << u"|"_qs;
            key.clear();
            continue;
        }
        const auto m = phrase.match(label);
        if (!m.hasMatch())
            return u"malformed: "_qs + label;
        const QString thisKey = m.captured(3) + u'@' + m.captured(4);
        if (thisKey != key) {
            out << u"(%1)%2"_qs.arg(m.captured(1), m.captured(2) == u"1"_qs ? u"?"_qs : QString());
            key = thisKey;
        }
        out.back().insert(out.back().indexOf(u'('), phone);
    }
    return out.join(u' ');
}

// One field of a label, e.g. field(label, u'K') == "2+6-26".
QString field(const QString& label, QChar name)
{
    const qsizetype at = label.indexOf(u'/' + QString(name) + u':');
    if (at < 0)
        return {};
    const qsizetype end = label.indexOf(u'/', at + 3);
    return label.mid(at + 3, end < 0 ? -1 : end - at - 3);
}

int morae(const QString& reading)
{
    static const QString small = u"ャュョァィゥェォヮ"_qs;
    int n = 0;
    for (QChar c : reading) {
        if ((c >= u'ァ' && c <= u'ヺ' && !small.contains(c)) || c == u'ー')
            ++n;
    }
    return n;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Reader> m_reader;

    QStringList labelsOf(const QString& text) const { return makeLabels(m_reader->analyse(normalise(text))); }

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Reader::open(Reader::Dictionary::NaistJdic);
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Words that differ by accent alone.
        QTest::newRow("ame rain") << u"雨が降る"_qs << u"amega(3_1) furu(2_1)"_qs;
        QTest::newRow("ame sweet, flat") << u"飴が好き"_qs << u"amega(3_3) sUki(2_2)"_qs;
        QTest::newRow("hashi chopsticks") << u"箸が"_qs << u"hashiga(3_1)"_qs;
        QTest::newRow("hashi bridge") << u"橋が"_qs << u"hashiga(3_2)"_qs;
        QTest::newRow("kaki oyster") << u"牡蠣が"_qs << u"kakiga(3_1)"_qs;
        QTest::newRow("kaki persimmon") << u"柿が"_qs << u"kakiga(3_3)"_qs;
        // Compounds, suffixes and prefixes.
        QTest::newRow("compound with a suffix")
            << u"東京都に住んでいます"_qs << u"tookyootoni(6_4) suNde(3_1) imasU(3_2)"_qs;
        QTest::newRow("noun compound") << u"ファイル名を決める"_qs << u"fairumeeo(6_3) kimeru(3_3)"_qs;
        QTest::newRow("prefix") << u"お風呂が沸きました"_qs << u"ofuroga(4_1) wakimashIta(5_3)"_qs;
        QTest::newRow("flat noun and particle") << u"日本語の勉強"_qs << u"nihoNgono(5_5) beNkyoo(4_4)"_qs;
        // Auxiliaries that move the accent, choosing by what they follow.
        QTest::newRow("mashita") << u"読みました"_qs << u"yomimashIta(5_3)"_qs;
        QTest::newRow("masen") << u"知れません"_qs << u"shiremaseN(5_4)"_qs;
        QTest::newRow("nakereba") << u"行かなければならない"_qs << u"ikanakereba(6_5) naranai(4_2)"_qs;
        QTest::newRow("mashou") << u"しっかり食べましょう"_qs << u"shiclkari(4_3) tabemashoo(5_4)"_qs;
        QTest::newRow("te kudasai") << u"薬を飲んでください"_qs << u"kUsurio(4_4) noNde(3_1) kudasai(4_3)"_qs;
        // Particles after numbers and counters.
        QTest::newRow("counted things") << u"一つ、二つ、三つ。"_qs << u"hItotsu(3_2) | fUtatsu(3_3) | micltsu(3_3)"_qs;
        // Numbers the normaliser wrote in katakana, as the dictionary's numerals and counters.
        QTest::newRow("a time") << u"7時30分に起きる"_qs << u"shIchiji(3_2) saNjuclpuNni(7_4) okiru(3_2)"_qs;
        QTest::newRow("a digit after ten") << u"十一時に"_qs << u"juu(2_2) ichijini(4_2)"_qs;
        QTest::newRow("a price") << u"千五百円"_qs << u"seN(2_1) gohyakueN(5_3)"_qs;
        QTest::newRow("how many") << u"何個"_qs << u"naNko(3_1)"_qs;
        QTest::newRow("after a span, then a particle") << u"3分後は"_qs << u"saNpuNgowa(6_4)"_qs;
        QTest::newRow("a month is one name") << u"十二月"_qs << u"juunigatsu(5_5)"_qs;
        // ッ and ン are morae of their own; long vowels too.
        QTest::newRow("small tsu") << u"切手を買った"_qs << u"kiclteo(4_4) kaclta(3_3)"_qs;
        QTest::newRow("n") << u"新聞を読む"_qs << u"shiNbuNo(5_5) yomu(2_1)"_qs;
        QTest::newRow("long vowels") << u"キッチンでコーヒーを飲む"_qs << u"kiclchiNde(5_1) koohiio(5_3) nomu(2_1)"_qs;
        // Devoicing: between voiceless consonants, at a sentence end where marked, not twice in a row.
        QTest::newRow("devoiced shi") << u"明日です"_qs << u"ashItadesU(5_3)"_qs;
        QTest::newRow("devoiced at the end") << u"学生です。"_qs << u"gakUseedesU(6_5)"_qs;
        QTest::newRow("not twice in a row") << u"テキストを読む"_qs << u"tekIsutoo(5_1) yomu(2_1)"_qs;
        QTest::newRow("the later one where words meet") << u"連絡してね"_qs << u"reNraku(4_4) shItene(3_3)"_qs;
        // Questions raise the phrase before the question mark, and pauses part breath groups.
        QTest::newRow("question") << u"雨ですか？"_qs << u"amedesUka(5_1)?"_qs;
        QTest::newRow("two questions") << u"もう起きた？まだ寝てるの？"_qs
                                       << u"moo(2_1) okita(3_2)? | mada(2_1) neteruno(4_2)?"_qs;
        QTest::newRow("question ends a breath group")
            << u"ガスの元栓を閉めましたか？"_qs << u"gasuno(3_1) motoseNo(5_5) shimemashItaka(6_3)?"_qs;
    }
    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(summary(labelsOf(text)), expected);
    }

    // Every label holds the context of the whole utterance, and the labels say the reading's morae.
    void utteranceContext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one phrase") << u"おはよう"_qs;
        QTest::newRow("pauses") << u"起きて、起きて。朝ですよ！"_qs;
        QTest::newRow("an alarm line") << u"07:30     会議は10時から"_qs;
        QTest::newRow("Latin and numbers") << u"Slackで20%OFFのお知らせ"_qs;
        QTest::newRow("volitional u") << u"そろそろ寝よう"_qs;
    }
    void utteranceContext()
    {
        QFETCH(QString, text);
        const QStringList labels = labelsOf(text);
        QVERIFY(labels.size() > 2);
        const QString k = field(labels.front(), u'K');
        const int moras = k.section(u'-', 1).toInt();
        QCOMPARE(moras, morae(m_reader->reading(text)));
        int pauses = 0;
        for (const QString& label : labels) {
            QCOMPARE(field(label, u'K'), k);
            if (label.contains(u"-pau+"_qs))
                ++pauses;
        }
        QCOMPARE(k.section(u'+', 0, 0).toInt(), pauses + 1); // one breath group more than pauses
        QVERIFY(labels.front().contains(u"-sil+"_qs));
        QVERIFY(labels.back().contains(u"-sil+"_qs));
    }

    void nothingToSay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("symbols only") << u"！？、。・…★☆※〒♪()「」『』【】"_qs;
        QTest::newRow("spaces") << u"    　　"_qs;
    }
    void nothingToSay()
    {
        QFETCH(QString, text);
        QVERIFY(labelsOf(text).isEmpty());
        QVERIFY(makeLabelChunks(m_reader->analyse(normalise(text))).isEmpty());
    }

    // A text of 4 096 characters: every phoneme labelled, positions counted to the end.
    void longText()
    {
        const QString sentence = u"明日の朝は七時に起きて、駅まで歩いて行きます。"_qs;
        QString text;
        while (text.size() < 4096)
            text += sentence;
        text.truncate(4096);
        const QStringList labels = labelsOf(text);
        QVERIFY(labels.size() > 4096);
        const QString k = field(labels.front(), u'K');
        const QStringList parts = k.split(QRegularExpression(u"[+-]"_qs));
        QCOMPARE(parts.size(), 3);
        // The last breath group is the last one counted, and ends with the last mora.
        const QString i = field(labels[labels.size() - 2], u'I');
        QCOMPARE(i.section(u'@', 1).section(u'+', 1, 1).section(u'&', 0, 0), u"1"_qs);
        QCOMPARE(i.section(u'|', 1).section(u'+', 0, 0).toInt() + i.section(u'-', 1).section(u'@', 0, 0).toInt() - 1,
                 parts[2].toInt());
        QCOMPARE(field(labels[labels.size() - 2], u'A').section(u'+', 2).toInt(), 1);
    }

    // The chunks are the labels cut after each pause: nothing lost, nothing doubled.
    void chunks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieces");
        QTest::newRow("one breath group") << u"おはようございます"_qs << 1;
        QTest::newRow("three") << u"起きて、起きて。朝ですよ"_qs << 3;
        QTest::newRow("question") << u"起きた？"_qs << 1;
    }
    void chunks()
    {
        QFETCH(QString, text);
        QFETCH(int, pieces);
        const Analysis analysis = m_reader->analyse(normalise(text));
        const QList<QStringList> chunks = makeLabelChunks(analysis);
        QCOMPARE(chunks.size(), pieces);
        QStringList joined;
        for (const QStringList& chunk : chunks) {
            QVERIFY(chunk.back().contains(u"-pau+"_qs) || chunk.back().contains(u"-sil+"_qs));
            joined += chunk;
        }
        QCOMPARE(joined, makeLabels(analysis));
        QVERIFY(chunks.front().front().contains(u"-sil+"_qs));
    }

    // An analysis made by hand, with words the dictionary never gave: still labels, never a crash.
    void handMadeAnalysis()
    {
        Analysis analysis;
        Word odd;
        odd.surface = u"x"_qs;
        odd.pronunciation = u"ーーンッ"_qs; // starts with a lengthening: nothing before it to lengthen
        odd.accent = 99;
        odd.chainRule = u"F2@-7/名詞%C1"_qs;
        analysis << odd;
        Word pause;
        pause.pause = u'？';
        analysis << pause << pause;
        Word word;
        word.pronunciation = u"アメ"_qs;
        word.accent = 1;
        word.pos = {u"名詞"_qs, u"一般"_qs, u"*"_qs, u"*"_qs};
        analysis << word;
        const QStringList labels = makeLabels(analysis);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(summary(labels), u"Ncl(2_2)? | ame(2_1)"_qs);
    }
};

QTEST_GUILESS_MAIN(TestLabels)
#include "tst_labels.moc"
