// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Reader.h"

#include "Counters.h"
#include "NumberWords.h"
#include "ProsodyModel.h"
#include "ReadingChooser.h"
#include "SpeechTables.h"
#include "TextClasses.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <mecab.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kanetoki::speech {
namespace {

// Debian's dictionaries. naist-jdic (from open-jtalk) ships no dicrc, so MeCab is pointed at a
// directory of ours that holds one and links to the dictionary's files.
const QString kNaistDir = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
const QString kIpadicDir = QStringLiteral("/var/lib/mecab/dic/ipadic-utf8");
const QStringList kNaistFiles
    = {QStringLiteral("char.bin"),   QStringLiteral("matrix.bin"),  QStringLiteral("sys.dic"),
       QStringLiteral("unk.dic"),    QStringLiteral("left-id.def"), QStringLiteral("right-id.def"),
       QStringLiteral("pos-id.def"), QStringLiteral("rewrite.def")};

// The same settings as ipadic's dicrc; naist-jdic's features have the same layout
// (pronunciation is the ninth).
constexpr char kDicrc[] = "cost-factor = 800\n"
                          "bos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n"
                          "eval-size = 8\n"
                          "unk-eval-size = 4\n"
                          "config-charset = UTF-8\n";

// `ours`: a directory this code made, whose dicrc must be exactly the one it writes (a file cut short
// by a full disk or edited by hand is made again).
bool isNaistDicrcDir(const QString& dir, bool ours)
{
    QFile rc(dir + QStringLiteral("/dicrc"));
    if (!rc.exists())
        return false;
    if (ours && (!rc.open(QIODevice::ReadOnly) || rc.readAll() != QByteArrayView(kDicrc)))
        return false;
    for (const QString& f : kNaistFiles) {
        if (!QFileInfo(dir + u'/' + f).isReadable()) // a dangling link is not readable
            return false;
    }
    return true;
}

// Builds the dicrc directory beside `target` under a unique name and renames it into place, so two
// programs starting together never see half of it.
bool makeNaistDicrcDir(const QString& source, const QString& target, QString* error)
{
    const QString temp = target + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(temp)) {
        *error = QStringLiteral("cannot create %1").arg(temp);
        return false;
    }
    bool ok = true;
    for (const QString& f : kNaistFiles)
        ok = ok && QFile::link(source + u'/' + f, temp + u'/' + f);
    QFile rc(temp + QStringLiteral("/dicrc"));
    ok = ok && rc.open(QIODevice::WriteOnly) && rc.write(kDicrc) == qint64(sizeof kDicrc - 1);
    rc.close();
    if (ok && QFileInfo::exists(target) && !isNaistDicrcDir(target, true))
        QDir(target).removeRecursively(); // stale links from an older dictionary layout
    if (ok && !QDir().rename(temp, target) && !isNaistDicrcDir(target, true))
        ok = false;
    QDir(temp).removeRecursively();
    if (!ok)
        *error = QStringLiteral("cannot write a MeCab dictionary configuration in %1").arg(target);
    return ok && isNaistDicrcDir(target, true);
}

// An installed dicrc directory for Debian's naist-jdic, or one made in the cache (or a temporary)
// directory; a dictionary elsewhere always gets a temporary one.
QString naistDicrcDir(const QString& source, QString* error, std::unique_ptr<QTemporaryDir>* tempHolder)
{
    const bool debian = source == kNaistDir;
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString dir = dataDir + QStringLiteral("/kanetoki/naist-jdic");
        if (debian && isNaistDicrcDir(dir, false))
            return dir;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (debian && !cache.isEmpty()) {
        const QString dir = cache + QStringLiteral("/kanetoki/naist-jdic");
        if (isNaistDicrcDir(dir, true))
            return dir;
        if (QDir().mkpath(cache + QStringLiteral("/kanetoki")) && makeNaistDicrcDir(source, dir, error))
            return dir;
    }
    auto temp = std::make_unique<QTemporaryDir>();
    if (temp->isValid() && makeNaistDicrcDir(source, temp->path() + QStringLiteral("/naist-jdic"), error)) {
        const QString dir = temp->path() + QStringLiteral("/naist-jdic");
        *tempHolder = std::move(temp);
        return dir;
    }
    return {};
}

QString katakana(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out += (u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E ? QChar(char16_t(u + 0x60)) : c;
    }
    return out;
}

// A word the dictionary has no pronunciation for: its kana as katakana, letters and digits spelled;
// anything else (a rare kanji) is kept so it is not silently lost.
QString fallback(QStringView surface)
{
    QString out;
    for (QChar c : surface) {
        const char16_t u = c.unicode();
        if (text::isAsciiLetter(c))
            out += tables::letterReading(c);
        else if (text::isAsciiDigit(c))
            out += tables::digitReading(u - u'0');
        else
            out += katakana(QStringView(&c, 1));
    }
    return out;
}

bool isMarkOnly(const QString& s)
{
    const QList<uint> codePoints = s.toUcs4();
    return !codePoints.isEmpty() && std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        switch (QChar::category(char32_t(c))) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return false;
        default:
            return true;
        }
    });
}

QChar pauseOf(QStringView surface)
{
    QChar strongest;
    for (QChar c : surface) {
        QChar p = u'、';
        if (c == u'。' || c == u'．' || c == u'.' || c == u'!' || c == u'！' || c == u'…')
            p = u'。';
        else if (c == u'?' || c == u'？')
            p = u'？';
        if (text::pauseStrength(p) > text::pauseStrength(strongest))
            strongest = p;
    }
    return strongest;
}

} // namespace

