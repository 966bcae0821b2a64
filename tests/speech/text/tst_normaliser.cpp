// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Normaliser.h"

#include "Counters.h"
#include "SpeechTables.h"

#include <QRegularExpression>
#include <QTest>

using kanetoki::speech::normalise;

class TestNormaliser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data();
    void numbers();
    void counters_data();
    void counters();
    void times_data();
    void times();
    void textAndSymbols_data();
    void textAndSymbols();
    void nothingLeftToSpellOut_data();
    void nothingLeftToSpellOut();
    void longText();
    void everyTableLineParses();
    void badCounterLines_data();
    void badCounterLines();
};

static void addRows(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows)
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    for (const auto& [text, expected] : rows) {
        const QString t = QString::fromUtf16(text);
        QTest::newRow(t.left(40).toUtf8().constData()) << t << QString::fromUtf16(expected);
    }
}

void TestNormaliser::numbers_data()
{
    addRows({
        {u"0", u"ゼロ"},
        {u"7", u"ナナ"},
        {u"9", u"キュー"},
        {u"10", u"ジュー"},
        {u"11", u"ジューイチ"},
        {u"100", u"ヒャク"},
        {u"300", u"サンビャク"},
        {u"600", u"ロッピャク"},
        {u"800", u"ハッピャク"},
        {u"1000", u"セン"},
        {u"3000", u"サンゼン"},
        {u"8000", u"ハッセン"},
        {u"10000", u"イチマン"},
        {u"10000000", u"センマン"},
        {u"100000000", u"イチオク"},
        {u"1000000000000", u"イッチョー"},
        {u"8000000000000", u"ハッチョー"},
        {u"10000000000000", u"ジュッチョー"},
        {u"9999999999999999",
         u"キューセンキューヒャクキュージューキューチョーキューセンキューヒャクキュージューキューオク"
         u"キューセンキューヒャクキュージューキューマンキューセンキューヒャクキュージューキュー"},
        {u"10000000000000000", u"イチゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロゼロ"},
        {u"１２３", u"ヒャクニジューサン"},
        {u"0120", u"ゼロイチニーゼロ"},
        {u"1,000", u"セン"},
        {u"12,345,678", u"センニヒャクサンジューヨンマンゴセンロッピャクナナジューハチ"},
        {u"1,2", u"イチ、ニ"},
        {u"3.14", u"サンテンイチヨン"},
        {u"1.5", u"イッテンゴ"},
        {u"0.5", u"レイテンゴ"},
        {u"-5", u"マイナスゴ"},
        {u"A-5", u"エー、ゴ"},
        {u"1万", u"イチマン"},
        {u"3万5千", u"サンマンゴセン"},
        {u"1億2000万", u"イチオクニセンマン"},
        {u"5千", u"ゴセン"},
        {u"①", u"イチ"},
        {u"7〜8", u"ナナからハチ"},
        {u"090-1234-5678", u"ゼロキューゼロ、イチニーサンヨン、ゴーロクナナハチ"},
        {u"3-2", u"サン、ニー"},
        // Digits after a word that names a code are said one by one; a count or amount stays one.
        {u"内線214", u"内線ニーイチヨン"},
        {u"内線214番", u"内線ニーイチヨンバン"},
        {u"214番の部屋", u"ニヒャクジューヨンバン<番>の部屋"},
        {u"請求書1111", u"請求書イチイチイチイチ"},
        {u"部屋の305", u"部屋のサンゼロゴー"},
        {u"内線番号：4021", u"内線番号、ヨンゼロニーイチ"},
        {u"部屋2つ", u"部屋フタツ"},
        {u"部屋1", u"部屋イチ"},
        {u"電話1万", u"電話イチマン"},
    });
}

// <回> in an expected reading: the mark of the counter the normaliser chose, where two read alike.
static QString withMarks(QString expected)
{
    const auto& table = kanetoki::speech::CounterTable::instance();
    static const QRegularExpression mark(QStringLiteral("<([^>]+)>"));
    for (auto m = mark.match(expected); m.hasMatch(); m = mark.match(expected)) {
        const auto& row = table.spelled(m.captured(1));
        if (!row.sharesReading)
            qFatal("<%s> in an expected reading: that counter shares its reading with no other",
                   qPrintable(m.captured(1)));
        expected.replace(m.capturedStart(), m.capturedLength(), table.markOf(row));
    }
    return expected;
}

