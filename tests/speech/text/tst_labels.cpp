// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The label maker: accent phrases, accents, morae and devoicing for the hard cases, questions and
// pauses, and the shape of the labels for long texts, texts with nothing to say and streaming.
#include "Labels.h"
#include "ProsodyModel.h"
#include "Reader.h"

#include <QRegularExpression>
#include <QTest>

using namespace kanetoki::speech;

namespace {

// The labels in short: each accent phrase as its phonemes (devoiced vowels in capitals) with
// (morae_accent), ? where it is raised as a question, | for a pause. 雨が降る: "amega(3_1) furu(2_1)".
QString summary(const QStringList& labels)
{
    // Picks four figures from a label: the phrase's morae and accent as one piece (F, before #),
    // its question flag, its place in the breath group (F, after @), and the breath group's place
    // in the utterance (I, after @). A label with /F:3_1#0_xx@1_2| and then /I:2-5@1 gives 3_1, 0,
    // 1 and 1.
    static const QRegularExpression phrase(QStringLiteral("/F:(\\d+_\\d+)#(\\d)_xx@(\\d+)_\\d+\\|.*/I:[^@]*@(\\d+)"));
    QStringList out;
    // Names the accent phrase that the last item of out stands for; empty when the next phoneme
    // must open a new one.
    QString key;
    for (const QString& label : labels) {
        // A label starts with five phonemes, p^p-p+p=p, and the one it is for stands between the
        // first - and the + after it. Looking for the + from the dash on keeps the other marks in
        // the label out of it.
        const qsizetype dash = label.indexOf(u'-');
        const QString phone = label.mid(dash + 1, label.indexOf(u'+', dash) - dash - 1);
        if (phone == QStringLiteral("sil")) {
            key.clear();
            continue;
        }
        // The key is cleared along with the pause mark. Otherwise a following phrase with the same
        // key would have its phonemes inserted into the "|" item, which has no bracket to put them
        // before.
        if (phone == QStringLiteral("pau")) {
            out << QStringLiteral("|");
            key.clear();
            continue;
        }
        const auto m = phrase.match(label);
        // The label itself is returned in place of the summary, so the comparison in the calling
        // test fails and prints the label that did not fit.
        if (!m.hasMatch())
            return QStringLiteral("malformed: ") + label;
        // Neighbouring phrases may have the same morae and accent, so those figures can't tell
        // where one ends. The place in the breath group together with the place of that group can:
        // 1@1, 2@1, then 1@2 after a pause.
        const QString thisKey = m.captured(3) + u'@' + m.captured(4);
        if (thisKey != key) {
            // A phrase begins as its bracket alone, and each phoneme is then put in before the
            // bracket: "(3_1)", "a(3_1)", "am(3_1)" and so on to "amega(3_1)".
            out << QStringLiteral("(%1)%2").arg(m.captured(1),
                                                m.captured(2) == QStringLiteral("1") ? QStringLiteral("?") : QString());
            key = thisKey;
        }
        out.back().insert(out.back().indexOf(u'('), phone);
    }
    return out.join(u' ');
}

// One field of a label, e.g. field(label, u'K') == "2+6-26".
QString field(const QString& label, QChar name)
{
    // The slash and colon are part of what is searched for, so a letter among the phonemes at the
    // front is not taken for a field name. That front part has no name and can't be had from here;
    // counterWords cuts it out itself. An absent field gives an empty string.
    const qsizetype at = label.indexOf(u'/' + QString(name) + u':');
    if (at < 0)
        return {};
    // at + 3 steps over the slash, the letter and the colon. K is the last field, with no slash
    // after it, so there the length is -1, which makes mid take the rest of the label.
    const qsizetype end = label.indexOf(u'/', at + 3);
    return label.mid(at + 3, end < 0 ? -1 : end - at - 3);
}

// Counts the morae of a katakana reading without the label maker's help, as a second opinion on
// the total in K. Characters other than katakana count for nothing.
int morae(const QString& reading)
{
    // These share the mora of the kana before them, so キャ is one. ッ is left out of the list on
    // purpose: it is a mora of its own.
    static const QString small = QStringLiteral("ャュョァィゥェォヮ");
    int n = 0;
    for (QChar c : reading) {
        // ー lies outside the range ァ to ヺ and needs its own test. キッチン makes four (ッ and ン count),
        // and コーヒー four as well.
        if ((c >= u'ァ' && c <= u'ヺ' && !small.contains(c)) || c == u'ー')
            ++n;
    }
    return n;
}

} // namespace