// A number and its counter as the normaliser says them (サンジュッ+プン), for the words the labels
// need: the normaliser writes them in katakana, which the dictionary cannot take apart.
struct CountedWords
{
    QString number;
    QString counter;
    const Counter* row = nullptr;
    std::uint64_t value = 0; // 0 for 何
};

// A number's leading part said as a phrase of its own, before the digit that follows a unit
// (ジュー|イチジ, ニジュー|ゴフン, セン|ゴヒャクエン): its accent, as the voice was trained to say it.
// The longest start of the part the table knows gives it (ニセン of ニセン+ジュー).
int leadingNumberAccent(const QStringList& words, int fallback)
{
    for (qsizetype n = words.size(); n > 0; --n) {
        const auto& alone = tables::numberAccents().alone;
        if (const auto it = alone.constFind(words.mid(0, n).join(QString())); it != alone.cend())
            return *it;
    }
    return fallback;
}

struct Reader::Impl
{
    MeCab::Model* model = nullptr;
    MeCab::Tagger* tagger = nullptr;
    QString dictionary;
    std::unique_ptr<QTemporaryDir> tempDir; // holds a dicrc directory made for this run only
    // Lattices of earlier calls, kept for the next ones: a lattice made and freed for every call
    // gave its memory back to the system each time, to be faulted in again on the next.
    std::mutex latticesMutex;
    std::vector<std::unique_ptr<MeCab::Lattice>> lattices;

    // Made once when the reader opens: every counted number up to 100 (and 何) by its reading, and
    // the dictionary's entries for the counters, the digits and 後/前 after a span of time.
    QHash<QString, CountedWords> counted;
    struct WholeCounted
    {
        Analysis words;
        const Counter* row = nullptr;
    };
    // 四月, 十二月: counted numbers the dictionary has as words; ミッカ, フタリ: those the counter
    // table reads as a whole, as one word with the accent the table gives.
    QHash<QString, WholeCounted> dictionaryCounted;
    QHash<const Counter*, Word> halfCounterWords; // 時半: the counter and 半 as the dictionary's one word
    qsizetype longestCounted = 0;
    // The hundreds a longer number begins with (ニセン of ニセンニジューロクネン), by their reading.
    QHash<QString, std::uint64_t> hundreds;
    qsizetype longestHundreds = 0;
    QHash<QString, std::uint64_t> tens; // ジュー, ニジュー ... before a whole reading (ニジュー+ヨッカ)
    QHash<const Counter*, Word> counterWords;
    QHash<const Counter*, QString> counterSpellings; // as written after a numeral in kanji (時, キロ)
    QHash<QString, Word> numberWords; // by reading: イチ, サン, ナン...
    Word after; // 後 (ゴ)
    Word before; // 前 (マエ)

    Analysis parse(const QString& text); // any thread: the lattices are shared under their mutex
    void learnNumbers();
    void splitNumbers(Analysis& words, QList<const Counter*> marks);
    void besideNumber(Analysis& words, qsizetype at, const QString& counted = QString());

    ~Impl()
    {
        lattices.clear();
        delete tagger;
        delete model;
    }
};

namespace {

// A lattice of the reader's for one call, given back to it at the end of the call.
class LatticeLease
{
public:
    LatticeLease(std::mutex& mutex, std::vector<std::unique_ptr<MeCab::Lattice>>& pool, MeCab::Model* model)
        : m_mutex(mutex)
        , m_pool(pool)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_pool.empty()) {
                m_lattice = std::move(m_pool.back());
                m_pool.pop_back();
            }
        }
        if (!m_lattice)
            m_lattice.reset(model->createLattice());
        m_lattice->clear();
    }
    ~LatticeLease()
    {
        if (!m_keep)
            return;
        const std::lock_guard lock(m_mutex);
        m_pool.push_back(std::move(m_lattice));
    }
    // A lattice keeps the memory of the longest text it parsed: after a very long one it is freed.
    void forgetAfterUse() { m_keep = false; }
    LatticeLease(const LatticeLease&) = delete;
    LatticeLease& operator=(const LatticeLease&) = delete;

    MeCab::Lattice* get() const { return m_lattice.get(); }
    MeCab::Lattice* operator->() const { return m_lattice.get(); }

private:
    std::mutex& m_mutex;
    std::vector<std::unique_ptr<MeCab::Lattice>>& m_pool;
    std::unique_ptr<MeCab::Lattice> m_lattice;
    bool m_keep = true;
};

} // namespace