void TestNormaliser::numbers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalise(text), withMarks(expected));
}

void TestNormaliser::counters_data()
{
    addRows({
        {u"0時", u"レイジ"},
        {u"4時", u"ヨジ"},
        {u"7時", u"シチジ"},
        {u"9時", u"クジ"},
        {u"14時", u"ジューヨジ"},
        {u"19時", u"ジュークジ"},
        {u"07時", u"シチジ"},
        {u"１分", u"イップン"},
        {u"2分", u"ニフン"},
        {u"３分", u"サンプン"},
        {u"4分", u"ヨンプン"},
        {u"5分", u"ゴフン"},
        {u"6分", u"ロップン"},
        {u"7分", u"ナナフン"},
        {u"8分", u"ハップン"},
        {u"9分", u"キューフン"},
        {u"１０分", u"ジュップン"},
        {u"20分", u"ニジュップン"},
        {u"100分", u"ヒャップン"},
        {u"30秒", u"サンジュービョー"},
        {u"1時間", u"イチジカン"},
        {u"4時間", u"ヨジカン"},
        {u"9時間", u"クジカン"},
        {u"1日", u"イチニチ"},
        {u"4月1日", u"シガツツイタチ"},
        {u"来月の1日", u"来月のツイタチ"},
        {u"1日中", u"一日中"},
        {u"1年中", u"一年中"},
        {u"11日中", u"ジューイチニチ中"},
        {u"8日", u"ヨーカ"},
        {u"11日", u"ジューイチニチ"},
        {u"14日", u"ジューヨッカ"},
        {u"17日", u"ジューシチニチ"},
        {u"20日", u"ハツカ"},
        {u"24日", u"ニジューヨッカ"},
        {u"7月", u"シチガツ"},
        {u"9月", u"クガツ"},
        {u"12月", u"ジューニガツ"},
        {u"1ヶ月", u"イッカゲツ"},
        {u"1か月", u"イッカゲツ"},
        {u"10ヵ月", u"ジュッカゲツ"},
        {u"4年", u"ヨネン"},
        {u"2024年", u"ニセンニジューヨネン"},
        {u"1人", u"ヒトリ"},
        {u"2人", u"フタリ"},
        {u"3人", u"サンニン"},
        {u"4人", u"ヨニン"},
        {u"21人", u"ニジューイチニン"},
        {u"1回", u"イッカイ<回>"},
        {u"3回", u"サンカイ<回>"},
        {u"6回", u"ロッカイ<回>"},
        {u"10回", u"ジュッカイ<回>"},
        {u"1個", u"イッコ<個>"},
        {u"100個", u"ヒャッコ<個>"},
        {u"1本", u"イッポン"},
        {u"3本", u"サンボン"},
        {u"4本", u"ヨンホン"},
        {u"6本", u"ロッポン"},
        {u"８本", u"ハッポン"},
        {u"10本", u"ジュッポン"},
        {u"300本", u"サンビャッポン"},
        {u"1000本", u"センボン"},
        {u"4円", u"ヨエン"},
        {u"1,000円", u"センエン"},
        {u"1万円", u"イチマンエン"},
        {u"38度", u"サンジューハチド"},
        {u"0度", u"レイド"},
        {u"0人", u"ゼロニン"},
        {u"25℃", u"ニジューゴド"},
        {u"1階", u"イッカイ<階>"},
        {u"3階", u"サンガイ<階>"},
        {u"1歳", u"イッサイ"},
        {u"6歳", u"ロクサイ"},
        {u"8歳", u"ハッサイ"},
        {u"20歳", u"ハタチ"},
        {u"21歳", u"ニジューイッサイ"},
        {u"10%", u"ジュッパーセント"},
        {u"５０％", u"ゴジュッパーセント"},
        {u"3つ", u"ミッツ"},
        {u"3分後", u"サンプンゴ"},
        {u"2日後", u"フツカゴ"},
        {u"5分前", u"ゴフンマエ"},
        {u"3本前", u"サンボン前"},
        {u"3本後", u"サンボン後"},
        {u"1.5時間", u"イッテンゴジカン"},
        {u"7時〜8時", u"シチジからハチジ"},
        // Numbers in kanji before a counter
        {u"七時", u"シチジ"},
        {u"四時", u"ヨジ"},
        {u"三十分", u"サンジュップン"},
        {u"一回", u"イッカイ<回>"},
        {u"二人で", u"フタリで"},
        {u"お一人様", u"おヒトリ様"},
        {u"毎日一回", u"毎日イッカイ<回>"},
        {u"午後三時", u"午後サンジ"},
        {u"第一回", u"第イッカイ<回>"},
        {u"三日後", u"ミッカゴ"},
        {u"四月一日", u"シガツツイタチ"},
        {u"二千二十六年", u"ニセンニジューロクネン"},
        {u"1千五百円", u"センゴヒャクエン"}, // digits with 千, then kanji: read on as a new number
        {u"1千千時", u"センセンジ"},
        {u"二〇二六年", u"ニセンニジューロクネン"},
        {u"五百円", u"ゴヒャクエン"},
        // The sound changes of the counters alarms use: p after a small っ or ん, b or z after ん
        {u"1万歩", u"イチマンポ"},
        {u"4歩", u"ヨンホ"},
        {u"十歩", u"ジュッポ"},
        {u"3杯", u"サンバイ<杯>"},
        {u"一杯", u"イッパイ"},
        {u"六匹", u"ロッピキ"},
        {u"4匹", u"ヨンヒキ"},
        {u"一泊二日", u"イッパクフツカ"},
        {u"一円一円", u"イチエンイチエン"}, // read the same way again once the first is katakana
        {u"1一'分", u"イチイップン"}, // a quote says nothing and parts nothing
        {u"3泊", u"サンパク"},
        {u"8冊", u"ハッサツ"},
        {u"6冊", u"ロクサツ"},
        {u"6件", u"ロッケン<件>"},
        {u"3軒", u"サンゲン<軒>"},
        {u"1軒", u"イッケン<軒>"},
        {u"2袋", u"フタフクロ"},
        {u"一週間後", u"イッシューカンゴ"},
        {u"第2週", u"第ニシュー<週>"},
        {u"10通", u"ジュッツー"},
        {u"1通り", u"ヒトトーリ"},
        {u"3通り", u"サントーリ"},
        {u"一着", u"イッチャク"},
        {u"3足", u"サンゾク"},
        {u"4足", u"ヨンソク"},
        {u"1曲", u"イッキョク<曲>"},
        {u"一箇所", u"イッカショ<箇所>"},
        {u"3か所", u"サンカショ<か所>"},
        {u"十分前", u"ジュップンマエ"},
        {u"十分間", u"ジュップンカン"},
        // 何 before a counter: how many, with the counter's change after ん
        {u"何分待つ", u"ナンプン待つ"},
        {u"何本", u"ナンボン"},
        {u"何杯目", u"ナンバイ目"},
        {u"何階", u"ナンガイ"},
        {u"何回", u"ナンカイ"},
        {u"何分後", u"ナンプンゴ"},
        {u"何kg", u"ナンキロ"},
        {u"何か", u"何か"},
        {u"何曜日", u"何曜日"},
        {u"20回×3セット", u"ニジュッカイ<回>カケルサンセット"},
        {u"100均で買う", u"ヒャッキンで買う"},
        {u"¥100均", u"ヒャッキン"},
        {u"100均〜", u"ヒャッキンから"},
        {u"1100均", u"センヒャク均"},
        {u"3×4", u"サンカケルヨン"},
        {u"×3", u"、サン"},
        // Fractions
        {u"5分の1", u"ゴブンのイチ"},
        {u"三分の一", u"サンブンの一"},
        // ... but not where the kanji are a word of their own or part of one
        {u"十分休む", u"十分休む"},
        {u"一日中", u"一日中"},
        {u"一人暮らし", u"一人暮らし"},
        {u"一足先に", u"一足先に"},
        {u"統一時間", u"統一時間"},
        {u"一緒", u"一緒"},
        {u"一つ", u"一つ"},
        {u"二三人", u"二三人"},
        {u"十百分", u"十百分"},
        // Units and currencies as alarm texts write them
        {u"10km", u"ジュッキロ"},
        {u"1.5kg", u"イッテンゴキロ"},
        {u"6cm", u"ロクセンチ"},
        {u"8cm", u"ハッセンチ"},
        {u"60mg", u"ロクジューミリグラム"},
        {u"５００ｍｌ", u"ゴヒャクミリリットル"},
        {u"2L", u"ニリットル"},
        {u"100g", u"ヒャクグラム"},
        {u"200kcal", u"ニヒャッキロカロリー"},
        {u"3F", u"サンガイ<階>"},
        {u"B1F", u"チカイッカイ<階>"},
        {u"B1", u"ビーイチ"},
        {u"5kgs", u"ゴケージーエス"},
        {u"3gb", u"サンジービー"},
        {u"¥500", u"ゴヒャクエン"},
        {u"￥1,500", u"センゴヒャクエン"},
        {u"¥4", u"ヨエン"},
        {u"¥500円", u"ゴヒャクエン"},
        {u"$20", u"ニジュードル"},
        {u"€3", u"サンユーロ"},
        {u"¥ 500", u"、ゴヒャク"},
        {u"2h", u"ニジカン"},
        {u"30min", u"サンジュップン"},
        {u"10sec", u"ジュービョー"},
        {u"5hours", u"ゴエイチオーユーアールエス"},
    });
}

