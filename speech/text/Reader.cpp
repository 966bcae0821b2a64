// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Reader.h"

#include "Counters.h"
#include "Normaliser.h"
#include "ProsodyModel.h"
#include "ReaderImpl.h"
#include "TextClasses.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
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

// A number in kanji after a noun that the dictionary parts as a number of its own before a counter
// (猫+三+匹), and says otherwise than the normaliser would as a count (サンヒキ): the index of its first
// word in `words` and where it starts in `text`; {-1, -1} where there is none.
std::pair<qsizetype, qsizetype> countAfterNoun(const Analysis& words, const QString& text)
{
    const auto kanjiNumerals = [](const Word& w) {
        return !w.isPause() && w.pos.value(1) == QStringLiteral("数") && !w.surface.isEmpty()
            && std::all_of(w.surface.cbegin(), w.surface.cend(), [](QChar c) { return kanjiNumeral(c) >= 0; });
    };
    const CounterTable& table = CounterTable::instance();
    qsizetype offset = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        if (!w.isPause()) {
            const qsizetype found = text.indexOf(w.surface, offset);
            if (found < 0)
                return {-1, -1};
            offset = found;
        }
        if (i > 0 && kanjiNumerals(w) && !words[i - 1].isPause() && words[i - 1].pos.value(1) != QStringLiteral("数")
            && !words[i - 1].surface.isEmpty() && text::isKanji(words[i - 1].surface.back())
            && kanjiNumeral(words[i - 1].surface.back()) < 0) {
            qsizetype k = i + 1;
            while (k < words.size() && kanjiNumerals(words[k]))
                ++k;
            if (k < words.size() && words[k].pos.value(2) == QStringLiteral("助数詞")) {
                QString written, said;
                for (qsizetype j = i; j <= k; ++j) {
                    written += words[j].surface;
                    said += words[j].pronunciation;
                }
                QString counted = normalise(written);
                counted.removeIf([&](QChar c) { return table.marked(c) != nullptr; });
                if (counted != said && counted != written)
                    return {i, offset};
            }
        }
        if (!w.isPause())
            offset += w.surface.size();
    }
    return {-1, -1};
}

} // namespace

Reader::Reader(std::unique_ptr<ReaderImpl> impl)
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
    auto impl = std::make_unique<ReaderImpl>();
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
    {
        // Learning the counters parses a few hundred short texts, which read pages of the
        // dictionary from all over it. A model of its own for that, closed after, keeps those pages
        // out of the engine's memory; the texts spoken later fault in only what they read.
        MeCab::Model* scratch = MeCab::createModel(static_cast<int>(argv.size()), argv.data());
        MeCab::Tagger* scratchTagger = scratch ? scratch->createTagger() : nullptr;
        if (scratchTagger) {
            std::swap(impl->model, scratch);
            std::swap(impl->tagger, scratchTagger);
        }
        impl->learnNumbers();
        if (scratchTagger) {
            std::swap(impl->model, scratch);
            std::swap(impl->tagger, scratchTagger);
            impl->lattices.clear(); // made by the scratch model
            delete scratchTagger;
        }
        delete scratch;
    }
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
    const auto withoutMarks = [&](QString text) {
        text.removeIf([&](QChar c) {
            const Counter* row = table.marked(c);
            if (row)
                marks << row;
            return row != nullptr;
        });
        return text;
    };
    Analysis words;
    QString rest = normalisedText;
    QString context; // the word before a count read again, parsed with it and then left out
    for (;;) {
        const QList<const Counter*> before = marks;
        const QString text = withoutMarks(rest);
        Analysis out;
        if (!context.isEmpty()) {
            // The noun before the count (小学+ヨネン生) stays as it was read, but the words after
            // the count are read beside it, as in the whole text (生 セー, not ナマ at a start).
            out = m_impl->parse(context + text);
            qsizetype covered = 0;
            qsizetype k = 0;
            for (; k < out.size() && covered < context.size(); ++k) {
                if (!out[k].isPause())
                    covered += out[k].surface.size();
            }
            if (covered == context.size())
                out.remove(0, k);
            else
                out = m_impl->parse(text);
        } else {
            out = m_impl->parse(text);
        }
        // Numerals in kanji after a noun (猫三匹, 牛乳一本, 椅子六脚): the normaliser cannot tell them
        // from a word's own (統一, 唯一) and leaves them to the dictionary, which says them a character
        // at a time (イチホン). Where the dictionary parts them as a number of their own before a
        // counter, the words before stay as they are, and the text from the number on is normalised
        // again as if a word ended before it.
        const auto [index, at] = countAfterNoun(out, text);
        if (index < 0) {
            words += out;
            m_impl->splitNumbers(words, marks);
            return words;
        }
        words += out.mid(0, index);
        context = index > 0 && !out[index - 1].isPause() ? out[index - 1].surface : QString();
        qsizetype mapped = 0; // `at` in the text with its marks
        for (qsizetype seen = 0; mapped < rest.size() && (seen < at || table.marked(rest[mapped])); ++mapped) {
            if (!table.marked(rest[mapped]))
                ++seen;
        }
        marks = before;
        withoutMarks(rest.left(mapped));
        rest = normalise(rest.mid(mapped));
    }
}

QString readingOf(const Analysis& analysis)
{
    QString out;
    for (const Word& word : analysis)
        out += word.isPause() ? QString(word.pause) : word.pronunciation;
    return out;
}

} // namespace kanetoki::speech