Reader::Reader(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{ }

Reader::~Reader() = default;

QString Reader::dictionaryPath() const
{
    return m_impl->dictionary;
}

std::variant<std::unique_ptr<Reader>, QString> Reader::open()
{
    // naist-jdic reads more alarm texts right (bench_reading measures both); ipadic is the fallback.
    auto naist = open(Dictionary::NaistJdic);
    if (std::holds_alternative<std::unique_ptr<Reader>>(naist))
        return naist;
    auto ipadic = open(Dictionary::Ipadic);
    if (std::holds_alternative<std::unique_ptr<Reader>>(ipadic))
        return ipadic;
    return QStringLiteral("No Japanese dictionary for MeCab: install the Debian package open-jtalk-mecab-naist-jdic "
                          "(or mecab-ipadic-utf8). %1; %2")
        .arg(std::get<QString>(naist), std::get<QString>(ipadic));
}

std::variant<std::unique_ptr<Reader>, QString> Reader::open(Dictionary which)
{
    return open(which, which == Dictionary::NaistJdic ? kNaistDir : kIpadicDir);
}

std::variant<std::unique_ptr<Reader>, QString> Reader::open(Dictionary which, const QString& directory)
{
    auto impl = std::make_unique<Impl>();
    QString dicdir;
    if (which == Dictionary::NaistJdic) {
        if (!QFileInfo::exists(directory + QStringLiteral("/sys.dic")))
            return QStringLiteral("%1 not found (Debian package open-jtalk-mecab-naist-jdic)").arg(directory);
        QString error;
        dicdir = naistDicrcDir(directory, &error, &impl->tempDir);
        if (dicdir.isEmpty())
            return error;
    } else {
        if (!QFileInfo::exists(directory + QStringLiteral("/sys.dic"))
            || !QFileInfo::exists(directory + QStringLiteral("/dicrc")))
            return QStringLiteral("%1 not found (Debian package mecab-ipadic-utf8)").arg(directory);
        dicdir = directory;
    }

    // The arguments as a vector, so a directory with spaces in its name stays one argument; the
    // empty rc file keeps /etc/mecabrc (and its system-wide choice of dictionary) out of it.
    QByteArray dicArg = QFile::encodeName(dicdir);
    std::vector<QByteArray> args = {"kanetoki", "-r", "/dev/null", "-d", dicArg};
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    impl->model = MeCab::createModel(static_cast<int>(argv.size()), argv.data());
    if (!impl->model)
        return QStringLiteral("MeCab cannot load %1: %2").arg(dicdir, QString::fromUtf8(MeCab::getLastError()));
    impl->tagger = impl->model->createTagger();
    if (!impl->tagger)
        return QStringLiteral("MeCab cannot start on %1: %2").arg(dicdir, QString::fromUtf8(MeCab::getLastError()));
    impl->dictionary = directory;
    impl->learnNumbers();
    ProsodyModel::shared(); // the learnt model is loaded with the dictionary, not at the first text
    return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

QString Reader::read(const QString& normalisedText) const
{
    return readingOf(analyse(normalisedText));
}

Analysis Reader::analyse(const QString& normalisedText) const
{
    // The marks of the counters the normaliser chose where two read alike, in their order; the
    // dictionary never sees them.
    const CounterTable& table = CounterTable::instance();
    QList<const Counter*> marks;
    QString text = normalisedText;
    text.removeIf([&](QChar c) {
        const Counter* row = table.marked(c);
        if (row)
            marks << row;
        return row != nullptr;
    });
    Analysis out = m_impl->parse(text);
    m_impl->splitNumbers(out, marks);
    return out;
}

Analysis Reader::Impl::parse(const QString& normalisedText)
{
    Analysis out;
    // One lattice per call: the model and tagger are shared, so analyse() may run on any thread.
    LatticeLease lattice(latticesMutex, lattices, model);
    const QByteArray utf8 = normalisedText.toUtf8();
    if (utf8.size() > 16 * 1024)
        lattice.forgetAfterUse();
    lattice->set_sentence(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!tagger->parse(lattice.get())) {
        Word word;
        word.surface = normalisedText;
        word.pronunciation = fallback(normalisedText);
        if (!word.pronunciation.isEmpty())
            out.append(word);
        return out;
    }

    const auto lastIsPause = [&out]() { return !out.isEmpty() && out.back().isPause(); };
    const auto addPause = [&out](QChar p) {
        if (out.isEmpty())
            return; // nothing to pause after
        if (out.back().isPause()) {
            if (text::pauseStrength(p) > text::pauseStrength(out.back().pause))
                out.back().pause = p;
            return;
        }
        Word pause;
        pause.pause = p;
        out.append(pause);
    };
    const auto endsInO = [&out]() {
        static const QString oRow = QStringLiteral("オコソトノホモヨロヲゴゾドボポョォ");
        return !out.isEmpty() && !out.back().pronunciation.isEmpty() && oRow.contains(out.back().pronunciation.back());
    };

    // 雨が降りそう: the dictionary takes 降り for 降りる (おりる, get off) whenever 降る's stem comes
    // without its own ending; after "rain/snow が" it is 降る (ふり).
    static const QStringList precipitation
        = {QStringLiteral("雨"),   QStringLiteral("雪"),      QStringLiteral("小雨"), QStringLiteral("大雨"),
           QStringLiteral("大雪"), QStringLiteral("雹"),      QStringLiteral("霰"),   QStringLiteral("霙"),
           QStringLiteral("雷雨"), QStringLiteral("にわか雨")};
    // The table's overrides of words in a row (何+の ナン+ノ), by the index of the word they set.
    QHash<int, QString> overridden;
    {
        QStringList surfaces;
        for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
            if (node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE)
                surfaces << QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
        }
        for (qsizetype i = 0; i < surfaces.size(); ++i) {
            for (const tables::WordOverride& o : tables::wordOverrides()) {
                if (i + o.surfaces.size() > surfaces.size()
                    || !std::equal(o.surfaces.cbegin(), o.surfaces.cend(), surfaces.cbegin() + i))
                    continue;
                for (qsizetype k = 0; k < o.readings.size(); ++k) {
                    if (o.readings[k] != QStringLiteral("*"))
                        overridden.insert(int(i + k + 1), o.readings[k]);
                }
            }
        }
    }

    int index = 0;
    int rainAt = -2; // index of the last rain or snow word
    int rainSubjectAt = -2; // index of the particle after it
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        ++index;
        // Spaces MeCab skipped before the word are a short pause.
        if (node->rlength > node->length)
            addPause(u'、');
        const QString surface = QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
        const QStringList feature = chosenEntry(*lattice.get(), node, out); // 日本 ニホン or ニッポン, by context
        const QString pos = feature.value(0);

        // Marks and symbols, whatever MeCab calls them (it types unknown symbols as nouns), are
        // pauses or a lengthening, never words; letters it calls symbols (𠮷) are words.
        if (!surface.isEmpty() && std::all_of(surface.cbegin(), surface.cend(), [](QChar c) {
                return c == u'ー' || c == u'〜' || c == u'~';
            })) {
            if (!out.isEmpty() && !lastIsPause()) {
                // Katakana as written stays as written (ビョ+ー is ビョー, one word for the numbers).
                if (out.back().surface == out.back().pronunciation)
                    out.back().surface += QString(surface.size(), u'ー');
                out.back().pronunciation += QString(surface.size(), u'ー');
                if (!out.back().marked.isEmpty())
                    out.back().marked += QString(surface.size(), u'ー');
            } else
                addPause(u'、');
            continue;
        }
        if (isMarkOnly(surface)) {
            addPause(pauseOf(surface));
            continue;
        }

        Word word;
        word.surface = surface;
        QString spoken;
        QString marked;
        if (node->stat == MECAB_NOR_NODE) {
            word.pos = feature.mid(0, 4);
            word.conjugationType = feature.value(4);
            word.conjugationForm = feature.value(5);
            marked = feature.value(8);
            if (marked.isEmpty() || marked == QStringLiteral("*"))
                marked = feature.value(7);
            const QString accent = feature.value(9);
            const qsizetype slash = accent.indexOf(u'/');
            if (slash > 0) {
                bool okAccent = false;
                bool okMoras = false;
                const int a = accent.left(slash).toInt(&okAccent);
                const int m = accent.mid(slash + 1).toInt(&okMoras);
                if (okAccent && okMoras) {
                    word.accent = a;
                    word.moras = m;
                }
            }
            word.chainRule = feature.value(10);
            bool okFlag = false;
            const int flag = feature.value(11).toInt(&okFlag);
            word.chainFlag = okFlag ? flag : -1;
        }
        if (std::all_of(surface.cbegin(), surface.cend(), text::isSpokenKatakana)) {
            // Katakana is already said as written; the dictionary's pronunciation of a katakana word
            // only gets in the way of numbers and spellings the normaliser wrote (ヨン read ジョン).
            spoken = surface;
        } else if (node->stat == MECAB_NOR_NODE) {
            QString pron = marked;
            pron.remove(u'’'); // naist-jdic marks devoiced vowels (マス’)
            if (!pron.isEmpty() && pron != QStringLiteral("*")
                && std::all_of(pron.cbegin(), pron.cend(), text::isSpokenKatakana))
                spoken = pron;
        }
        if (const auto it = overridden.constFind(index); it != overridden.cend())
            spoken = *it;
        if (spoken.isEmpty()) {
            // An unknown word MeCab made of marks and letters together (？〳？): the marks in it
            // are still pauses, and the rest is spelled.
            bool spelling = false; // the last entry is this node's spelled run
            for (qsizetype i = 0; i < surface.size(); ++i) {
                const qsizetype n = surface[i].isHighSurrogate() && i + 1 < surface.size() ? 2 : 1;
                const QString one = surface.mid(i, n);
                i += n - 1;
                if (isMarkOnly(one)) {
                    addPause(pauseOf(one));
                    spelling = false;
                    continue;
                }
                const QString said = fallback(one).replace(u'ヲ', u'オ');
                if (said.isEmpty())
                    continue;
                if (!spelling) {
                    out.append(Word {});
                    spelling = true;
                }
                out.back().surface += one;
                out.back().pronunciation += said;
            }
            continue;
        }
        spoken.replace(u'ヲ', u'オ'); // を is said お, particle or not

        if (precipitation.contains(surface))
            rainAt = index;
        else if (rainAt == index - 1 && (surface == QStringLiteral("が") || surface == QStringLiteral("も")))
            rainSubjectAt = index;
        else if (rainSubjectAt == index - 1 && surface == QStringLiteral("降り"))
            spoken = QStringLiteral("フリ");

        // 言う is said ゆう, in という and そういう too.
        for (const QString& say : {QStringLiteral("言う"), QStringLiteral("いう"), QStringLiteral("云う")}) {
            if (surface.endsWith(say)
                && (spoken.endsWith(QStringLiteral("イウ")) || spoken.endsWith(QStringLiteral("ユウ"))))
                spoken = spoken.chopped(2) + QStringLiteral("ユー"); // そういう, という
            else if (surface.startsWith(say) && spoken.startsWith(QStringLiteral("イウ")))
                spoken = QStringLiteral("ユー") + spoken.mid(2); // 言うまでもない
        }

        // The volitional う after an o sound is a long vowel: しよう しよー, 行こう いこー.
        if (pos == QStringLiteral("助動詞") && surface == QStringLiteral("う") && endsInO())
            spoken = QStringLiteral("ー");
        word.pronunciation = spoken;
        QString plain = marked;
        plain.remove(u'’');
        if (plain == spoken)
            word.marked = marked;
        out.append(word);
    }

    // No pause begins the reading; only a sentence end or a question may end it.
    while (!out.isEmpty() && out.back().isPause() && out.back().pause == u'、')
        out.removeLast();
    if (std::all_of(out.cbegin(), out.cend(), [](const Word& w) { return w.isPause(); }))
        out.clear();
    return out;
}