void TestNormaliser::counters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expected = withMarks(expected);
    QCOMPARE(normalise(text), expected);
    QCOMPARE(normalise(expected), expected); // a second pass keeps the marks
}

void TestNormaliser::times_data()
{
    addRows({
        {u"7:30", u"シチジサンジュップン"},
        {u"07:30", u"シチジサンジュップン"},
        {u"１２：００", u"ジューニジ"},
        {u"0:00", u"レイジ"},
        {u"7:05", u"シチジゴフン"},
        {u"23:59", u"ニジューサンジゴジューキューフン"},
        {u"12:34:56", u"ジューニジサンジューヨンプンゴジューロクビョー"},
        {u"10:30:00", u"ジュージサンジュップン"},
        {u"7:30am", u"午前シチジサンジュップン"},
        {u"10:00〜11:30", u"ジュージからジューイチジサンジュップン"},
        {u"10:00～11:00", u"ジュージからジューイチジ"},
        {u"3:00 PM", u"午後サンジ"},
        {u"PM3:00", u"午後サンジ"},
        {u"AM 9:00", u"午前クジ"},
        {u"am7時", u"午前シチジ"},
        {u"pm13時", u"ピーエムジューサンジ"},
        {u"10:00-11:00", u"ジュージからジューイチジ"},
        {u"9:00–12:30", u"クジからジューニジサンジュップン"},
        // Not clock times: the colon is a pause and the digits are plain numbers.
        {u"25:00", u"ニジューゴ、ゼロゼロ"},
        {u"7:3", u"ナナ、サン"},
        {u"7:60", u"ナナ、ロクジュー"},
        {u"07:30     起きろ", u"シチジサンジュップン、起きろ"},
        {u"12:00     あっ！、１２時やで、ごはんにしようかー", u"ジューニジ、あっ。ジューニジやで、ごはんにしようかー"},
        {u"06:00     6時に起きる", u"ロクジ、ロクジに起きる"},
        // Dates and days of the week
        {u"9時〜 面談", u"クジから、面談"},
        {u"100円〜", u"ヒャクエンから"},
        {u"12/25〜", u"ジューニガツニジューゴニチから"},
        {u"12/25", u"ジューニガツニジューゴニチ"},
        {u"1/1", u"イチガツツイタチ"},
        {u"４/２０", u"シガツハツカ"},
        {u"2026/12/25", u"ニセンニジューロクネンジューニガツニジューゴニチ"},
        {u"2026-01-04", u"ニセンニジューロクネンイチガツヨッカ"},
        {u"4月1日(火)", u"シガツツイタチ、カヨービ"},
        {u"12/25（金）に会議", u"ジューニガツニジューゴニチ、キンヨービに会議"},
        {u"4/1(火)10時", u"シガツツイタチ、カヨービ、ジュージ"},
        {u"ゴミ出し(月・木)", u"ゴミ出し、ゲツヨービ、モクヨービ"},
        {u"第3月曜日", u"第サン月曜日"},
        {u"月〜金", u"ゲツからキン"},
        {u"毎週月・木", u"毎週ゲツ、モク"},
        {u"ゴミ出しは月水金", u"ゴミ出しはゲツスイキン"},
        {u"毎週火木", u"毎週カモク"},
        {u"今月水道代", u"今月水道代"},
        {u"月月千月", u"ゲツゲツセンガツ"}, // as a second pass reads it once 千月 is katakana
        {u"3.15(金)", u"サンガツジューゴニチ、キンヨービ"},
        {u"R6.4.1", u"令和ロクネンシガツツイタチ"},
        {u"小さじ1/2", u"小さじニブンノイチ"},
        {u"月〜金曜日", u"ゲツから金曜日"},
        {u"水・お茶", u"水、お茶"},
        {u"お月・見", u"お月、見"},
        {u"3月3日", u"サンガツミッカ"},
        {u"(株)田中", u"カブシキガイシャ田中"},
        {u"No.5", u"ナンバーゴ"},
        // Not dates: they stay numbers
        {u"13/45", u"ジューサン、ヨンジューゴ"},
        {u"1/2/3", u"イチ、ニ、サン"},
        {u"12/32", u"ジューニ、サンジューニ"},
        {u"2026-1-4", u"ニーゼロニーロク、イチ、ヨン"},
        {u"(水曜)", u"、水曜、"},
    });
}

