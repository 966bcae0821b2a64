// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The label maker on arbitrary analyses: words with any pronunciation, part of speech, accent and
// chain rule, and pauses in any order; and on what the reader makes of arbitrary text. Whatever
// comes in, the labels are whole: one per phoneme between the opening and closing silence, every
// field present, the utterance's counts the same in each, and the streamed pieces exactly the labels.
#include "FuzzCheck.h"
#include "FuzzReader.h"
#include "Labels.h"
#include "Reader.h"

#include <QRegularExpression>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kanetoki::speech;

namespace {

// Set once in LLVMFuzzerInitialize, before any input runs, and shared by all the inputs that carry
// text.
const Reader* reader = nullptr;

// The lists hold from no fields to four, so the label maker also meets words whose part of speech
// is cut short. A byte picks the entry by its remainder, so reordering or resizing the table
// changes what saved inputs mean.
const std::array<QStringList, 12> kPos = {
    QStringList {},
    QStringList {QStringLiteral("名詞"), QStringLiteral("一般"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("名詞"), QStringLiteral("接尾"), QStringLiteral("助数詞"), QStringLiteral("*")},
    QStringList {QStringLiteral("名詞"), QStringLiteral("数"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("名詞"), QStringLiteral("副詞可能")},
    QStringList {QStringLiteral("助詞"), QStringLiteral("格助詞"), QStringLiteral("一般"), QStringLiteral("*")},
    QStringList {QStringLiteral("助動詞"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("動詞"), QStringLiteral("自立"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("動詞"), QStringLiteral("非自立"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("接頭詞"), QStringLiteral("名詞接続"), QStringLiteral("*"), QStringLiteral("*")},
    QStringList {QStringLiteral("形容詞"), QStringLiteral("非自立")},
    QStringList {QStringLiteral("フィラー")},
};
// Besides single rules there are an empty one, a negative number, an @ with no number after it,
// and lists that pair a part of speech with a rule.
const std::array<QString, 12> kRules = {
    QString(),
    QStringLiteral("*"),
    QStringLiteral("C1"),
    QStringLiteral("C2"),
    QStringLiteral("C3"),
    QStringLiteral("C5"),
    QStringLiteral("F2@-9"),
    QStringLiteral("F3@1"),
    QStringLiteral("F4@"),
    QStringLiteral("名詞%F1/動詞%F2@0"),
    QStringLiteral("動詞%F4@1/助詞%F2@1"),
    QStringLiteral("P1"),
};
// Small kana, ー and ッ can land anywhere, even first, and the last few characters are not katakana
// at all.
const QString kSounds = QStringLiteral("アイウエオカキクシスチツテトハヒフピプンッーァャュョヴ’ガジズバ?、a\u3042");

// Turns any bytes into an analysis. For example 01 01 FF 02 02 00 00 gives one word: kPos[1],
// accent -1, 2 moras, rule C1, chain flag -1 and an empty pronunciation.
Analysis analysisFrom(const uint8_t* data, size_t size)
{
    Analysis out;
    size_t i = 0;
    // Past the end this yields 0, so a word begun on the last bytes is still completed.
    const auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        Word w;
        const uint8_t kind = next();
        if (kind % 8 == 0) {
            w.pause = QStringView(u"、。？").at(next() % 3);
            out << w;
            continue;
        }
        w.pos = kPos[next() % kPos.size()];
        // The signed cast gives -128 to 127, so the accent may be negative or lie far beyond the
        // moras, which are drawn separately from 0 to 7.
        w.accent = int(int8_t(next()));
        w.moras = next() % 8;
        w.chainRule = kRules[next() % kRules.size()];
        w.chainFlag = int(next() % 3) - 1;
        w.conjugationType = kind % 3 ? QStringLiteral("五段・カ行") : QStringLiteral("*");
        w.conjugationForm = kind % 5 ? QStringLiteral("連用形") : QStringLiteral("基本形");
        const int length = next() % 9;
        for (int k = 0; k < length; ++k)
            w.pronunciation += kSounds[next() % kSounds.size()];
        w.surface = w.pronunciation;
        if (kind & 0x80)
            w.marked = w.pronunciation;
        out << w;
    }
    return out;
}

// Returns what stands between the first - and the next +: xx^xx-sil+k=o gives sil.
QString phonemeOf(const QString& label)
{
    const qsizetype dash = label.indexOf(u'-');
    return label.mid(dash + 1, label.indexOf(u'+', dash) - dash - 1);
}

void check(const Analysis& analysis, const QString& what)
{
    // Every field must be non-empty; the three captures are the numbers of the K field, used at
    // the end.
    static const QRegularExpression shape(QStringLiteral(
        "^[^/^]+\\^[^/-]+-[^/+]+\\+[^/=]+=[^/]+/A:[^/]+/B:[^/]+/C:[^/]+/D:[^/]+/E:[^/]+/F:[^/]+/G:[^/]+/H:[^/]+/"
        "I:[^/]+/J:[^/]+/K:(\\d+)\\+(\\d+)-(\\d+)$"));
    const QStringList labels = makeLabels(analysis);
    const QList<QStringList> chunks = makeLabelChunks(analysis);
    QStringList joined;
    for (const QStringList& c : chunks) {
        // An empty piece would leave the joined list unchanged, so the comparison below could not
        // notice it.
        FUZZ_CHECK(!c.isEmpty(), "what", what);
        joined += c;
    }
    FUZZ_CHECK(joined == labels, "what", what);
    // An analysis may yield no labels at all; front() and back() below need at least one.
    if (labels.isEmpty())
        return;
    FUZZ_CHECK(labels.size() >= 3, "what", what, "first", labels.front());
    FUZZ_CHECK(phonemeOf(labels.front()) == QStringLiteral("sil") && phonemeOf(labels.back()) == QStringLiteral("sil"),
               "what", what);
    // The tail from /K: on is taken from the first label and must end every other one.
    const QString k = labels.front().mid(labels.front().lastIndexOf(QStringLiteral("/K:")));
    int pauses = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const auto m = shape.match(labels[i]);
        FUZZ_CHECK(m.hasMatch(), "what", what, "label", labels[i]);
        FUZZ_CHECK(labels[i].endsWith(k), "what", what, "label", labels[i]);
        const QString p = phonemeOf(labels[i]);
        FUZZ_CHECK(p != QStringLiteral("sil") || i == 0 || i + 1 == labels.size(), "what", what, "label", labels[i]);
        if (p == QStringLiteral("pau"))
            ++pauses;
    }
    const auto m = shape.match(labels.front());
    // Pauses divide the utterance, so two pau labels require a first K number of 3.
    FUZZ_CHECK(m.captured(1).toInt() == pauses + 1, "what", what, "K", k);
    FUZZ_CHECK(m.captured(3).toInt() > 0, "what", what, "K", k);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reader = openReaderOrExit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The low bit of the first byte chooses the route: odd reads the rest as UTF-16 text for the
    // reader, even builds the words directly. An odd byte left over at the end of the text is
    // dropped.
    if (data[0] & 1) {
        const QString text(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
        check(reader->analyse(normalise(text)), text);
    } else {
        // The hex covers the whole input, first byte included, so a failure report is enough to
        // rebuild it.
        check(analysisFrom(data + 1, size - 1),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), int(size)).toHex()));
    }
    return 0;
}