void Reader::Impl::learnNumbers()
{
    // The dictionary's word for `written` as the i-th word of `text`.
    const auto entry = [this](const QString& text, int i) {
        const Analysis words = parse(text);
        return i < words.size() ? words[i] : Word();
    };
    for (const Counter& row : CounterTable::instance().rows()) {
        if (row.reading.isEmpty() || !tables::isReading(row.reading))
            continue;
        // The counter as the dictionary has it after a numeral (一時, 一本); a counter written only in
        // Latin letters or as a sign (km, %) by its reading.
        QString spelling;
        for (const QString& s : row.spellings) {
            if (!s.isEmpty() && text::isJapanese(s.front())) {
                spelling = s;
                break;
            }
        }
        // After 三 where the dictionary has 一 and the counter as one word (一番 "the most").
        Word word = spelling.isEmpty() ? entry(row.reading, 0) : entry(QStringLiteral("一") + spelling, 1);
        if (!spelling.isEmpty() && word.surface != spelling)
            word = entry(QStringLiteral("三") + spelling, 1);
        // The dictionary's part of speech stays where it has the counter as a noun after a numeral
        // (時間 is 名詞,副詞可能); else, and for a counter found by its reading, it is a counter suffix.
        if (word.pos.value(0) != QStringLiteral("名詞") || word.pos.value(1) == QStringLiteral("数"))
            word = Word();
        if (word.pos.isEmpty() || spelling.isEmpty())
            word.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("接尾"), QStringLiteral("助数詞"),
                                    QStringLiteral("*")};
        if (word.chainRule.isEmpty() || word.chainRule == QStringLiteral("*"))
            word.chainRule = QStringLiteral("C3"); // as most counters: the nucleus on the number's last mora
        if (row.accent >= 0) {
            word.chainRule = row.accent == 0 ? QStringLiteral("C3") : QStringLiteral("C1");
            word.accent = row.accent;
        }
        word.chainFlag = 1;
        counterWords.insert(&row, word);
        counterSpellings.insert(&row, spelling.isEmpty() ? row.reading : spelling);
        if (!spelling.isEmpty()) {
            const Word half = entry(QStringLiteral("十") + spelling + QStringLiteral("半"), 1);
            if (half.surface == spelling + QStringLiteral("半") && half.pos.value(0) == QStringLiteral("名詞"))
                halfCounterWords.insert(&row, half);
        }

        const QStringList forms = {row.afterSmallTsu, row.afterNForm, row.reading};
        const auto add = [&](const QString& said, std::uint64_t n) {
            for (const QString& form : forms) {
                if (!form.isEmpty() && said.endsWith(form) && said.size() > form.size()) {
                    if (!counted.contains(said))
                        counted.insert(said, {said.chopped(form.size()), form, &row, n});
                    longestCounted = std::max(longestCounted, said.size());
                    return;
                }
            }
        };
        // Hours, minutes and counts, and the round sums prices and distances are written in.
        for (std::uint64_t n = 0; n <= 100; ++n)
            add(numbers::countedNumber(n, row, false), n);
        for (std::uint64_t scale : {100ULL, 1000ULL, 10000ULL}) {
            for (std::uint64_t k = 1; k <= 99; ++k)
                add(numbers::countedNumber(k * scale, row, false), k * scale);
        }
        // Where the dictionary has the counted number as its own words (四月 シガツ, 十二月), its
        // words are the better guide to the accent.
        static const QStringList kanji
            = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),   QStringLiteral("四"),
               QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),   QStringLiteral("八"),
               QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
        for (qsizetype n = 0; n < kanji.size() && !spelling.isEmpty() && !row.apart; ++n) {
            const QString said = numbers::countedNumber(std::uint64_t(n + 1), row, false);
            const Analysis words = parse(kanji[n] + spelling);
            QString joined;
            for (const Word& w : words)
                joined += w.pronunciation;
            if (joined == said && words.size() == 1 && words[0].pos.value(0) == QStringLiteral("名詞"))
                dictionaryCounted.insert(said, {words, &row});
        }
        // The readings the table gives whole (ミッカ, ツイタチ, フタリ) are one word each, as the
        // dictionary's own words for them, with the table's accent where it gives one.
        for (const QHash<std::uint64_t, QString>* readings : {&row.whole, &row.wholeAfterMonth}) {
            for (const QString& said : *readings) {
                if (dictionaryCounted.contains(said) && !row.wholeAccent.contains(said))
                    continue;
                Word w;
                w.surface = w.pronunciation = said;
                w.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("副詞可能"), QStringLiteral("*"),
                                     QStringLiteral("*")};
                w.accent = row.wholeAccent.value(said, 0);
                w.chainRule = QStringLiteral("C3");
                w.chainFlag = 0;
                dictionaryCounted.insert(said, {{w}, &row});
                longestCounted = std::max(longestCounted, said.size());
            }
        }
        if (row.howMany)
            add(numbers::howManyCounted(row), 0);
    }
    for (const QString& numeral :
         {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
          QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十"),
          QStringLiteral("百"), QStringLiteral("何")}) {
        const Word w = entry(numeral, 0);
        if (!w.pronunciation.isEmpty())
            numberWords.insert(numeral == QStringLiteral("何") ? QStringLiteral("ナン") : w.pronunciation, w);
    }
    for (std::uint64_t m = 10; m < 100; m += 10)
        tens.insert(numbers::plainNumber(m), m);
    for (std::uint64_t m = 100; m < 10000; m += 100) {
        const QString said = numbers::plainNumber(m);
        hundreds.insert(said, m);
        longestHundreds = std::max(longestHundreds, said.size());
    }
    after = entry(QStringLiteral("五分後"), 2);
    before = entry(QStringLiteral("五分前"), 2);
}