void TestNormaliser::times()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalise(text), expected);
    QCOMPARE(normalise(expected), expected); // a second pass reads it the same
}

void TestNormaliser::textAndSymbols_data()
{
    addRows({
        {u"", u""},
        {u"、", u"、"},
        {u"。。。", u"。"},
        {u"！？", u"？"},
        {u"起きろ", u"起きろ"},
        {u"ｺｰﾋｰ", u"コーヒー"},
        {u"起きろ！", u"起きろ。"},
        {u"本当？", u"本当？"},
        {u"えー", u"えー"},
        {u"すごい〜", u"すごいー"},
        {u"「会議」の準備", u"、会議の準備"},
        {u"（仮）打ち合わせ", u"、仮、打ち合わせ"},
        {u"【重要】会議", u"、重要、会議"},
        {u"「一」か月", u"、一、か月"},
        {u"〜", u"、"},
        {u"★会議★", u"、会議、"},
        {u"「会議」", u"、会議、"},
        {u"会議・打ち合わせ", u"会議、打ち合わせ"},
        {u"待って…", u"待って。"},
        {u"\"OK\"", u"オーケー"},
        {u"OK", u"オーケー"},
        {u"ok", u"オーケー"},
        {u"PC", u"ピーシー"},
        {u"ＮＨＫ", u"エヌエイチケー"},
        {u"Zoom会議", u"ズーム会議"},
        {u"xyz", u"エックスワイゼット"},
        {u"Good morning", u"グッドモーニング"},
        {u"A&B", u"エー、ビー"},
        {u"Wi-Fi", u"ワイファイ"},
        {u"A-B", u"エー、ビー"},
        {u"Mr.Smith", u"ミスターエスエムアイティーエイチ"},
        {u"end.", u"イーエヌディー。"},
        {u"会議\t始まる", u"会議、始まる"},
        {u"会議😀", u"会議、にっこり笑う、"},
        {u"100%", u"ヒャクパーセント"},
        {u"%", u"、"},
        // w after Japanese is a laugh; anywhere else a letter
        {u"がんばれｗ", u"がんばれ"},
        {u"草www。", u"草。"},
        {u"W杯", u"ダブリュー杯"},
        {u"ABCｗ", u"エービーシーダブリュー"},
        {u"起きて〜！", u"起きてー。"},
    });
}

