#include "Normaliser.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

// Numbers come out in katakana as they are spoken (ジュー, not じゅう): MeCab passes katakana through
// unchanged, whereas hiragana such as "はっぽん" could be split into the particle は and read ワ.

namespace kanetoki::speech {
namespace {

constexpr std::uint64_t kLargestNumber = 9999'9999'9999'9999ULL; // up to 兆

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLatin(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isKana(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x309F) || (u >= 0x30A1 && u <= 0x30FF);
}

bool isKanji(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || u == u'々' || u == u'〆';
}

bool isJapanese(QChar c)
{
    return isKana(c) || isKanji(c);
}

const std::array<QString, 10> kDigit = {u"ゼロ"_qs, u"イチ"_qs, u"ニ"_qs,   u"サン"_qs, u"ヨン"_qs,
                                        u"ゴ"_qs,   u"ロク"_qs, u"ナナ"_qs, u"ハチ"_qs, u"キュー"_qs};

// One word of a number: a digit used as a multiplier or on its own, or a unit.
enum class Unit
{
    None,
    Ten,
    Hundred,
    Thousand,
    Man,
    Oku,
    Chou
};

struct Word
{
    int digit = 0; // 1..9 when this is a digit word
    Unit unit = Unit::None;
    QString text;
};

// The words of n (0 < n ≤ kLargestNumber), with the sound changes inside the number already
// made (サンビャク, ハッセン, イッチョー); a counter may still change the last word.
QList<Word> numberWords(std::uint64_t n)
{
    QList<Word> words;
    const std::array<std::pair<std::uint64_t, Unit>, 4> groups = {
        {{1'0000'0000'0000ULL, Unit::Chou}, {1'0000'0000ULL, Unit::Oku}, {1'0000ULL, Unit::Man}, {1ULL, Unit::None}}};
    for (const auto& [size, big] : groups) {
        const int g = static_cast<int>((n / size) % 10000);
        if (g == 0)
            continue;
        const int th = g / 1000, hu = (g / 100) % 10, te = (g / 10) % 10, on = g % 10;
        if (th) {
            if (th == 3)
                words.append({3, Unit::None, u"サン"_qs}), words.append({0, Unit::Thousand, u"ゼン"_qs});
            else if (th == 8)
                words.append({8, Unit::None, u"ハッ"_qs}), words.append({0, Unit::Thousand, u"セン"_qs});
            else {
                if (th != 1)
                    words.append({th, Unit::None, kDigit[th]});
                words.append({0, Unit::Thousand, u"セン"_qs});
            }
        }
        if (hu) {
            if (hu == 3)
                words.append({3, Unit::None, u"サン"_qs}), words.append({0, Unit::Hundred, u"ビャク"_qs});
            else if (hu == 6)
                words.append({6, Unit::None, u"ロッ"_qs}), words.append({0, Unit::Hundred, u"ピャク"_qs});
            else if (hu == 8)
                words.append({8, Unit::None, u"ハッ"_qs}), words.append({0, Unit::Hundred, u"ピャク"_qs});
            else {
                if (hu != 1)
                    words.append({hu, Unit::None, kDigit[hu]});
                words.append({0, Unit::Hundred, u"ヒャク"_qs});
            }
        }
        if (te) {
            if (te != 1)
                words.append({te, Unit::None, kDigit[te]});
            words.append({0, Unit::Ten, u"ジュー"_qs});
        }
        if (on)
            words.append({on, Unit::None, kDigit[on]});
        if (big == Unit::Man)
            words.append({0, Unit::Man, u"マン"_qs});
        else if (big == Unit::Oku)
            words.append({0, Unit::Oku, u"オク"_qs});
        else if (big == Unit::Chou) {
            // 一兆 いっちょう, 八兆 はっちょう, 十兆 じゅっちょう
            Word& last = words.last();
            if (last.digit == 1)
                last.text = u"イッ"_qs;
            else if (last.digit == 8)
                last.text = u"ハッ"_qs;
            else if (last.unit == Unit::Ten)
                last.text = u"ジュッ"_qs;
            words.append({0, Unit::Chou, u"チョー"_qs});
        }
    }
    return words;
}

QString join(const QList<Word>& words, qsizetype count)
{
    QString s;
    for (qsizetype i = 0; i < count; ++i)
        s += words[i].text;
    return s;
}

QString plainNumber(std::uint64_t n)
{
    if (n == 0)
        return kDigit[0];
    const QList<Word> words = numberWords(n);
    return join(words, words.size());
}

// The last word with a small っ where a counter beginning with k, s, t or h asks for it.
QString geminated(const Word& w, bool onOne, bool onSix, bool onEight, bool onTen, bool onHundred)
{
    if (w.digit == 1 && onOne)
        return u"イッ"_qs;
    if (w.digit == 6 && onSix)
        return u"ロッ"_qs;
    if (w.digit == 8 && onEight)
        return u"ハッ"_qs;
    if (w.unit == Unit::Ten && onTen)
        return u"ジュッ"_qs;
    if (w.unit == Unit::Hundred && onHundred)
        return w.text.chopped(1) + u'ッ';
    return {};
}

bool endsInN(const QString& s)
{
    return s.endsWith(u'ン');
}

enum class Counter
{
    Ji,
    Jikan,
    Fun,
    Byou,
    Nichi,
    Gatsu,
    Kagetsu,
    Nen,
    Nin,
    Kai,
    Ko,
    Hon,
    En,
    Do,
    Gai,
    Sai,
    Percent,
    Tsu,
    Kilo,
    Centi,
    Milli,
    Gram,
    Litre,
    Millilitre,
    Milligram,
    Kilocalorie,
    Dollar,
    Euro,
    Pound,
    Ho,
    Hai,
    Hiki,
    Haku,
    Satsu,
    Ken,
    Shuukan,
    Shuu,
    Tsuu,
    Chaku,
    Soku,
    Kyoku,
    Kasho,
    Toori
};

struct CounterName
{
    QString text;
    Counter counter;
};

// Longest first, so that 時間 wins over 時 and ヶ月 over 月.
const QList<CounterName>& counterNames()
{
    static const QList<CounterName> names = {
        {u"時間"_qs, Counter::Jikan},
        {u"ヶ月"_qs, Counter::Kagetsu},
        {u"ケ月"_qs, Counter::Kagetsu},
        {u"ヵ月"_qs, Counter::Kagetsu},
        {u"カ月"_qs, Counter::Kagetsu},
        {u"か月"_qs, Counter::Kagetsu},
        {u"箇月"_qs, Counter::Kagetsu},
        {u"週間"_qs, Counter::Shuukan},
        {u"通り"_qs, Counter::Toori},
        {u"ヶ所"_qs, Counter::Kasho},
        {u"ケ所"_qs, Counter::Kasho},
        {u"ヵ所"_qs, Counter::Kasho},
        {u"カ所"_qs, Counter::Kasho},
        {u"か所"_qs, Counter::Kasho},
        {u"箇所"_qs, Counter::Kasho},
        {u"時"_qs, Counter::Ji},
        {u"分"_qs, Counter::Fun},
        {u"秒"_qs, Counter::Byou},
        {u"日"_qs, Counter::Nichi},
        {u"月"_qs, Counter::Gatsu},
        {u"年"_qs, Counter::Nen},
        {u"人"_qs, Counter::Nin},
        {u"回"_qs, Counter::Kai},
        {u"個"_qs, Counter::Ko},
        {u"本"_qs, Counter::Hon},
        {u"円"_qs, Counter::En},
        {u"度"_qs, Counter::Do},
        {u"°C"_qs, Counter::Do},
        {u"°"_qs, Counter::Do},
        {u"階"_qs, Counter::Gai},
        {u"歳"_qs, Counter::Sai},
        {u"才"_qs, Counter::Sai},
        {u"%"_qs, Counter::Percent},
        {u"つ"_qs, Counter::Tsu},
        {u"歩"_qs, Counter::Ho},
        {u"杯"_qs, Counter::Hai},
        {u"匹"_qs, Counter::Hiki},
        {u"泊"_qs, Counter::Haku},
        {u"冊"_qs, Counter::Satsu},
        {u"件"_qs, Counter::Ken},
        {u"週"_qs, Counter::Shuu},
        {u"通"_qs, Counter::Tsuu},
        {u"着"_qs, Counter::Chaku},
        {u"足"_qs, Counter::Soku},
        {u"曲"_qs, Counter::Kyoku},
        // Units in Latin letters count only when no further letter follows (see counterAt).
        {u"kcal"_qs, Counter::Kilocalorie},
        {u"km"_qs, Counter::Kilo},
        {u"kg"_qs, Counter::Kilo},
        {u"cm"_qs, Counter::Centi},
        {u"mm"_qs, Counter::Milli},
        {u"mg"_qs, Counter::Milligram},
        {u"ml"_qs, Counter::Millilitre},
        {u"mL"_qs, Counter::Millilitre},
        {u"g"_qs, Counter::Gram},
        {u"min"_qs, Counter::Fun},
        {u"sec"_qs, Counter::Byou},
        {u"h"_qs, Counter::Jikan},
        {u"L"_qs, Counter::Litre},
        {u"F"_qs, Counter::Gai}, // 3F: the third floor
    };
    return names;
}

QString counterBase(Counter c)
{
    switch (c) {
    case Counter::Ji:
        return u"ジ"_qs;
    case Counter::Jikan:
        return u"ジカン"_qs;
    case Counter::Fun:
        return u"フン"_qs;
    case Counter::Byou:
        return u"ビョー"_qs;
    case Counter::Nichi:
        return u"ニチ"_qs;
    case Counter::Gatsu:
        return u"ガツ"_qs;
    case Counter::Kagetsu:
        return u"カゲツ"_qs;
    case Counter::Nen:
        return u"ネン"_qs;
    case Counter::Nin:
        return u"ニン"_qs;
    case Counter::Kai:
        return u"カイ"_qs;
    case Counter::Ko:
        return u"コ"_qs;
    case Counter::Hon:
        return u"ホン"_qs;
    case Counter::En:
        return u"エン"_qs;
    case Counter::Do:
        return u"ド"_qs;
    case Counter::Gai:
        return u"カイ"_qs;
    case Counter::Sai:
        return u"サイ"_qs;
    case Counter::Percent:
        return u"パーセント"_qs;
    case Counter::Tsu:
        return u"ツ"_qs;
    case Counter::Kilo:
        return u"キロ"_qs;
    case Counter::Centi:
        return u"センチ"_qs;
    case Counter::Milli:
        return u"ミリ"_qs;
    case Counter::Gram:
        return u"グラム"_qs;
    case Counter::Litre:
        return u"リットル"_qs;
    case Counter::Millilitre:
        return u"ミリリットル"_qs;
    case Counter::Milligram:
        return u"ミリグラム"_qs;
    case Counter::Kilocalorie:
        return u"キロカロリー"_qs;
    case Counter::Dollar:
        return u"ドル"_qs;
    case Counter::Euro:
        return u"ユーロ"_qs;
    case Counter::Pound:
        return u"ポンド"_qs;
    case Counter::Ho:
        return u"ホ"_qs;
    case Counter::Hai:
        return u"ハイ"_qs;
    case Counter::Hiki:
        return u"ヒキ"_qs;
    case Counter::Haku:
        return u"ハク"_qs;
    case Counter::Satsu:
        return u"サツ"_qs;
    case Counter::Ken:
        return u"ケン"_qs;
    case Counter::Shuukan:
        return u"シューカン"_qs;
    case Counter::Shuu:
        return u"シュー"_qs;
    case Counter::Tsuu:
        return u"ツー"_qs;
    case Counter::Chaku:
        return u"チャク"_qs;
    case Counter::Soku:
        return u"ソク"_qs;
    case Counter::Kyoku:
        return u"キョク"_qs;
    case Counter::Kasho:
        return u"カショ"_qs;
    case Counter::Toori:
        return u"トーリ"_qs;
    }
    return {};
}

// A whole number that a counter reads in its own way (ひとり, ふつか, はたち, みっつ).
std::optional<QString> specialReading(std::uint64_t n, Counter c, bool afterMonth)
{
    switch (c) {
    case Counter::Nin:
        if (n == 1)
            return u"ヒトリ"_qs;
        if (n == 2)
            return u"フタリ"_qs;
        break;
    case Counter::Nichi: {
        static const QHash<std::uint64_t, QString> days = {
            {2, u"フツカ"_qs}, {3, u"ミッカ"_qs}, {4, u"ヨッカ"_qs},   {5, u"イツカ"_qs},  {6, u"ムイカ"_qs},
            {7, u"ナノカ"_qs}, {8, u"ヨーカ"_qs}, {9, u"ココノカ"_qs}, {10, u"トーカ"_qs}, {20, u"ハツカ"_qs},
        };
        if (n == 1)
            return afterMonth ? u"ツイタチ"_qs : u"イチニチ"_qs;
        if (days.contains(n))
            return days.value(n);
        break;
    }
    case Counter::Sai:
        if (n == 20)
            return u"ハタチ"_qs;
        break;
    case Counter::Toori:
        if (n == 1)
            return u"ヒトトーリ"_qs;
        if (n == 2)
            return u"フタトーリ"_qs;
        break;
    case Counter::Tsu: {
        static const std::array<QString, 11> tsu
            = {u""_qs,       u"ヒトツ"_qs, u"フタツ"_qs, u"ミッツ"_qs,   u"ヨッツ"_qs, u"イツツ"_qs,
               u"ムッツ"_qs, u"ナナツ"_qs, u"ヤッツ"_qs, u"ココノツ"_qs, u"トー"_qs};
        if (n >= 1 && n <= 10)
            return tsu[n];
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// n followed by its counter, with the sound change the counter brings to the last word.
QString countedNumber(std::uint64_t n, Counter c, bool afterMonth)
{
    if (auto special = specialReading(n, c, afterMonth))
        return *special;
    if (n == 0) {
        // れい on the clock and the thermometer (0時, 0分, 0度); elsewhere ゼロ
        const bool rei = c == Counter::Ji || c == Counter::Fun || c == Counter::Byou || c == Counter::Do;
        return (rei ? u"レイ"_qs : kDigit[0]) + counterBase(c);
    }
    QList<Word> words = numberWords(n);
    const QString head = join(words, words.size() - 1);
    const Word& last = words.last();
    QString word = last.text;
    QString counter = counterBase(c);
    const auto replaceDigit = [&](int digit, const QString& text) {
        if (last.digit == digit)
            word = text;
    };

    switch (c) {
    case Counter::Ji:
    case Counter::Jikan:
        replaceDigit(4, u"ヨ"_qs);
        replaceDigit(7, c == Counter::Ji ? u"シチ"_qs : u"ナナ"_qs);
        replaceDigit(9, u"ク"_qs);
        break;
    case Counter::Fun:
        if (const QString g = geminated(last, true, true, true, true, true); !g.isEmpty())
            word = g, counter = u"プン"_qs;
        else if (endsInN(word))
            counter = u"プン"_qs;
        break;
    case Counter::Hon:
    case Counter::Hai:
    case Counter::Hiki: {
        // いっぽん さんぼん よんほん, いっぱい さんばい, いっぴき さんびき
        const QString p = c == Counter::Hon ? u"ポン"_qs : c == Counter::Hai ? u"パイ"_qs : u"ピキ"_qs;
        const QString b = c == Counter::Hon ? u"ボン"_qs : c == Counter::Hai ? u"バイ"_qs : u"ビキ"_qs;
        if (const QString g = geminated(last, true, true, true, true, true); !g.isEmpty())
            word = g, counter = p;
        else if (endsInN(word) && last.digit != 4)
            counter = b;
        break;
    }
    case Counter::Ho:
    case Counter::Haku:
        // いっぽ さんぽ よんほ まんぽ, いっぱく さんぱく よんはく: p after っ and after ん (but 4)
        if (const QString g = geminated(last, true, true, true, true, true); !g.isEmpty())
            word = g;
        if (word.endsWith(u'ッ') || (endsInN(word) && last.digit != 4))
            counter = c == Counter::Ho ? u"ポ"_qs : u"パク"_qs;
        break;
    case Counter::Ken:
    case Counter::Kyoku:
    case Counter::Kasho:
    case Counter::Kai:
    case Counter::Ko:
    case Counter::Kagetsu:
    case Counter::Kilo:
    case Counter::Kilocalorie:
        if (const QString g = geminated(last, true, true, true, true, true); !g.isEmpty())
            word = g;
        break;
    case Counter::Gai:
        if (const QString g = geminated(last, true, true, true, true, true); !g.isEmpty())
            word = g;
        else if (last.digit == 3)
            counter = u"ガイ"_qs;
        break;
    case Counter::Sai:
    case Counter::Centi:
    case Counter::Satsu:
    case Counter::Shuukan:
    case Counter::Shuu:
    case Counter::Tsuu:
    case Counter::Chaku:
        if (const QString g = geminated(last, true, false, true, true, false); !g.isEmpty())
            word = g;
        break;
    case Counter::Soku:
        // いっそく さんぞく せんぞく
        if (const QString g = geminated(last, true, false, true, true, false); !g.isEmpty())
            word = g;
        else if (endsInN(word) && last.digit != 4)
            counter = u"ゾク"_qs;
        break;
    case Counter::Percent:
        if (const QString g = geminated(last, false, false, false, true, false); !g.isEmpty())
            word = g;
        break;
    case Counter::Nichi:
        replaceDigit(4, u"ヨッカ"_qs);
        if (last.digit == 4)
            counter.clear();
        replaceDigit(7, u"シチ"_qs);
        replaceDigit(9, u"ク"_qs);
        break;
    case Counter::Gatsu:
        replaceDigit(4, u"シ"_qs);
        replaceDigit(7, u"シチ"_qs);
        replaceDigit(9, u"ク"_qs);
        break;
    case Counter::Nen:
    case Counter::En:
        replaceDigit(4, u"ヨ"_qs);
        break;
    case Counter::Nin:
        replaceDigit(4, u"ヨ"_qs);
        break;
    case Counter::Byou:
    case Counter::Do:
    case Counter::Tsu:
    case Counter::Milli:
    case Counter::Gram:
    case Counter::Litre:
    case Counter::Millilitre:
    case Counter::Milligram:
    case Counter::Dollar:
    case Counter::Euro:
    case Counter::Pound:
    case Counter::Toori:
        break;
    }
    return head + word + counter;
}

// 何 before a counter: なん, with the sound change a number ending in ん brings (なんぼん, なんぷん).
QString howManyCounted(Counter c)
{
    QString counter = counterBase(c);
    switch (c) {
    case Counter::Fun:
        counter = u"プン"_qs;
        break;
    case Counter::Hon:
        counter = u"ボン"_qs;
        break;
    case Counter::Hai:
        counter = u"バイ"_qs;
        break;
    case Counter::Hiki:
        counter = u"ビキ"_qs;
        break;
    case Counter::Ho:
        counter = u"ポ"_qs;
        break;
    case Counter::Haku:
        counter = u"パク"_qs;
        break;
    case Counter::Gai:
        counter = u"ガイ"_qs;
        break;
    case Counter::Soku:
        counter = u"ゾク"_qs;
        break;
    default:
        break;
    }
    return u"ナン"_qs + counter;
}

bool isSpan(Counter c)
{
    return c == Counter::Fun || c == Counter::Byou || c == Counter::Jikan || c == Counter::Nichi
        || c == Counter::Kagetsu || c == Counter::Nen || c == Counter::Shuukan || c == Counter::Shuu;
}

QString digitByDigit(QStringView digits)
{
    QString s;
    for (QChar d : digits)
        s += kDigit[d.unicode() - u'0'];
    return s;
}

QString hourReading(int hour)
{
    return countedNumber(static_cast<std::uint64_t>(hour), Counter::Ji, false);
}

QString minuteReading(int minute)
{
    return countedNumber(static_cast<std::uint64_t>(minute), Counter::Fun, false);
}

const QHash<QString, QString>& latinWords()
{
    static const QHash<QString, QString> words = {
        {u"ok"_qs, u"オーケー"_qs},
        {u"okay"_qs, u"オーケー"_qs},
        {u"alarm"_qs, u"アラーム"_qs},
        {u"timer"_qs, u"タイマー"_qs},
        {u"zoom"_qs, u"ズーム"_qs},
        {u"teams"_qs, u"チームズ"_qs},
        {u"mail"_qs, u"メール"_qs},
        {u"email"_qs, u"イーメール"_qs},
        {u"meeting"_qs, u"ミーティング"_qs},
        {u"lunch"_qs, u"ランチ"_qs},
        {u"coffee"_qs, u"コーヒー"_qs},
        {u"tea"_qs, u"ティー"_qs},
        {u"break"_qs, u"ブレイク"_qs},
        {u"good"_qs, u"グッド"_qs},
        {u"morning"_qs, u"モーニング"_qs},
        {u"night"_qs, u"ナイト"_qs},
        {u"hello"_qs, u"ハロー"_qs},
        {u"bye"_qs, u"バイ"_qs},
        {u"gym"_qs, u"ジム"_qs},
        {u"yoga"_qs, u"ヨガ"_qs},
        {u"line"_qs, u"ライン"_qs},
        {u"web"_qs, u"ウェブ"_qs},
        {u"online"_qs, u"オンライン"_qs},
        {u"zoo"_qs, u"ズー"_qs},
        {u"wake"_qs, u"ウェイク"_qs},
        {u"up"_qs, u"アップ"_qs},
        {u"go"_qs, u"ゴー"_qs},
        {u"stop"_qs, u"ストップ"_qs},
        {u"start"_qs, u"スタート"_qs},
        {u"check"_qs, u"チェック"_qs},
        {u"bus"_qs, u"バス"_qs},
        {u"taxi"_qs, u"タクシー"_qs},
        {u"and"_qs, u"アンド"_qs},
        {u"wi-fi"_qs, u"ワイファイ"_qs},
        {u"wifi"_qs, u"ワイファイ"_qs},
        {u"e-mail"_qs, u"イーメール"_qs},
        {u"iphone"_qs, u"アイフォン"_qs},
        {u"android"_qs, u"アンドロイド"_qs},
        {u"todo"_qs, u"トゥードゥー"_qs},
        {u"mr"_qs, u"ミスター"_qs},
        {u"news"_qs, u"ニュース"_qs},
        {u"youtube"_qs, u"ユーチューブ"_qs},
        // names and words alarm texts borrow, spelled out they would be letter by letter
        {u"mtg"_qs, u"ミーティング"_qs},
        {u"asap"_qs, u"エーサップ"_qs},
        {u"slack"_qs, u"スラック"_qs},
        {u"amazon"_qs, u"アマゾン"_qs},
        {u"google"_qs, u"グーグル"_qs},
        {u"gmail"_qs, u"ジーメール"_qs},
        {u"excel"_qs, u"エクセル"_qs},
        {u"word"_qs, u"ワード"_qs},
        {u"powerpoint"_qs, u"パワーポイント"_qs},
        {u"outlook"_qs, u"アウトルック"_qs},
        {u"skype"_qs, u"スカイプ"_qs},
        {u"webex"_qs, u"ウェベックス"_qs},
        {u"notion"_qs, u"ノーション"_qs},
        {u"discord"_qs, u"ディスコード"_qs},
        {u"github"_qs, u"ギットハブ"_qs},
        {u"suica"_qs, u"スイカ"_qs},
        {u"pasmo"_qs, u"パスモ"_qs},
        {u"paypay"_qs, u"ペイペイ"_qs},
        {u"uber"_qs, u"ウーバー"_qs},
        {u"ipad"_qs, u"アイパッド"_qs},
        {u"mac"_qs, u"マック"_qs},
        {u"macbook"_qs, u"マックブック"_qs},
        {u"windows"_qs, u"ウィンドウズ"_qs},
        {u"apple"_qs, u"アップル"_qs},
        {u"twitter"_qs, u"ツイッター"_qs},
        {u"instagram"_qs, u"インスタグラム"_qs},
        {u"facebook"_qs, u"フェイスブック"_qs},
        {u"netflix"_qs, u"ネットフリックス"_qs},
        {u"spotify"_qs, u"スポティファイ"_qs},
        {u"kindle"_qs, u"キンドル"_qs},
        {u"chrome"_qs, u"クローム"_qs},
        {u"nintendo"_qs, u"ニンテンドー"_qs},
        {u"switch"_qs, u"スイッチ"_qs},
        {u"podcast"_qs, u"ポッドキャスト"_qs},
        {u"blog"_qs, u"ブログ"_qs},
        {u"password"_qs, u"パスワード"_qs},
        {u"login"_qs, u"ログイン"_qs},
        {u"backup"_qs, u"バックアップ"_qs},
        {u"update"_qs, u"アップデート"_qs},
        {u"download"_qs, u"ダウンロード"_qs},
        {u"upload"_qs, u"アップロード"_qs},
        {u"deadline"_qs, u"デッドライン"_qs},
        {u"report"_qs, u"レポート"_qs},
        {u"memo"_qs, u"メモ"_qs},
        {u"app"_qs, u"アプリ"_qs},
        {u"shop"_qs, u"ショップ"_qs},
        {u"sale"_qs, u"セール"_qs},
        {u"cafe"_qs, u"カフェ"_qs},
        {u"happy"_qs, u"ハッピー"_qs},
        {u"birthday"_qs, u"バースデー"_qs},
        {u"christmas"_qs, u"クリスマス"_qs},
        {u"party"_qs, u"パーティー"_qs},
        {u"shopping"_qs, u"ショッピング"_qs},
        {u"training"_qs, u"トレーニング"_qs},
        {u"running"_qs, u"ランニング"_qs},
        {u"walking"_qs, u"ウォーキング"_qs},
        {u"dinner"_qs, u"ディナー"_qs},
        {u"pizza"_qs, u"ピザ"_qs},
        {u"piano"_qs, u"ピアノ"_qs},
        {u"guitar"_qs, u"ギター"_qs},
        {u"test"_qs, u"テスト"_qs},
        {u"time"_qs, u"タイム"_qs},
        {u"free"_qs, u"フリー"_qs},
        {u"new"_qs, u"ニュー"_qs},
        {u"open"_qs, u"オープン"_qs},
        {u"close"_qs, u"クローズ"_qs},
        {u"call"_qs, u"コール"_qs},
        {u"live"_qs, u"ライブ"_qs},
        {u"game"_qs, u"ゲーム"_qs},
        {u"event"_qs, u"イベント"_qs},
        {u"off"_qs, u"オフ"_qs},
        {u"on"_qs, u"オン"_qs},
    };
    return words;
}

const std::array<QString, 26> kLetter
    = {u"エー"_qs,   u"ビー"_qs,       u"シー"_qs,     u"ディー"_qs, u"イー"_qs,  u"エフ"_qs,   u"ジー"_qs,
       u"エイチ"_qs, u"アイ"_qs,       u"ジェー"_qs,   u"ケー"_qs,   u"エル"_qs,  u"エム"_qs,   u"エヌ"_qs,
       u"オー"_qs,   u"ピー"_qs,       u"キュー"_qs,   u"アール"_qs, u"エス"_qs,  u"ティー"_qs, u"ユー"_qs,
       u"ブイ"_qs,   u"ダブリュー"_qs, u"エックス"_qs, u"ワイ"_qs,   u"ゼット"_qs};

QString latinReading(QStringView word)
{
    const QString lower = word.toString().toLower();
    if (const auto it = latinWords().constFind(lower); it != latinWords().cend())
        return *it;
    QString s;
    for (QChar c : lower)
        s += kLetter[c.unicode() - u'a'];
    return s;
}

enum class Mark
{
    None,
    Short,
    Stop,
    Question,
    Length,
    Drop
};

Mark markOf(QChar c)
{
    switch (c.unicode()) {
    case u'。':
    case u'.':
    case u'!':
    case u'…':
    case u'‥':
        return Mark::Stop;
    case u'?':
        return Mark::Question;
    case u'ー':
    case u'〜':
    case u'~':
    case u'〰':
        return Mark::Length;
    case u'\'':
    case u'"':
    case u'`':
    case u'‘':
    case u'’':
    case u'“':
    case u'”':
    case 0x200B: // zero-width space
    case 0x200D: // emoji joiner
    case 0xFE0F: // variation selectors
    case 0xFE0E:
        return Mark::Drop;
    default:
        break;
    }
    if (c.isSpace() || c == u'、')
        return Mark::Short;
    const QChar::Category cat = c.category();
    if (cat == QChar::Punctuation_Connector || cat == QChar::Punctuation_Dash || cat == QChar::Punctuation_Open
        || cat == QChar::Punctuation_Close || cat == QChar::Punctuation_InitialQuote
        || cat == QChar::Punctuation_FinalQuote || cat == QChar::Punctuation_Other || cat == QChar::Symbol_Math
        || cat == QChar::Symbol_Currency || cat == QChar::Symbol_Modifier || cat == QChar::Symbol_Other
        || cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Other_Surrogate
        || cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned)
        return Mark::Short;
    return Mark::None;
}

bool isPause(QChar c)
{
    return c == u'、' || c == u'。' || c == u'？';
}

// Quotes, joiners and variation selectors say nothing; gone before anything is read, they cannot
// keep apart what reads as one (一'分 is 一分, as it is once the quote is gone).
QString withoutSilentMarks(QString s)
{
    s.removeIf([](QChar c) { return markOf(c) == Mark::Drop; });
    return s;
}

class Normaliser
{
public:
    explicit Normaliser(const QString& text)
        : m_s(withoutSilentMarks(text.normalized(QString::NormalizationForm_KC)))
    { }

    QString run()
    {
        while (m_i < m_s.size()) {
            if (readDate() || readTime() || readCurrency() || readNumber() || readKanjiNumber() || readWeekdays()
                || readWeekdayRun() || readHowMany() || readMeridianBefore() || readBasement() || readLatin()
                || readMark())
                continue;
            m_out += m_s[m_i++];
        }
        return m_out;
    }

private:
    QChar at(qsizetype i) const { return i >= 0 && i < m_s.size() ? m_s[i] : QChar(); }

    qsizetype digitsFrom(qsizetype i) const
    {
        qsizetype j = i;
        while (isDigit(at(j)))
            ++j;
        return j - i;
    }

    int valueOf(qsizetype from, qsizetype count) const
    {
        int v = 0;
        for (qsizetype k = from; k < from + count; ++k)
            v = v * 10 + (m_s[k].unicode() - u'0');
        return v;
    }

    // Dates as schedules write them: 12/25, 2026/12/25, 2026-12-25. Month and day must be real
    // (1-12, 1-31), and no digit or slash may run on; anything else stays a number.
    bool readDate()
    {
        if (!isDigit(at(m_i)) || isDigit(at(m_i - 1)) || at(m_i - 1) == u'/')
            return false;
        const qsizetype first = digitsFrom(m_i);
        const QChar sep = at(m_i + first);
        if (sep != u'/' && sep != u'-')
            return false;
        int year = -1, month = 0, day = 0;
        qsizetype j = m_i;
        if (first == 4) {
            year = valueOf(j, 4);
            j += 5;
            const qsizetype md = digitsFrom(j);
            if (md < 1 || md > 2 || at(j + md) != sep)
                return false;
            month = valueOf(j, md);
            j += md + 1;
        } else if (first <= 2 && sep == u'/') {
            month = valueOf(j, first);
            j += first + 1;
        } else {
            return false;
        }
        const qsizetype dd = digitsFrom(j);
        if (dd < 1 || dd > 2)
            return false;
        day = valueOf(j, dd);
        j += dd;
        if (isDigit(at(j)) || at(j) == u'/' || (sep == u'-' && at(j) == u'-'))
            return false;
        if (month < 1 || month > 12 || day < 1 || day > 31 || (sep == u'-' && (first != 4 || dd != 2)))
            return false;
        if (year >= 0)
            m_out += countedNumber(static_cast<std::uint64_t>(year), Counter::Nen, false);
        m_out += countedNumber(static_cast<std::uint64_t>(month), Counter::Gatsu, false);
        m_out += countedNumber(static_cast<std::uint64_t>(day), Counter::Nichi, true);
        m_i = m_numberEnd = j;
        return true;
    }

    // ¥500, $20, €3, £4: the currency is said after the number, as it is written with 円.
    bool readCurrency()
    {
        Counter c;
        switch (at(m_i).unicode()) {
        case u'¥':
            c = Counter::En;
            break;
        case u'$':
            c = Counter::Dollar;
            break;
        case u'€':
            c = Counter::Euro;
            break;
        case u'£':
            c = Counter::Pound;
            break;
        default:
            return false;
        }
        if (!isDigit(at(m_i + 1)))
            return false;
        ++m_i;
        m_currency = c;
        readNumber();
        m_currency.reset();
        return true;
    }

    // (月), (火・木), (祝) after a date: the day of the week in full. (株) and (有) before a company
    // name, as ㈱ is typed.
    bool readWeekdays()
    {
        if (at(m_i) != u'(')
            return false;
        if (at(m_i + 2) == u')' && (at(m_i + 1) == u'株' || at(m_i + 1) == u'有')) {
            m_out += at(m_i + 1) == u'株' ? u"カブシキガイシャ"_qs : u"ユーゲンガイシャ"_qs;
            m_i += 3;
            return true;
        }
        const auto dayName = [](QChar c) -> QString {
            switch (c.unicode()) {
            case u'月':
                return u"ゲツヨービ"_qs;
            case u'火':
                return u"カヨービ"_qs;
            case u'水':
                return u"スイヨービ"_qs;
            case u'木':
                return u"モクヨービ"_qs;
            case u'金':
                return u"キンヨービ"_qs;
            case u'土':
                return u"ドヨービ"_qs;
            case u'日':
                return u"ニチヨービ"_qs;
            case u'祝':
                return u"シュクジツ"_qs;
            default:
                return {};
            }
        };
        QStringList names;
        qsizetype j = m_i + 1;
        while (true) {
            const QString name = dayName(at(j));
            if (name.isEmpty())
                return false;
            names += name;
            ++j;
            if (at(j) == u')')
                break;
            if (at(j) != u'・' && at(j) != u'、' && at(j) != u',')
                return false;
            ++j;
        }
        addPause(Mark::Short);
        m_out += names.join(u'、');
        m_i = j + 1;
        // (金)は: a particle follows straight on; before anything else a pause, as the bracket gave
        const char16_t next = at(m_i).unicode();
        if (next && !(next >= 0x3041 && next <= 0x309F))
            addPause(Mark::Short);
        return true;
    }

    // 月〜金, 月・水・金: days of the week as single kanji in a run joined by ・ or a wave dash, as
    // timetables write them (the dictionary reads 月 つき and 水 みず). A last day followed by 曜
    // (月〜金曜日) is left for the dictionary.
    bool readWeekdayRun()
    {
        const auto shortName = [](QChar c) -> QString {
            switch (c.unicode()) {
            case u'月':
                return u"ゲツ"_qs;
            case u'火':
                return u"カ"_qs;
            case u'水':
                return u"スイ"_qs;
            case u'木':
                return u"モク"_qs;
            case u'金':
                return u"キン"_qs;
            case u'土':
                return u"ド"_qs;
            case u'日':
                return u"ニチ"_qs;
            case u'祝':
                return u"シュク"_qs;
            default:
                return {};
            }
        };
        if (shortName(at(m_i)).isEmpty() || (isKanji(at(m_i - 1)) && at(m_i - 1) != u'週')) // 毎週月・木
            return false;
        const auto isJoin = [](QChar c) { return c == u'・' || c == u'〜' || c == u'~'; };
        qsizetype j = m_i; // the last day of the run
        while (isJoin(at(j + 1)) && !shortName(at(j + 2)).isEmpty())
            j += 2;
        if (j == m_i || (isKanji(at(j + 1)) && at(j + 1) != u'曜'))
            return false;
        const qsizetype end = at(j + 1) == u'曜' ? j : j + 1;
        for (qsizetype k = m_i; k < end; ++k) {
            if (isJoin(at(k)))
                m_out += at(k) == u'・' ? u"、"_qs : u"カラ"_qs;
            else
                m_out += shortName(at(k));
        }
        m_i = end;
        return true;
    }

    // H:MM or HH:MM, optionally :SS and am/pm: "7:30", "07:30", "12:00".
    bool readTime()
    {
        if (!isDigit(at(m_i)) || isDigit(at(m_i - 1)))
            return false;
        const qsizetype hd = digitsFrom(m_i);
        if (hd > 2 || at(m_i + hd) != u':' || digitsFrom(m_i + hd + 1) != 2)
            return false;
        const int hour = valueOf(m_i, hd);
        const int minute = valueOf(m_i + hd + 1, 2);
        qsizetype end = m_i + hd + 3;
        int second = -1;
        if (at(end) == u':' && digitsFrom(end + 1) == 2) {
            second = valueOf(end + 1, 2);
            end += 3;
        }
        if (isDigit(at(end)) || hour > 23 || minute > 59 || second > 59)
            return false;

        QString meridian;
        qsizetype after = end;
        while (at(after) == u' ')
            ++after;
        for (const auto& [latin, kana] : {std::pair {u"am"_qs, u"ゴゼン"_qs}, std::pair {u"pm"_qs, u"ゴゴ"_qs},
                                          std::pair {u"a.m."_qs, u"ゴゼン"_qs}, std::pair {u"p.m."_qs, u"ゴゴ"_qs}}) {
            if (hour <= 12 && QStringView(m_s).mid(after, latin.size()).compare(latin, Qt::CaseInsensitive) == 0
                && !isLatin(at(after + latin.size()))) {
                meridian = kana;
                end = after + latin.size();
                break;
            }
        }

        m_out += meridian + hourReading(hour);
        if (minute != 0 || second > 0)
            m_out += minuteReading(minute);
        if (second > 0)
            m_out += countedNumber(static_cast<std::uint64_t>(second), Counter::Byou, false);
        // 10:00-11:00: a hyphen between two times is a range, as a wave dash is
        if ((at(end) == u'-' || at(end) == u'–' || at(end) == u'—') && isTimeAt(end + 1)) {
            m_out += u"カラ"_qs;
            ++end;
        }
        m_i = m_numberEnd = end;
        return true;
    }

    // 何分, 何本, 何回目: 何 before a counter asks "how many", なん, and the counter changes after it as
    // after さん (the dictionary reads 何分待つ なにぶん and 何本 なんほん)
    bool readHowMany()
    {
        if (at(m_i) != u'何')
            return false;
        qsizetype length = 0;
        const std::optional<Counter> counter = counterAt(m_i + 1, &length);
        if (!counter || *counter == Counter::Tsu) // 何つ is いくつ, which nobody writes so
            return false;
        QString reading = howManyCounted(*counter);
        const qsizetype j = afterCounter(*counter, m_i + 1 + length, &reading);
        m_out += reading;
        m_i = m_numberEnd = j;
        return true;
    }

    // Whether H:MM or HH:MM starts at i.
    bool isTimeAt(qsizetype i) const
    {
        const qsizetype hd = digitsFrom(i);
        return hd >= 1 && hd <= 2 && at(i + hd) == u':' && digitsFrom(i + hd + 1) == 2;
    }

    // AM 7:30, pm3時: am and pm written before the time, as on tickets and in English. Reads the
    // prefix only; the time after it is read as usual.
    bool readMeridianBefore()
    {
        if (isLatin(at(m_i - 1)))
            return false;
        for (const auto& [latin, kana] : {std::pair {u"a.m."_qs, u"ゴゼン"_qs}, std::pair {u"p.m."_qs, u"ゴゴ"_qs},
                                          std::pair {u"am"_qs, u"ゴゼン"_qs}, std::pair {u"pm"_qs, u"ゴゴ"_qs}}) {
            if (QStringView(m_s).mid(m_i, latin.size()).compare(latin, Qt::CaseInsensitive) != 0
                || isLatin(at(m_i + latin.size())))
                continue;
            qsizetype j = m_i + latin.size();
            while (at(j) == u' ')
                ++j;
            const qsizetype hd = digitsFrom(j);
            if (!isTimeAt(j) && !(hd >= 1 && hd <= 2 && at(j + hd) == u'時'))
                return false;
            if (valueOf(j, hd) > 12)
                return false;
            m_out += kana;
            m_i = j;
            return true;
        }
        return false;
    }

    // B1F, B2: the floors below ground, ちか
    bool readBasement()
    {
        if (at(m_i) != u'B' || isLatin(at(m_i - 1)) || !isDigit(at(m_i + 1)))
            return false;
        const qsizetype d = digitsFrom(m_i + 1);
        const QChar after = at(m_i + 1 + d);
        if (d > 2 || after != u'F' || isLatin(at(m_i + 2 + d)))
            return false;
        m_out += u"チカ"_qs;
        ++m_i;
        return true;
    }

    // n and its counter; 3分の1 is a fraction, さんぶんのいち rather than さんぷん
    QString counted(std::uint64_t n, Counter c, bool afterMonth, qsizetype after) const
    {
        static const QString numerals = u"一二三四五六七八九十百千"_qs;
        if (c == Counter::Fun && at(after) == u'の' && (isDigit(at(after + 1)) || numerals.contains(at(after + 1))))
            return plainNumber(n) + u"ブン"_qs;
        return countedNumber(n, c, afterMonth);
    }

    std::optional<Counter> counterAt(qsizetype i, qsizetype* length) const
    {
        for (const CounterName& name : counterNames()) {
            // 第3月曜日: the day of the week, not March
            if (name.counter == Counter::Gatsu && at(i + 1) == u'曜')
                continue;
            if (QStringView(m_s).mid(i, name.text.size()) == name.text
                && !(isLatin(name.text.back()) && isLatin(at(i + name.text.size())))) {
                *length = name.text.size();
                return name.counter;
            }
        }
        return std::nullopt;
    }

    // 1万, 1億2000万, 3万5千: digits mixed with the kanji units, as prices and sizes are written.
    // Returns the value and moves *j past it, or leaves *j alone when no kanji unit follows.
    std::optional<std::uint64_t> kanjiUnits(std::uint64_t first, qsizetype* j) const
    {
        const auto bigRank = [](QChar c) { return c == u'兆' ? 3 : c == u'億' ? 2 : c == u'万' ? 1 : 0; };
        std::uint64_t total = 0;
        std::uint64_t group = first;
        qsizetype k = *j;
        int rank = 4;
        bool any = false;
        while (true) {
            if (at(k) == u'千' && group >= 1 && group <= 9) {
                group *= 1000;
                ++k;
                any = true;
                if (isDigit(at(k)) && digitsFrom(k) <= 3) {
                    group += static_cast<std::uint64_t>(valueOf(k, digitsFrom(k)));
                    k += digitsFrom(k);
                }
            }
            const int r = bigRank(at(k));
            if (r == 0 || r >= rank || group == 0)
                break;
            static constexpr std::array<std::uint64_t, 4> scale
                = {1ULL, 1'0000ULL, 1'0000'0000ULL, 1'0000'0000'0000ULL};
            total += group * scale[r];
            rank = r;
            group = 0;
            any = true;
            ++k;
            if (isDigit(at(k)) && digitsFrom(k) <= 4) {
                group = static_cast<std::uint64_t>(valueOf(k, digitsFrom(k)));
                k += digitsFrom(k);
            } else {
                break;
            }
        }
        if (!any)
            return std::nullopt;
        *j = k;
        return total + group;
    }

    bool readNumber()
    {
        // 100均: the hundred-yen shop
        if (QStringView(m_s).mid(m_i, 4) == u"100均" && !isDigit(at(m_i - 1))) {
            m_out += u"ヒャッキン"_qs;
            m_i = m_numberEnd = m_i + 4;
            return true;
        }
        const bool minus = (at(m_i) == u'-' || at(m_i) == u'−') && isDigit(at(m_i + 1)) && !isDigit(at(m_i - 1))
            && !isLatin(at(m_i - 1));
        const qsizetype start = minus ? m_i + 1 : m_i;
        if (!isDigit(at(start)))
            return false;

        // Digits, with thousands separators where they stand in threes: 1,000円
        QString digits;
        qsizetype j = start;
        const qsizetype first = digitsFrom(j);
        digits += QStringView(m_s).mid(j, first);
        j += first;
        if (first <= 3) {
            while (at(j) == u',' && digitsFrom(j + 1) == 3) {
                digits += QStringView(m_s).mid(j + 1, 3);
                j += 4;
            }
        }

        QString fraction;
        if (at(j) == u'.' && isDigit(at(j + 1))) {
            const qsizetype f = digitsFrom(j + 1);
            fraction = QStringView(m_s).mid(j + 1, f).toString();
            j += 1 + f;
        }

        std::optional<std::uint64_t> mixed;
        if (fraction.isEmpty() && digits.size() <= 4 && !(digits.size() > 1 && digits.startsWith(u'0')))
            mixed = kanjiUnits(digits.toULongLong(), &j);

        qsizetype counterLength = 0;
        std::optional<Counter> counter = counterAt(j, &counterLength);
        if (m_currency && counter != Counter::En) {
            counter = m_currency; // ¥500 is ゴヒャクエン; ¥500円 keeps its one 円
            counterLength = 0;
        }
        const bool afterMonth = at(start - 1) == u'月';

        QString reading = minus ? u"マイナス"_qs : QString();
        QString integral = digits;
        const bool leadingZero = integral.size() > 1 && integral.startsWith(u'0');
        if (leadingZero && (counter || !fraction.isEmpty())) {
            while (integral.size() > 1 && integral.startsWith(u'0'))
                integral.remove(0, 1);
        }

        // 090-1234-5678: groups of digits joined by hyphens are a phone number or a code
        const bool code = !minus && !counter && fraction.isEmpty()
            && ((at(start - 1) == u'-' && isDigit(at(start - 2))) || (at(j) == u'-' && isDigit(at(j + 1))));
        if (!mixed && (code || integral.size() > 16 || (integral.size() > 1 && integral.startsWith(u'0')))) {
            // Phone numbers, codes and numbers beyond 兆 are read digit by digit.
            reading += digitByDigit(integral);
            if (!fraction.isEmpty())
                reading += u"テン"_qs + digitByDigit(fraction);
            if (counter)
                reading += counterBase(*counter);
        } else {
            const std::uint64_t n = mixed ? *mixed : integral.toULongLong();
            if (!fraction.isEmpty()) {
                // 1.5 いってんご: the point geminates 1, 8 and 10
                QString whole = n ? plainNumber(n) : u"レイ"_qs; // 0.5 れいてんご
                const QList<Word> words = n ? numberWords(n) : QList<Word>();
                if (!words.isEmpty()) {
                    const QString g = geminated(words.last(), true, false, true, true, false);
                    if (!g.isEmpty())
                        whole = join(words, words.size() - 1) + g;
                }
                reading += whole + u"テン"_qs + digitByDigit(fraction);
                if (counter)
                    reading += counterBase(*counter);
            } else if (counter) {
                reading += counted(n, *counter, afterMonth, j + counterLength);
            } else {
                reading += plainNumber(n);
            }
        }
        if (counter)
            j = afterCounter(*counter, j + counterLength, &reading);

        // 7〜8時: a range reads "から"
        if ((at(j) == u'〜' || at(j) == u'~') && isDigit(at(j + 1))) {
            reading += u"カラ"_qs;
            ++j;
        }
        m_out += reading;
        m_i = m_numberEnd = j;
        return true;
    }

    // What follows a counted number at j: 3分後, 5分前 after a span of time are ご and まえ (the
    // dictionary, seeing katakana before them, picks あと and ぜん). Returns where reading goes on.
    qsizetype afterCounter(Counter counter, qsizetype j, QString* reading) const
    {
        if (at(j) == u'後' && isSpan(counter)) {
            *reading += u"ゴ"_qs;
            ++j;
        } else if (at(j) == u'前' && isSpan(counter)) {
            *reading += u"マエ"_qs;
            ++j;
        }
        return j;
    }

    // 七時, 三十分, 一回, 二人: numbers in kanji before a counter are read as the digits would be;
    // the dictionary reads them one character at a time (ナナジ, サンジューフン, イチカイ, ニニン).
    // Only a numeral that starts a word: after another kanji it may be part of one (統一, 唯一),
    // except after the few that stand before a count (毎日一回, 午後三時, 第一回).
    bool readKanjiNumber()
    {
        static const QString numerals = u"〇一二三四五六七八九十百千"_qs;
        static const QString before = u"毎日週月年朝昼夜前後午第約計各全"_qs;
        const auto isNumeral = [](QChar c) { return numerals.contains(c); };
        if (!isNumeral(at(m_i)) || isNumeral(at(m_i - 1)))
            return false;
        const QChar prev = at(m_i - 1);
        // 一泊二日: straight after a counted number is as good as after 第 or 毎
        if (isJapanese(prev) && !isKana(prev) && !before.contains(prev) && m_numberEnd != m_i)
            return false;
        qsizetype j = m_i;
        while (isNumeral(at(j)))
            ++j;
        const QStringView run = QStringView(m_s).mid(m_i, j - m_i);

        // 二〇二六: digits in a row; 二千二十六, 三十: with the units 十, 百, 千
        std::uint64_t value = 0;
        if (run.contains(u'〇')) {
            for (QChar c : run) {
                const qsizetype d = numerals.indexOf(c);
                if (d > 9)
                    return false;
                value = value * 10 + static_cast<std::uint64_t>(d);
            }
        } else {
            std::uint64_t digit = 0;
            bool pending = false;
            int lastUnit = 10000;
            for (QChar c : run) {
                const qsizetype d = numerals.indexOf(c);
                if (d <= 9) {
                    if (pending)
                        return false; // 二三: no number
                    digit = static_cast<std::uint64_t>(d);
                    pending = true;
                    continue;
                }
                const int unit = d == 10 ? 10 : d == 11 ? 100 : 1000;
                if (unit >= lastUnit)
                    return false;
                value += (pending ? digit : 1) * static_cast<std::uint64_t>(unit);
                lastUnit = unit;
                pending = false;
            }
            if (pending)
                value += digit;
        }
        if (value == 0)
            return false;

        qsizetype counterLength = 0;
        const std::optional<Counter> counter = counterAt(j, &counterLength);
        if (!counter || isLatin(m_s[j + counterLength - 1]) || *counter == Counter::Tsu || *counter == Counter::Percent)
            return false;
        // 十分 alone is mostly "enough" (but 十分前, 十分後, 十分間); 一日 is a day or the first (but
        // 四月一日); 一人暮らし and 一足先 the dictionary knows
        const QChar next = at(j + counterLength);
        if ((run == u"十" && *counter == Counter::Fun && !u"前後間"_qs.contains(next))
            || (value == 1 && *counter == Counter::Nichi && prev != u'月')
            || (*counter == Counter::Nin && value <= 2 && next == u'暮')
            || (*counter == Counter::Soku && value == 1 && (next == u'先' || next == u'早')))
            return false;
        QString reading = counted(value, *counter, prev == u'月', j + counterLength);
        j = afterCounter(*counter, j + counterLength, &reading);
        m_out += reading;
        m_i = m_numberEnd = j;
        return true;
    }

    bool readLatin()
    {
        if (!isLatin(at(m_i)))
            return false;
        qsizetype j = m_i;
        while (isLatin(at(j)))
            ++j;
        // がんばれｗ, 草www: w straight after Japanese, ending the phrase, is a laugh, not a letter
        if (isJapanese(at(m_i - 1)) && !isLatin(at(j)) && !isDigit(at(j)) && !isJapanese(at(j))
            && std::all_of(m_s.cbegin() + m_i, m_s.cbegin() + j, [](QChar c) { return c == u'w' || c == u'W'; })) {
            m_i = j;
            return true;
        }
        // A hyphenated word the table knows as a whole (Wi-Fi, e-mail)
        if (at(j) == u'-' && isLatin(at(j + 1))) {
            qsizetype k = j + 1;
            while (isLatin(at(k)))
                ++k;
            const QString whole = QStringView(m_s).mid(m_i, k - m_i).toString().toLower();
            if (latinWords().contains(whole)) {
                m_out += latinWords().value(whole);
                m_i = k;
                return true;
            }
        }
        // No.5: "number"
        if (at(j) == u'.' && isDigit(at(j + 1))
            && QStringView(m_s).mid(m_i, j - m_i).compare(u"no", Qt::CaseInsensitive) == 0) {
            m_out += u"ナンバー"_qs;
            m_i = j + 1;
            return true;
        }
        m_out += latinReading(QStringView(m_s).mid(m_i, j - m_i));
        // The dot of an abbreviation (Mr.Smith, e.g.) is no sentence end.
        if (at(j) == u'.' && isLatin(at(j + 1)))
            ++j;
        m_i = j;
        return true;
    }

    // A run of marks becomes one pause, the strongest of them: ？ over 。 over 、.
    void addPause(Mark mark)
    {
        const QChar c = mark == Mark::Stop ? u'。' : mark == Mark::Question ? u'？' : u'、';
        const auto strength = [](QChar p) { return p == u'？' ? 3 : p == u'。' ? 2 : p == u'、' ? 1 : 0; };
        if (!m_out.isEmpty() && strength(m_out.back()) > 0) {
            if (strength(c) > strength(m_out.back()))
                m_out.back() = c;
            return;
        }
        m_out += c;
    }

    bool readMark()
    {
        const Mark mark = markOf(at(m_i));
        if (mark == Mark::None)
            return false;
        // 20回×3セット, 3×4: times, straight between two numbers
        if (at(m_i) == u'×' && m_i == m_numberEnd && isDigit(at(m_i + 1))) {
            m_out += u"カケル"_qs;
            ++m_i;
            return true;
        }
        switch (mark) {
        case Mark::Length:
            // 10:00〜11:00: a wave dash before a number is a range
            if (at(m_i) != u'ー' && isDigit(at(m_i + 1)) && !m_out.isEmpty() && !isPause(m_out.back())) {
                m_out += u"カラ"_qs;
                break;
            }
            // 9時〜, 100円〜, 10:00〜: straight after a number, time or date it is "from", with or
            // without the other end of the range
            if (at(m_i) != u'ー' && m_i == m_numberEnd && !m_out.isEmpty() && !isPause(m_out.back())) {
                m_out += u"カラ"_qs;
                break;
            }
            // ー and 〜 after kana lengthen it; anywhere else they are a pause, never a word.
            if (!m_out.isEmpty() && (isKana(m_out.back()) || m_out.back() == u'ー'))
                m_out += u'ー';
            else
                addPause(Mark::Short);
            break;
        case Mark::Drop:
            break;
        default: {
            // 「会議」の準備: a closing bracket before a particle makes no pause; the particle
            // belongs to what was in the brackets
            const QChar::Category cat = at(m_i).category();
            const bool closing = cat == QChar::Punctuation_Close || cat == QChar::Punctuation_FinalQuote;
            if (!(closing && u"のはがをにへとでもや"_qs.contains(at(m_i + 1))))
                addPause(mark);
            break;
        }
        }
        ++m_i;
        return true;
    }

    const QString m_s;
    qsizetype m_i = 0;
    QString m_out;
    std::optional<Counter> m_currency; // the number being read follows a currency sign
    qsizetype m_numberEnd = -1; // where the last number, time or date read ended
};

} // namespace

QString normalise(const QString& text)
{
    return Normaliser(text).run();
}

} // namespace kanetoki::speech