// Words the reader took as written in katakana that are wholly counted numbers (シチジサンジュップン)
// become the number and counter words the dictionary has for them (七+時, 三十+分), with its
// accents and parts of speech; the pronunciation stays exactly as it was.
void Reader::Impl::splitNumbers(Analysis& words, QList<const Counter*> marks)
{
    const auto asWritten
        = [](const Word& w) { return !w.isPause() && !w.pronunciation.isEmpty() && w.surface == w.pronunciation; };
    // A numeral and its counter in kanji that the table reads as a whole (一+日 イチニチ) are its
    // one word, as when written in katakana.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const Word& numeral = words[i];
        const Word& counter = words[i + 1];
        if (numeral.pos.value(1) != QStringLiteral("数") || counter.pos.value(2) != QStringLiteral("助数詞")
            || (i > 0 && words[i - 1].pos.value(1) == QStringLiteral("数")) // 三十+一日 is no 一日
            || !std::all_of(numeral.surface.cbegin(), numeral.surface.cend(),
                            [](QChar c) { return kanjiNumeral(c) > 0; }))
            continue;
        const auto it = dictionaryCounted.constFind(numeral.pronunciation + counter.pronunciation);
        if (it == dictionaryCounted.cend() || it->words.size() != 1 || !it->row
            || !it->row->wholeAccent.contains(it->words[0].pronunciation))
            continue;
        Word whole = it->words[0];
        whole.surface = numeral.surface + counter.surface;
        words[i] = whole;
        words.removeAt(i + 1);
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!asWritten(words[i]))
            continue;
        qsizetype end = i;
        QString run;
        QList<qsizetype> boundaries; // where each word of the run ends in it
        while (end < words.size() && asWritten(words[end])) {
            run += words[end++].pronunciation;
            boundaries << run.size();
        }
        // The dictionary may take the end of a counted number with the kana after it as a word
        // (サン+カゲ+ツご+と): the katakana of that word join the run, and the kana are read again,
        // unless the counted numbers do not end with those katakana.
        qsizetype kanaAfter = 0;
        qsizetype kanaReadAgain = 0;
        Word cut; // the word as the dictionary had it
        if (end < words.size() && !words[end].isPause()) {
            const QString& next = words[end].surface;
            while (kanaAfter < next.size() && text::isSpokenKatakana(next[kanaAfter]))
                ++kanaAfter;
            if (kanaAfter > 0 && kanaAfter < next.size() && text::inHiraganaBlock(next[kanaAfter])) {
                cut = words[end];
                Word head;
                head.surface = head.pronunciation = next.left(kanaAfter);
                const Analysis tail = parse(next.mid(kanaAfter));
                words[end] = head;
                for (qsizetype k = 0; k < tail.size(); ++k)
                    words.insert(end + 1 + k, tail[k]);
                kanaReadAgain = tail.size();
                run += words[end++].pronunciation;
                boundaries << run.size();
            } else {
                kanaAfter = 0;
            }
        }
        Analysis split;
        qsizetype p = 0;
        const Counter* lastRow = nullptr; // of the counted number that ends the split, unless 後 or 前 does
        bool endsInCounter = false; // the split ends in the counter word (ジ, not ミッカ nor 後)
        // 後 or 前 after a span of time.
        const auto takeSpan = [&](const Counter* row) {
            for (const Word* span : {&after, &before}) {
                if (row->span && !span->pronunciation.isEmpty() && run.mid(p).startsWith(span->pronunciation)) {
                    split << *span;
                    p += span->pronunciation.size();
                    lastRow = nullptr;
                    endsInCounter = false;
                    return;
                }
            }
        };
        while (p < run.size()) {
            // The longest counted number here, the dictionary's own words first where as long.
            const CountedWords* found = nullptr;
            const WholeCounted* whole = nullptr;
            for (qsizetype length = std::min(longestCounted, run.size() - p); length >= 2 && !found && !whole;
                 --length) {
                const QString key = run.mid(p, length);
                if (const auto it = dictionaryCounted.constFind(key); it != dictionaryCounted.cend())
                    whole = &*it;
                else if (const auto c = counted.constFind(key); c != counted.cend())
                    found = &*c;
            }
            // A counted number under a hundred after hundreds or thousands (ニセン+ニジューロクネン),
            // where longer than the counted number found (センジューゴエン, not センジ).
            CountedWords joined;
            qsizetype foundLength = found ? found->number.size() + found->counter.size() : 0;
            for (const Word& w : whole ? whole->words : Analysis())
                foundLength += w.pronunciation.size();
            for (qsizetype length = std::min(longestHundreds, run.size() - p); length >= 2 && found != &joined;
                 --length) {
                const auto h = hundreds.constFind(run.mid(p, length));
                if (h == hundreds.cend())
                    continue;
                for (qsizetype rest = std::min(longestCounted, run.size() - p - length); rest >= 2; --rest) {
                    const auto c = counted.constFind(run.mid(p + length, rest));
                    if (c == counted.cend() || c->value == 0 || c->value >= 100)
                        continue;
                    if (length + rest > foundLength
                        && numbers::countedNumber(*h + c->value, *c->row, false) == run.mid(p, length + rest)) {
                        joined = {run.mid(p, length) + c->number, c->counter, c->row, *h + c->value};
                        found = &joined;
                        whole = nullptr;
                    }
                    break;
                }
            }
            // Tens before a digit the counter reads whole (ジュー+ヨッカ, ニジュー+ヨッカ): ジュー alone
            // is one word with it (ジューヨッカ), tens with a digit are a word and phrase of their own.
            if (found) // after the hundreds too
                foundLength = found->number.size() + found->counter.size();
            {
                const WholeCounted* tensWhole = nullptr;
                for (auto t = tens.cbegin(); t != tens.cend() && !tensWhole; ++t) {
                    if (!QStringView(run).mid(p).startsWith(t.key()))
                        continue;
                    for (qsizetype length = std::min(longestCounted, run.size() - p - t.key().size()); length >= 2;
                         --length) {
                        const auto w = dictionaryCounted.constFind(run.mid(p + t.key().size(), length));
                        if (w == dictionaryCounted.cend() || !w->row || w->words.size() != 1)
                            continue;
                        const auto digit = std::find(w->row->whole.cbegin(), w->row->whole.cend(), w.key());
                        if (digit == w->row->whole.cend() || digit.key() >= 10 || t.key().size() + length <= foundLength
                            || numbers::countedNumber(*t + digit.key(), *w->row, false)
                                != run.mid(p, t.key().size() + length))
                            continue;
                        // As the dictionary has them: 二十 a noun of its own, 十四日 one word.
                        Word tail = w->words[0];
                        const QList<numbers::Word> parts = numbers::numberWords(*t);
                        QStringList texts;
                        for (const numbers::Word& part : parts)
                            texts << part.text;
                        // ジュー keeps its own accent in the word (ジュ\ーヨッカ).
                        const int ownAccent = numberWords.value(texts.front()).accent;
                        const int tensAccent = texts.size() == 1 ? ownAccent : leadingNumberAccent(texts, ownAccent);
                        if (texts.size() == 1) {
                            tail.accent = tensAccent;
                            tail.surface = tail.pronunciation = t.key() + tail.pronunciation;
                        } else {
                            Word tensWord = tail;
                            tensWord.surface = tensWord.pronunciation = t.key();
                            tensWord.accent = tensAccent;
                            split << tensWord;
                        }
                        split << tail;
                        p += t.key().size() + length;
                        tensWhole = &*w;
                        break;
                    }
                }
                if (tensWhole) {
                    lastRow = tensWhole->row;
                    endsInCounter = false;
                    takeSpan(tensWhole->row);
                    continue;
                }
            }
            // Where another counter reads the same, the one the normaliser marked (ニカイ is 二階
            // here, not 二回): the first mark left for this reading.
            CountedWords markedWords;
            if (const Counter* current = whole ? whole->row
                    : found                    ? found->row
                                               : nullptr;
                current && current->sharesReading) {
                const auto m = std::find_if(marks.cbegin(), marks.cend(),
                                            [&](const Counter* c) { return c->reading == current->reading; });
                if (m != marks.cend()) {
                    const Counter* chosen = *m;
                    marks.erase(m);
                    QString said;
                    for (const Word& w : whole ? whole->words : Analysis())
                        said += w.pronunciation;
                    const auto c = whole ? counted.constFind(said) : counted.cend();
                    if (chosen != current && (found || c != counted.cend())) {
                        markedWords = found ? *found : *c;
                        markedWords.row = chosen;
                        found = &markedWords;
                        whole = nullptr;
                    }
                }
            }
            const Counter* row = whole ? whole->row : found ? found->row : nullptr;
            if (whole) {
                split << whole->words;
                for (const Word& w : whole->words)
                    p += w.pronunciation.size();
            }
            if (!found && !whole)
                break;
            if (found) {
                // The number as its numerals (三+十), and a digit after a unit starting a phrase of its
                // own (十|一時, 千|五百円): each part before the last stands alone.
                QList<QStringList> phrases = {{found->number}};
                if (found->value > 10) {
                    const QList<numbers::Word> parts = numbers::numberWords(found->value);
                    QStringList texts;
                    QString before;
                    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
                        texts << parts[k].text;
                        before += parts[k].text;
                    }
                    if (found->number.startsWith(before) && found->number.size() > before.size()) {
                        texts << found->number.mid(before.size()); // the last numeral as the counter changes it
                        phrases = {{}};
                        for (qsizetype k = 0; k < parts.size(); ++k) {
                            // A digit after a unit starts a phrase, and so does a unit alone
                            // before the counter after a greater one (ニセン|ジューネン).
                            const bool starts = parts[k].digit > 0 || k + 1 == parts.size();
                            if (k > 0 && starts && parts[k - 1].unit != numbers::Unit::None
                                && found->counter != QStringLiteral("ガツ")) // 十二月 is one name
                                phrases.append(QStringList());
                            phrases.back() << texts[k];
                        }
                    }
                }
                for (qsizetype ph = 0; ph < phrases.size(); ++ph) {
                    const bool last = ph + 1 == phrases.size();
                    for (qsizetype k = 0; k < phrases[ph].size(); ++k) {
                        const QString& said = phrases[ph][k];
                        Word numeral = numberWords.value(said);
                        if (numeral.pronunciation.isEmpty()) {
                            numeral.chainRule = QStringLiteral("C3");
                            numeral.accent = 0;
                        }
                        numeral.accent = tables::numberAccents().part.value(said, numeral.accent);
                        numeral.pos = QStringList {QStringLiteral("名詞"), QStringLiteral("数"), QStringLiteral("*"),
                                                   QStringLiteral("*")}; // 何 too, before a counter
                        numeral.surface = numeral.pronunciation = said;
                        numeral.marked.clear();
                        numeral.chainFlag = k == 0 ? 0 : 1;
                        if (!last) {
                            // A part standing alone has the accent the voice knows for it (ニ\ジュー).
                            if (k == 0)
                                numeral.accent = leadingNumberAccent(phrases[ph], numeral.accent);
                            else
                                numeral.chainRule
                                    = QStringLiteral("C5"); // the accent stays where the first part put it
                        } else if (k > 0) {
                            numeral.chainRule = QStringLiteral("C3");
                        }
                        split << numeral;
                        p += said.size();
                    }
                }
                Word counter = counterWords.value(found->row);
                counter.surface = counter.pronunciation = found->counter;
                counter.marked.clear();
                split << counter;
                p += found->counter.size();
            }
            lastRow = row;
            endsInCounter = found != nullptr;
            takeSpan(row);
        }
        // The counted numbers must end where a word of the run ends (ニジュッパーセント|オフ); the words
        // after them stay.
        while (p > 0 && !boundaries.contains(p)) {
            p -= split.back().pronunciation.size();
            split.removeLast();
        }
        if (kanaAfter > 0 && p != run.size()) {
            --end;
            words.remove(end, 1 + kanaReadAgain);
            words.insert(end, cut);
            run.chop(kanaAfter);
            boundaries.removeLast();
        }
        if (p > 0) {
            const qsizetype replaced = boundaries.indexOf(p) + 1;
            // 後 after a span of time, which the dictionary took together with the kana after it
            // as one unknown word (ゴに): 後, then those kana read again.
            if (p == run.size() && end < words.size() && lastRow && words[end].pos.isEmpty()
                && words[end].surface.size() > 1 && words[end].surface.front() == u'ゴ'
                && text::inHiraganaBlock(words[end].surface[1])) {
                const Analysis tail = parse(words[end].surface.mid(1));
                if (!after.pronunciation.isEmpty() && !tail.isEmpty()) {
                    words.removeAt(end);
                    split << after;
                    for (qsizetype k = 0; k < tail.size(); ++k)
                        words.insert(end + k, tail[k]);
                }
            }
            // The counter with 半 after it as the dictionary's one word (ハチ+ジハン).
            const auto half = lastRow ? halfCounterWords.constFind(lastRow) : halfCounterWords.cend();
            if (p == run.size() && end < words.size() && endsInCounter && half != halfCounterWords.cend()
                && words[end].surface == QStringLiteral("半")) {
                Word merged = *half;
                merged.surface = merged.pronunciation = split.back().pronunciation + words[end].pronunciation;
                merged.marked.clear();
                merged.chainFlag = 1;
                split.back() = merged;
                words.removeAt(end);
            } else if (p == run.size() && endsInCounter && lastRow) {
                besideNumber(words, end, QStringLiteral("三") + counterSpellings.value(lastRow));
            }
            besideNumber(words, i);
            words.remove(i, replaced);
            for (qsizetype k = 0; k < split.size(); ++k)
                words.insert(i + k, split[k]);
            end += split.size() - replaced;
        }
        i = end - 1;
    }
}