void TestNormaliser::textAndSymbols()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalise(text), expected);
}

// Whatever the text, no digit, Latin letter or symbol is left for the synthesiser to spell by name.
void TestNormaliser::nothingLeftToSpellOut_data()
{
    QTest::addColumn<QString>("text");
    const QList<const char16_t*> texts = {u"07:30     起きろ！！",
                                          u"会議＠３階（A-12室）",
                                          u"$100 #1 *2 +3 =4 /5 \\6 |7 <8> ^9 _0",
                                          u"ｈｔｔｐ://example.com/a?b=c",
                                          u"1e10",
                                          u"3.",
                                          u".5",
                                          u"1,",
                                          u",000",
                                          u"99:99",
                                          u"12345678901234567890",
                                          u"ABCdefGHI",
                                          u"Ⅻ時",
                                          u"²³",
                                          u"㍉㌔",
                                          u"♪☆※→",
                                          u"ｰ",
                                          u"  "};
    for (const char16_t* t : texts) {
        const QString text = QString::fromUtf16(t);
        QTest::newRow(text.toUtf8().constData()) << text;
    }
}

void TestNormaliser::nothingLeftToSpellOut()
{
    QFETCH(QString, text);
    const QString out = normalise(text);
    static const QRegularExpression leftOver(QStringLiteral("[0-9A-Za-z!-/:-@\\[-`{-~]"));
    QVERIFY2(!out.contains(leftOver), qPrintable(out));
}