// Most tests here are table driven: Qt Test calls a slot once for each row that its _data slot
// adds. They compare either the short form from summary or single fields cut out with field, so a
// failure shows phrases or figures and not whole labels.
class TestLabels : public QObject
{
    Q_OBJECT

private:
    // Opened once in initTestCase and shared by the tests, which only read through it.
    std::unique_ptr<Reader> m_reader;

    // The text is normalised before it is analysed, as the rows with digits, Latin letters and
    // symbols need. The model argument is left at its default, so these are the labels with the
    // learnt model; phrases passes nullptr where it wants the rules alone.
    QStringList labelsOf(const QString& text) const { return makeLabels(m_reader->analyse(normalise(text))); }

private Q_SLOTS:
    void initTestCase()
    {
        auto opened = Reader::open(Reader::Dictionary::NaistJdic);
        // QFAIL returns from here with the test marked as failed, and Qt Test then skips the test
        // functions, so none of them meets a null m_reader.
        if (auto* error = std::get_if<QString>(&opened))
            QFAIL(qPrintable(*error));
        m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        // In these strings N is ン and cl is ッ, each a mora of its own, so kiclteo(4_4) is ki, cl,
        // te, o. A flat phrase has its accent written as its number of morae: amega(3_3) is the
        // flat 飴が, amega(3_1) is 雨が with the fall after the first mora.
        QTest::addColumn<QString>("expected");
        // What the learnt model makes of it where it parts from the rules (empty: the same).
        QTest::addColumn<QString>("learnt");
        // Words that differ by accent alone.
        QTest::newRow("ame rain") << QStringLiteral("雨が降る") << QStringLiteral("amega(3_1) furu(2_1)") << QString();
        QTest::newRow("ame sweet, flat") << QStringLiteral("飴が好き") << QStringLiteral("amega(3_3) sUki(2_2)")
                                         << QString();
        QTest::newRow("hashi chopsticks") << QStringLiteral("箸が") << QStringLiteral("hashiga(3_1)") << QString();
        // The particle が is what makes this word differ from a flat one: with it the accent reads
        // 3_2 here and 3_3 for the flat 柿が below.
        QTest::newRow("hashi bridge") << QStringLiteral("橋が") << QStringLiteral("hashiga(3_2)") << QString();
        QTest::newRow("kaki oyster") << QStringLiteral("牡蠣が") << QStringLiteral("kakiga(3_1)") << QString();
        QTest::newRow("kaki persimmon") << QStringLiteral("柿が") << QStringLiteral("kakiga(3_3)") << QString();
        // Compounds, suffixes and prefixes.
        QTest::newRow("compound with a suffix")
            << QStringLiteral("東京都に住んでいます") << QStringLiteral("tookyootoni(6_4) suNde(3_1) imasU(3_2)")
            << QStringLiteral("tookyootoni(6_3) suNdeimasU(6_1)"); // the nucleus before ー, as the corpus's speaker
        QTest::newRow("noun compound") << QStringLiteral("ファイル名を決める")
                                       << QStringLiteral("fairumeeo(6_3) kimeru(3_3)") << QString();
        QTest::newRow("prefix") << QStringLiteral("お風呂が沸きました")
                                << QStringLiteral("ofuroga(4_1) wakimashIta(5_3)")
                                << QStringLiteral("ofuroga(4_4) wakimashIta(5_3)");
        QTest::newRow("flat noun and particle")
            << QStringLiteral("日本語の勉強") << QStringLiteral("nihoNgono(5_5) beNkyoo(4_4)") << QString();
        // Auxiliaries that move the accent, choosing by what they follow.
        QTest::newRow("mashita") << QStringLiteral("読みました") << QStringLiteral("yomimashIta(5_3)") << QString();
        QTest::newRow("masen") << QStringLiteral("知れません") << QStringLiteral("shiremaseN(5_4)") << QString();
        QTest::newRow("nakereba") << QStringLiteral("行かなければならない")
                                  << QStringLiteral("ikanakereba(6_5) naranai(4_2)")
                                  << QStringLiteral("ikanakereba(6_3) naranai(4_2)");
        QTest::newRow("mashou") << QStringLiteral("しっかり食べましょう")
                                << QStringLiteral("shiclkari(4_3) tabemashoo(5_4)") << QString();
        QTest::newRow("te kudasai") << QStringLiteral("薬を飲んでください")
                                    << QStringLiteral("kUsurio(4_4) noNde(3_1) kudasai(4_3)") << QString();
        // Particles after numbers and counters.
        QTest::newRow("counted things") << QStringLiteral("一つ、二つ、三つ。")
                                        << QStringLiteral("hItotsu(3_2) | fUtatsu(3_3) | micltsu(3_3)") << QString();
        // Numbers the normaliser wrote in katakana, as the dictionary's numerals and counters.
        QTest::newRow("a time") << QStringLiteral("7時30分に起きる")
                                << QStringLiteral("shIchiji(3_2) saNjuclpuNni(7_3) okiru(3_2)") << QString();
        QTest::newRow("am before a time, a word of its own")
            << QStringLiteral("AM7:00に") << QStringLiteral("gozeN(3_1) shIchijini(4_2)") << QString();
        QTest::newRow("a range of times, two phrases")
            << QStringLiteral("10:00〜11:00") << QStringLiteral("juujikara(5_1) juuichiji(5_4)") << QString();
        QTest::newRow("before a time, in its phrase")
            << QStringLiteral("9時前に") << QStringLiteral("kujimaeni(5_3)") << QString();
        QTest::newRow("before a span, in its phrase")
            << QStringLiteral("数分前に") << QStringLiteral("suufuNmaeni(7_5)") << QString();
        QTest::newRow("ten thousands before the rest of a number, a phrase of their own")
            << QStringLiteral("12345円")
            << QStringLiteral("ichimaN(4_3) niseN(3_2) saNbyaku(4_1) yoNjuu(4_1) goeN(3_1)") << QString();
        // The nucleus would fall on the second half of juu, mora 2, and goes back to mora 1. This
        // holds for counts: in 東京都に above, the rules leave it on a long vowel, tookyootoni(6_4).
        QTest::newRow("a count's nucleus moves off a long vowel")
            << QStringLiteral("10時に") << QStringLiteral("juujini(4_1)") << QString();
        QTest::newRow("a count's nucleus moves off n")
            << QStringLiteral("3時に") << QStringLiteral("saNjini(4_1)") << QString();
        QTest::newRow("a century, its nucleus on the counter")
            << QStringLiteral("二十世紀の") << QStringLiteral("nijuclseekino(7_4)") << QString();
        QTest::newRow("a number no counter follows, phrased as a counted one")
            << QStringLiteral("302号室で") << QStringLiteral("saNbyaku(4_1) nigooshItsude(6_2)") << QString();
        QTest::newRow("a number no counter follows, its nucleus on the last digit")
            << QStringLiteral("5814を") << QStringLiteral("goseN(3_2) haclpyaku(4_4) juuyoNo(5_3)") << QString();
        QTest::newRow("yen after a round sum is flat")
            << QStringLiteral("8000円") << QStringLiteral("haclseNeN(6_6)") << QString();
        QTest::newRow("yen after a sum with tens keeps its nucleus")
            << QStringLiteral("15円") << QStringLiteral("juugoeN(5_3)") << QString();
        QTest::newRow("a day after tens, accented as the day alone")
            << QStringLiteral("31日です") << QStringLiteral("saNjuu(4_1) ichinichidesU(6_4)") << QString();
        QTest::newRow("an ordinal's prefix and its count, one phrase")
            << QStringLiteral("第1回の") << QStringLiteral("daiiclkaino(7_3)") << QString();
        QTest::newRow("a digit after ten joins it")
            << QStringLiteral("十一時に") << QStringLiteral("juuichijini(6_4)") << QString();
        // Compare the row above: a ten alone takes its digit into the phrase (juuichijini), while
        // 二十 stands apart from it (nijuu, then ichijini).
        QTest::newRow("a digit after a multiple of ten starts a phrase")
            << QStringLiteral("21時に") << QStringLiteral("nijuu(3_1) ichijini(4_2)") << QString();
        QTest::newRow("ten alone after hundreds starts a phrase, its digit joins it")
            << QStringLiteral("318円") << QStringLiteral("saNbyaku(4_1) juuhachieN(6_4)") << QString();
        // 千 with no digit before it joins what comes next, as in 千五百円 and 1015円 below, while 二千 in
        // 2010年 is a phrase of its own. The tens of 1990 stay apart because 九百 has its own digit;
        // in 180 the bare 百 takes them in.
        QTest::newRow("a thousand alone joins the hundreds, the tens after them apart")
            << QStringLiteral("1990年に") << QStringLiteral("seNkyuuhyakU(6_1) kyuujuuneNni(7_3)") << QString();
        QTest::newRow("a price") << QStringLiteral("千五百円") << QStringLiteral("seNgohyakueN(7_7)") << QString();
        QTest::newRow("ten-thousands standing alone")
            << QStringLiteral("15000円") << QStringLiteral("ichimaN(4_3) goseNeN(5_5)") << QString();
        QTest::newRow("a hundred alone joins the tens after it")
            << QStringLiteral("180度に") << QStringLiteral("hyakUhachijuudoni(8_5)") << QString();
        QTest::newRow("how many") << QStringLiteral("何個") << QStringLiteral("naNko(3_1)") << QString();
        QTest::newRow("after a span, then a particle")
            << QStringLiteral("3分後は") << QStringLiteral("saNpuNgowa(6_5)") << QString();
        QTest::newRow("a month is one name")
            << QStringLiteral("十二月") << QStringLiteral("juunigatsu(5_5)") << QString();
        // Counted numbers as open_jtalk says them (bench_labels compares the whole corpus).
        QTest::newRow("a day read whole, then a span")
            << QStringLiteral("三日後に") << QStringLiteral("miclkagoni(5_4)") << QString();
        // The same 一日 has three cases in this table: tsuitachi after the name of a month,
        // ichinichi when it stands alone, and ichinichi again as the end of 三十一日. A change to how
        // one is read should be checked against the others.
        QTest::newRow("the first of the month")
            << QStringLiteral("四月一日は") << QStringLiteral("shigatsu(3_3) tsuitachiwa(5_4)") << QString();
        QTest::newRow("one day in kanji, read whole")
            << QStringLiteral("一日に") << QStringLiteral("ichinichini(5_4)") << QString();
        QTest::newRow("a date split by the dictionary")
            << QStringLiteral("五月五日は") << QStringLiteral("gogatsu(3_1) itsUkawa(4_4)") << QString();
        QTest::newRow("two people") << QStringLiteral("二人は") << QStringLiteral("fUtariwa(4_3)") << QString();
        QTest::newRow("small tsu keeps the numeral's accent")
            << QStringLiteral("一個") << QStringLiteral("iclko(3_1)") << QString();
        QTest::newRow("half past") << QStringLiteral("8時半に") << QStringLiteral("hachijihaNni(6_4)") << QString();
        QTest::newRow("seconds, the long vowel apart")
            << QStringLiteral("2秒") << QStringLiteral("nibyoo(3_1)") << QString();
        QTest::newRow("a year") << QStringLiteral("2026年") << QStringLiteral("niseN(3_2) nijuu(3_1) rokuneN(4_2)")
                                << QString();
        QTest::newRow("a bare ten after thousands")
            << QStringLiteral("2010年") << QStringLiteral("niseN(3_2) juuneN(4_1)") << QString();
        QTest::newRow("thousands and tens, not a thousand hours")
            << QStringLiteral("1015円") << QStringLiteral("seNjuugoeN(7_5)") << QString();
        QTest::newRow("a whole date")
            << QStringLiteral("2026年12月31日")
            << QStringLiteral("niseN(3_2) nijuu(3_1) rokuneN(4_2) juunigatsu(5_5) saNjuu(4_1) ichinichi(4_4)")
            << QString();
        // The fourteenth and the twenty-fourth both end in yoclka, but only the bare ten joins it:
        // juuyoclkago is one phrase of six morae, nijuu and yoclkadesU are two.
        QTest::newRow("the fourteenth, one word")
            << QStringLiteral("14日後") << QStringLiteral("juuyoclkago(6_6)") << QString();
        QTest::newRow("the twenty-fourth, tens apart")
            << QStringLiteral("24日です") << QStringLiteral("nijuu(3_1) yoclkadesU(5_4)") << QString();
        QTest::newRow("the thirty-first in kanji is no 一日")
            << QStringLiteral("三十一日") << QStringLiteral("saNjuu(4_1) ichinichi(4_4)") << QString();
        QTest::newRow("a platform") << QStringLiteral("3番線に") << QStringLiteral("saNbaNseNni(7_3)") << QString();
        QTest::newRow("a platform after tens")
            << QStringLiteral("15番線から") << QStringLiteral("juugobaNseNkara(9_4)") << QString();
        QTest::newRow("number one in digits, a numeral and its counter")
            << QStringLiteral("1番のバス") << QStringLiteral("ichibaNno(5_2) basu(2_1)") << QString();
        QTest::newRow("the most in kanji, the dictionary's word")
            << QStringLiteral("一番早い") << QStringLiteral("ichibaN(4_2) hayai(3_2)") << QString();
        QTest::newRow("a floor, not a count read alike")
            << QStringLiteral("2階の部屋") << QStringLiteral("nikaino(4_4) heya(2_2)") << QString();
        // Floor and count have the same phonemes, nikaino, so the accent alone shows which word
        // was taken: 4_4 for 2階, 4_1 for 2回. A summary without the accent would let a mix-up pass.
        QTest::newRow("a count, not a floor read alike")
            << QStringLiteral("2回の電話") << QStringLiteral("nikaino(4_1) deNwa(3_3)") << QString();
        QTest::newRow("a floor in kanji")
            << QStringLiteral("二階の部屋") << QStringLiteral("nikaino(4_4) heya(2_2)") << QString();
        QTest::newRow("a count, then a floor, each its own")
            << QStringLiteral("3回目は2階の部屋") << QStringLiteral("saNkaimewa(6_4) nikaino(4_4) heya(2_2)")
            << QString();
        QTest::newRow("once more, the dictionary's adverb")
            << QStringLiteral("もう一度") << QStringLiteral("mooichido(5_5)") << QString();
        // ッ and ン are morae of their own; long vowels too.
        QTest::newRow("a counter after digits makes the number a numeral")
            << QStringLiteral("コピーを10枚取る") << QStringLiteral("kopiio(4_1) juumai(4_1) toru(2_1)") << QString();
        QTest::newRow("a loanword counter after digits")
            << QStringLiteral("3ページを開く") << QStringLiteral("saNpeejio(6_3) hiraku(3_2)") << QString();
        QTest::newRow("a span with 間, the dictionary's word")
            << QStringLiteral("3年間住む") << QStringLiteral("saNneNkaN(6_3) sumu(2_1)") << QString();
        QTest::newRow("a day read whole, with 間")
            << QStringLiteral("3日間の旅行") << QStringLiteral("miclkakaNno(6_3) ryokoo(3_3)") << QString();
        QTest::newRow("months with 間, the table's accent")
            << QStringLiteral("3ヶ月間休む") << QStringLiteral("saNkagetsUkaN(7_6) yasumu(3_2)") << QString();
        QTest::newRow("one spelling of a counter with its own accent")
            << QStringLiteral("5箇所を見る") << QStringLiteral("gokashoo(4_1) miru(2_1)") << QString();
        // The unit's nucleus is on its third mora, gu. The three morae of gohyaku come before it,
        // so the phrase has it on 3 + 3 = 6 of 8.
        QTest::newRow("a unit in Latin letters keeps its own accent")
            << QStringLiteral("薬を500mg飲む") << QStringLiteral("kUsurio(4_4) gohyakumiriguramu(8_6) nomu(2_1)")
            << QString();
        QTest::newRow("the word before a number, not a proper name")
            << QStringLiteral("毎日3回") << QStringLiteral("mainichI(4_1) saNkai(4_1)") << QString();
        QTest::newRow("a suffix after a counter, not a noun of its own")
            << QStringLiteral("5本目の電車") << QStringLiteral("gohoNmeno(5_2) deNsha(3_3)") << QString();
        QTest::newRow("a suffix the dictionary took with the counter's last kana")
            << QStringLiteral("3ヶ月ごとに") << QStringLiteral("saNkagetsugotoni(8_8)") << QString();
        QTest::newRow("half after hours, a noun of its own")
            << QStringLiteral("2時間半の映画") << QStringLiteral("nijikaN(4_2) haNno(3_1) eega(3_3)") << QString();
        QTest::newRow("a particle after a counter stays")
            << QStringLiteral("7時と8時に") << QStringLiteral("shIchijito(4_2) hachijini(4_2)") << QString();
        QTest::newRow("small tsu") << QStringLiteral("切手を買った") << QStringLiteral("kiclteo(4_4) kaclta(3_3)")
                                   << QString();
        QTest::newRow("n") << QStringLiteral("新聞を読む") << QStringLiteral("shiNbuNo(5_5) yomu(2_1)") << QString();
        QTest::newRow("long vowels") << QStringLiteral("キッチンでコーヒーを飲む")
                                     << QStringLiteral("kiclchiNde(5_1) koohiio(5_3) nomu(2_1)") << QString();
        // Devoicing: between voiceless consonants, at a sentence end where marked, not twice in a row.
        QTest::newRow("devoiced shi") << QStringLiteral("明日です") << QStringLiteral("ashItadesU(5_3)") << QString();
        QTest::newRow("devoiced at the end")
            << QStringLiteral("学生です。") << QStringLiteral("gakUseedesU(6_5)") << QString();
        // Both ki and su stand between voiceless consonants here. Inside one word the earlier
        // vowel is devoiced and the next one stays voiced, hence tekIsutoo. The row on 連絡してね shows
        // the opposite choice where two words meet: ku stays voiced and shi is devoiced.
        QTest::newRow("not twice in a row")
            << QStringLiteral("テキストを読む") << QStringLiteral("tekIsutoo(5_1) yomu(2_1)") << QString();
        // A reading from our table takes the dictionary's entry that says it, with that entry's accent
        // and morae (ひとめ, not イチモク's four morae).
        QTest::newRow("a table's reading, its entry's accent")
            << QStringLiteral("一目で分かる") << QStringLiteral("hItomede(4_2) wakaru(3_2)") << QString();
        // A compound the dictionary keeps as one entry with its parts apart (イチバン:ウエ, 0/4:0/2)
        // is one word of their morae.
        QTest::newRow("a compound entry, its parts joined")
            << QStringLiteral("一番上の棚に") << QStringLiteral("ichibaNueno(7_7) tanani(3_3)") << QString();
        QTest::newRow("the later one where words meet")
            << QStringLiteral("連絡してね") << QStringLiteral("reNraku(4_4) shItene(3_3)")
            << QStringLiteral("reNrakushItene(7_6)");
        // Questions raise the phrase before the question mark, and pauses part breath groups.
        QTest::newRow("question") << QStringLiteral("雨ですか？") << QStringLiteral("amedesUka(5_1)?") << QString();
        // The model's nucleus changes a phoneme too. With the nucleus on ki (3_2) its vowel stays
        // voiced; once the nucleus has moved to o (3_1), ki is devoiced. Devoicing therefore has
        // to be settled after the accent.
        QTest::newRow("two questions") << QStringLiteral("もう起きた？まだ寝てるの？")
                                       << QStringLiteral("moo(2_1) okita(3_2)? | mada(2_1) neteruno(4_2)?")
                                       << QStringLiteral("moo(2_1) okIta(3_1)? | mada(2_1) neteruno(4_2)?");
        // Only the phrase next to the question mark is raised; the two before it stay plain. No |
        // follows, since the utterance ends in sil, which summary leaves out.
        QTest::newRow("question ends a breath group")
            << QStringLiteral("ガスの元栓を閉めましたか？")
            << QStringLiteral("gasuno(3_1) motoseNo(5_5) shimemashItaka(6_3)?") << QString();
    }
    // The rules alone (what the label maker does without its model, and what the model starts from),
    // and the model: numbers, counters and the words told apart by accent stay as the rules say them.
    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, learnt);
        // Both runs below use this one analysis, so a difference between them comes from the label
        // maker and not from the reader.
        const Analysis analysis = m_reader->analyse(normalise(text));
        QCOMPARE(summary(makeLabels(analysis, nullptr)), expected);
        // Checked before the second run, so that a model that can't be had is reported as such and
        // not as a wrong phrase.
        QVERIFY(ProsodyModel::shared());
        // An empty third column means the model must give the rules' answer: 雨が降る is held to the
        // same string twice, 東京都に住んでいます to its own string here.
        QCOMPARE(summary(makeLabels(analysis)), learnt.isEmpty() ? expected : learnt);
    }

    // A counter is the word the dictionary has after a numeral, with its part of speech: the label
    // of the phoneme `phone` (as p-q+r) names its word (C) and the word after it (D).
    void counterWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phone");
        // Field C, a space, then field D. The marks inside differ: C is written a_b+c and D a+b_c,
        // so the two halves can't be swapped.
        QTest::addColumn<QString>("words");
        QTest::newRow("hours are a noun")
            << QStringLiteral("2時間です") << QStringLiteral("i-j+i") << QStringLiteral("02_xx+xx 10+7_2");
        // The word after is に, the same 13+xx_xx as after 1時 below. Were 半 a word of its own, it
        // would stand in D instead.
        QTest::newRow("half past is one word")
            << QStringLiteral("8時半に") << QStringLiteral("i-j+i") << QStringLiteral("15_xx+xx 13+xx_xx");
        QTest::newRow("a counter found by its reading")
            << QStringLiteral("10%です") << QStringLiteral("cl-p+a") << QStringLiteral("15_xx+xx 10+7_2");
        QTest::newRow("one o'clock in digits, a numeral and its counter")
            << QStringLiteral("1時に") << QStringLiteral("i-j+i") << QStringLiteral("15_xx+xx 13+xx_xx");
        // The same phoneme as in the row above, in the same surroundings: what differs is 02 for
        // the kanji word and 15 for the counter after a digit.
        QTest::newRow("one o'clock in kanji, the dictionary's word")
            << QStringLiteral("一時から") << QStringLiteral("i-j+i") << QStringLiteral("02_xx+xx 13+xx_xx");
        QTest::newRow("a day read whole")
            << QStringLiteral("3日です") << QStringLiteral("cl-k+a") << QStringLiteral("02_xx+xx 10+7_2");
        // The words before a number as the dictionary has them before a numeral, not before katakana.
        QTest::newRow("a noun before a number, not a proper name")
            << QStringLiteral("毎日3回") << QStringLiteral("a-i+n") << QStringLiteral("02_xx+xx 05+xx_xx");
        QTest::newRow("a particle before a number, a case particle")
            << QStringLiteral("田中さんと2時に") << QStringLiteral("N-t+o") << QStringLiteral("13_xx+xx 05+xx_xx");
    }
    void counterWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, phone);
        QFETCH(QString, words);
        const QStringList labels = labelsOf(text);
        // The first match is taken, so the phoneme chosen for a row must occur in the word meant
        // before it occurs anywhere else in the text.
        const auto it = std::find_if(labels.cbegin(), labels.cend(), [&](const QString& l) {
            // The search stays in the phoneme part, before the first slash. The ^ and = around it
            // make the names match whole: without the = sign, a-i+n would also take a-i+ny.
            return l.section(u'/', 0, 0).contains(u'^' + phone + u'=');
        });
        QVERIFY2(it != labels.cend(), qPrintable(labels.join(u'\n')));
        QCOMPARE(field(*it, u'C') + u' ' + field(*it, u'D'), words);
    }

    // Every label holds the context of the whole utterance, and the labels say the reading's morae.
    void utteranceContext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one phrase") << QStringLiteral("おはよう");
        QTest::newRow("pauses") << QStringLiteral("起きて、起きて。朝ですよ！");
        QTest::newRow("an alarm line") << QStringLiteral("07:30     会議は10時から");
        QTest::newRow("Latin and numbers") << QStringLiteral("Slackで20%OFFのお知らせ");
        QTest::newRow("volitional u") << QStringLiteral("そろそろ寝よう");
    }
    void utteranceContext()
    {
        QFETCH(QString, text);
        const QStringList labels = labelsOf(text);
        QVERIFY(labels.size() > 2);
        // K is breath groups, accent phrases and morae, as in 2+6-26, where the part after the
        // dash is 26. It describes the whole utterance, so the first label's serves as the measure
        // for the rest.
        const QString k = field(labels.front(), u'K');
        const int moras = k.section(u'-', 1).toInt();
        // The label maker's total against a count made from the reader's own kana, so a mora
        // dropped or doubled on the way to the labels shows up.
        QCOMPARE(moras, morae(m_reader->reading(text)));
        int pauses = 0;
        for (const QString& label : labels) {
            QCOMPARE(field(label, u'K'), k);
            if (label.contains(QStringLiteral("-pau+")))
                ++pauses;
        }
        QCOMPARE(k.section(u'+', 0, 0).toInt(), pauses + 1); // one breath group more than pauses
        QVERIFY(labels.front().contains(QStringLiteral("-sil+")));
        QVERIFY(labels.back().contains(QStringLiteral("-sil+")));
    }

    void nothingToSay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("symbols only") << QStringLiteral("！？、。・…★☆※〒♪()「」『』【】");
        QTest::newRow("spaces") << QStringLiteral("    　　");
    }
    void nothingToSay()
    {
        QFETCH(QString, text);
        // Not even the opening and closing sil are made when there is nothing to say.
        QVERIFY(labelsOf(text).isEmpty());
        // The list of chunks must itself be empty; one chunk without labels would fail here.
        QVERIFY(makeLabelChunks(m_reader->analyse(normalise(text))).isEmpty());
    }

    // A text of 4 096 characters: every phoneme labelled, positions counted to the end.
    void longText()
    {
        const QString sentence = QStringLiteral("明日の朝は七時に起きて、駅まで歩いて行きます。");
        QString text;
        while (text.size() < 4096)
            text += sentence;
        // The sentence has 23 characters, so the loop stops at 179 copies, 4117 characters. The
        // cut leaves 178 whole sentences and 明日, so the text ends in the middle of a sentence with
        // a short breath group.
        text.truncate(4096);
        const QStringList labels = labelsOf(text);
        QVERIFY(labels.size() > 4096);
        const QString k = field(labels.front(), u'K');
        const QStringList parts = k.split(QRegularExpression(QStringLiteral("[+-]")));
        // Also guards parts[2] below.
        QCOMPARE(parts.size(), 3);
        // The last breath group is the last one counted, and ends with the last mora.
        const QString i = field(labels[labels.size() - 2], u'I');
        // The last label is the closing sil, so the one before it belongs to the last phoneme. The
        // figure between + and & is the breath group's place counted from the end, which is 1 for
        // the last.
        QCOMPARE(i.section(u'@', 1).section(u'+', 1, 1).section(u'&', 0, 0), QStringLiteral("1"));
        // The group's first mora, counted through the utterance, plus its number of morae, less
        // one, is its last mora. A group that starts at mora 21 and has 6 ends at 21 + 6 - 1 = 26.
        // This must equal the total in K, so a figure capped in a long text would fail.
        QCOMPARE(i.section(u'|', 1).section(u'+', 0, 0).toInt() + i.section(u'-', 1).section(u'@', 0, 0).toInt() - 1,
                 parts[2].toInt());
        // The third figure of A counts the mora from the end of its accent phrase, so the last
        // phoneme must have 1.
        QCOMPARE(field(labels[labels.size() - 2], u'A').section(u'+', 2).toInt(), 1);
    }

    // The chunks are the labels cut after each pause: nothing lost, nothing doubled.
    void chunks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieces");
        QTest::newRow("one breath group") << QStringLiteral("おはようございます") << 1;
        QTest::newRow("three") << QStringLiteral("起きて、起きて。朝ですよ") << 3;
        // A question mark at the very end opens no further chunk.
        QTest::newRow("question") << QStringLiteral("起きた？") << 1;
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
            // back() needs a chunk with at least one label. The closing pau belongs to the chunk
            // before it and not to the one after.
            QVERIFY(chunk.back().contains(QStringLiteral("-pau+")) || chunk.back().contains(QStringLiteral("-sil+")));
            joined += chunk;
        }
        // Compared with the labels of the whole text, so each chunk must keep the positions and
        // totals of the full utterance. Chunks labelled one by one, each with its own K, would not
        // match.
        QCOMPARE(joined, makeLabels(analysis));
        QVERIFY(chunks.front().front().contains(QStringLiteral("-sil+")));
    }

    // An analysis made by hand, with words the dictionary never gave: still labels, never a crash.
    void handMadeAnalysis()
    {
        Analysis analysis;
        Word odd;
        odd.surface = QStringLiteral("x");
        odd.pronunciation = QStringLiteral("ーーンッ"); // starts with a lengthening: nothing before it to lengthen
        // Far past the word's end. The result below shows it as the last mora, 2_2.
        odd.accent = 99;
        odd.chainRule = QStringLiteral("F2@-7/名詞%C1");
        analysis << odd;
        Word pause;
        pause.pause = u'？';
        // Two pauses in a row give a single | in the result, and the question mark raises the
        // phrase before them.
        analysis << pause << pause;
        Word word;
        word.pronunciation = QStringLiteral("アメ");
        word.accent = 1;
        word.pos = {QStringLiteral("名詞"), QStringLiteral("一般"), QStringLiteral("*"), QStringLiteral("*")};
        analysis << word;
        const QStringList labels = makeLabels(analysis);
        QVERIFY(!labels.isEmpty());
        // Of ーーンッ the two leading ー are dropped, leaving N and cl, two morae. The ordinary word
        // after the pauses is not disturbed: ame(2_1), with the accent it was given.
        QCOMPARE(summary(labels), QStringLiteral("Ncl(2_2)? | ame(2_1)"));
    }
};

// A QCoreApplication is enough here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLabels)
#include "tst_labels.moc"