// The words beside a counted number written in katakana, where the dictionary takes them for what
// they are not beside katakana: the word before it (毎日 the newspaper, と joining nouns, before
// サンカイ, ニジ) is the word it finds, with the words before it, before a numeral; and the noun
// after it (目 the eye, ご+と) is the one it finds after the number and its counter in kanji (五本+目
// the suffix, 三ヶ月+ごと); each only where it says the same. With `counted` (三本), the words from
// `at` on; else the word before `at`.
void Reader::Impl::besideNumber(Analysis& words, qsizetype at, const QString& counted)
{
    const auto plain = [](const Word& w) { return !w.isPause() && !w.pos.isEmpty() && w.surface != w.pronunciation; };
    if (counted.isEmpty()) {
        qsizetype from = at;
        QString before;
        while (from > 0 && plain(words[from - 1]))
            before.prepend(words[--from].surface);
        if (from == at)
            return;
        Word& last = words[at - 1];
        // A particle alone, with nothing before it, is no guide (が before 三 is a conjunction).
        if (at - from == 1 && last.pos.value(0) != QStringLiteral("名詞"))
            return;
        const Analysis again = parse(before + QStringLiteral("三"));
        QString surfaces;
        for (const Word& w : again) {
            if (surfaces.size() + w.surface.size() == before.size()) {
                if (w.surface == last.surface && w.pronunciation == last.pronunciation)
                    last = w;
                return;
            }
            surfaces += w.surface;
            if (surfaces.size() >= before.size())
                return;
        }
        return;
    }
    qsizetype to = at;
    QString rest;
    while (to < words.size() && plain(words[to]))
        rest += words[to++].surface;
    if (to == at)
        return;
    const Analysis again = parse(counted + rest);
    qsizetype first = 0;
    for (qsizetype length = 0; first < again.size() && length < counted.size(); ++first)
        length += again[first].surface.size();
    if (first >= again.size() || again[first].pos.value(0) != QStringLiteral("名詞"))
        return;
    // The original words that make up the noun found.
    const Word& noun = again[first];
    QString surface, said;
    qsizetype k = at;
    while (k < to && surface.size() < noun.surface.size()) {
        surface += words[k].surface;
        said += words[k++].pronunciation;
    }
    if (surface != noun.surface || said != noun.pronunciation)
        return;
    words.remove(at, k - at);
    words.insert(at, noun);
}

QString readingOf(const Analysis& analysis)
{
    QString out;
    for (const Word& word : analysis)
        out += word.isPause() ? QString(word.pause) : word.pronunciation;
    return out;
}

} // namespace kanetoki::speech