void TestNormaliser::longText()
{
    const QString unit = QString::fromUtf16(u"7時に起きる。");
    const QString expected = QString::fromUtf16(u"シチジに起きる。").repeated(20000);
    QCOMPARE(normalise(unit.repeated(20000)), expected);
}

// The tables compiled in: a line that does not parse is left out at run time, so it has to fail here.
void TestNormaliser::everyTableLineParses()
{
    const QStringList errors = kanetoki::speech::tables::tableErrors();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

void TestNormaliser::badCounterLines_data()
{
    QTest::addColumn<QString>("line");
    const std::initializer_list<const char16_t*> lines = {
        u"本", // no reading
        u"本 ほん", // not katakana
        u"本 ホン ッ:3", // 3 never takes a small っ
        u"本 ホン ッ:1,6,8=ぽん", // the form is no reading
        u"本 ホン ン:3,1000", // ン needs a form
        u"本 ホン ン:6=ボン", // 6 does not end in ん
        u"本 ホン ~10=ジューホン", // ~ takes a single digit
        u"本 ホン 1=", // empty reading
        u"本 ホン sign=$$", // a sign is one character
        u"本 ホン keep=本棚", // no numeral before the counter
        u"本 ホン keep=一冊", // not this counter
        u"本 ホン spann", // unknown field
        u"- ホン", // no spelling and no sign
        u"時 ホン", // 時 is already a counter
        u"ｋｍ キロ", // NFKC turns the spelling into km
    };
    for (const char16_t* line : lines)
        QTest::newRow(QString::fromUtf16(line).toUtf8().constData()) << QString::fromUtf16(line);
}

// A bad line is reported with its place and left out; the lines around it still count.
void TestNormaliser::badCounterLines()
{
    QFETCH(QString, line);
    const QString text
        = QStringLiteral("# a comment\n時 ジ 0=レイジ\n") + line + QStringLiteral("\n回 カイ ッ:1,6,8,10,100\n");
    const kanetoki::speech::CounterTable table(text.toUtf8(), QStringLiteral("test.txt"));
    QCOMPARE(table.errors().size(), 1 + 5); // the line, and the five date and time counters missing
    QVERIFY2(table.errors().front().startsWith(QStringLiteral("test.txt:3: ")), qPrintable(table.errors().front()));
    QCOMPARE(table.rows().size(), size_t(2));
    QCOMPARE(table.spelled(QStringLiteral("回")).reading, QStringLiteral("カイ"));
}

QTEST_GUILESS_MAIN(TestNormaliser)
#include "tst_normaliser.moc"
