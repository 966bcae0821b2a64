// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Reader.h"
#include "ReadingTable.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using kanetoki::speech::Reader;
// Makes the enum known to Qt's meta-type system so that it can be a column of test data; the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Reader::Dictionary)

namespace {

// Points XDG_CACHE_HOME and XDG_DATA_DIRS at a temporary directory while it lives, so the test
// sees no installed dicrc directory and never touches the user's cache.
class TempCache
{
public:
    QString path() const { return m_dir.path(); }
    // Where Reader builds its directory when XDG_CACHE_HOME is the one set below. Nothing creates
    // it beforehand, so a test can tell from its existence whether the cache was used.
    QString dicrcDir() const { return m_dir.path() + QStringLiteral("/cache/kanetoki/naist-jdic"); }

private:
    // Must stay the first member: the variables below take their paths from it as they are built,
    // and members are destroyed in reverse, so the directory outlives them.
    QTemporaryDir m_dir;
    kanetoki::test::EnvVar m_cache {"XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/cache"))};
    kanetoki::test::EnvVar m_data {"XDG_DATA_DIRS", QFile::encodeName(m_dir.path() + QStringLiteral("/data"))};
    // The user's own data directory is searched along with XDG_DATA_DIRS, so it has to be
    // redirected too or a dicrc directory there could be found.
    kanetoki::test::EnvVar m_home {"XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/home"))};
};

// Unwraps Reader::open for tests that expect success. On failure the reason goes to the log and
// null is returned, so the caller's QVERIFY fails with the cause printed above it.
std::unique_ptr<Reader> openOrNull(Reader::Dictionary which)
{
    auto opened = Reader::open(which);
    if (auto* reader = std::get_if<std::unique_ptr<Reader>>(&opened))
        return std::move(*reader);
    qWarning("%s", qPrintable(std::get<QString>(opened)));
    return nullptr;
}

} // namespace

// The tests of readings share m_reader; those about the dicrc directory each set up a TempCache
// first and open a reader of their own, since the place is looked up from the environment during
// opening.
class TestReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void readings_data();
    void readings();
    void onlyKanaAndPauses();
    void silentTexts_data();
    void silentTexts();
    void unknownWordsAreNotDropped_data();
    void unknownWordsAreNotDropped();
    void readsOnSeveralThreads();

    void makesDicrcDirectoryInCache();
    void repairsStaleDicrcDirectory_data();
    void repairsStaleDicrcDirectory();
    void unwritableCacheFallsBackToTemporaryDirectory();
    void prefersInstalledDicrcDirectory();
    void missingDictionaryNamesPackage_data();
    void missingDictionaryNamesPackage();
    void brokenDictionaryIsAnError();

private:
    std::unique_ptr<Reader> m_reader;
};

void TestReader::initTestCase()
{
    // The temporary cache is removed when this method returns, while m_reader is used by later
    // tests. That works as long as a reader needs nothing from its dicrc directory once it is
    // open.
    TempCache cache;
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened))
        QFAIL(qPrintable(*error));
    m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
}

void TestReader::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    for (const auto& row : kanetoki::speech::testdata::kReadingTable) {
        const QString text = QString::fromUtf16(row.text);
        // The text doubles as the row's name, so a failure shows at once which sentence was
        // misread.
        QTest::newRow(text.toUtf8().constData()) << text << QString::fromUtf16(row.reading);
    }
}

// Every row of the table is read exactly (bench_reading prints the misses, should a dictionary
// update bring some).
void TestReader::readings()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_reader->reading(text), expected);
}

// What the synthesiser is given: katakana, ー, and the three pause marks, never a leading pause and
// only 。 or ？ at the end.
void TestReader::onlyKanaAndPauses()
{
    // Empty, or runs of katakana with a single mark between them. オキロ。 and カイギ、ヨル match; 、カイギ,
    // カイギ、 and カイギ、、ヨル do not.
    static const QRegularExpression shape(QStringLiteral("^(?:[ァ-ヺー]+(?:[、。？][ァ-ヺー]+)*[。？]?)?$"));
    QStringList texts;
    for (const auto& row : kanetoki::speech::testdata::kReadingTable)
        texts << QString::fromUtf16(row.text);
    // Adds what the table may lack: doubled and leading marks, brackets, decoration, trailing
    // spaces and full-width letters.
    texts << QStringLiteral("「会議」、、、！！") << QStringLiteral("★★起きろ★★") << QStringLiteral("。起きろ")
          << QStringLiteral("07:30     ") << QStringLiteral("ｗｗｗ") << QStringLiteral("(株)");
    for (const QString& text : texts) {
        const QString reading = m_reader->reading(text);
        QVERIFY2(shape.match(reading).hasMatch(), qPrintable(text + QStringLiteral(" → ") + reading));
    }
}

void TestReader::silentTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("warm-up comma") << QStringLiteral("、");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("     ");
    QTest::newRow("marks") << QStringLiteral("！？。、…・");
    QTest::newRow("decoration") << QStringLiteral("★☆♪");
}

void TestReader::silentTexts()
{
    QFETCH(QString, text);
    // A null and an empty QString compare equal, so either counts as silence. Both ways in are
    // checked, as read() is also called on text that was not normalised.
    QCOMPARE(m_reader->reading(text), QString());
    QCOMPARE(m_reader->read(text), QString());
}

// read() on text that skipped the normaliser still says everything.
void TestReader::unknownWordsAreNotDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin") << QStringLiteral("abc") << QStringLiteral("エービーシー");
    // Without the normaliser digits are said one by one: イチ and ニ, not ジューニ.
    QTest::newRow("digits") << QStringLiteral("12") << QStringLiteral("イチニ");
    QTest::newRow("hiragana nonsense") << QStringLiteral("ぬゑぽ") << QStringLiteral("ヌヱポ");
    // This character lies outside the basic plane and takes two UTF-16 units, so it comes back
    // whole only if the pair is not split.
    QTest::newRow("rare kanji kept") << QStringLiteral("𠮷") << QStringLiteral("𠮷");
    // Kanji the dictionary has no word for are said by their own reading, not left out.
    QTest::newRow("kanji alone") << QStringLiteral("療の代わり") << QStringLiteral("リョーノカワリ");
    // The three kanji give ノー, ホー and コー, then を is said オ and 診る ミル, which joined make the
    // expected text.
    QTest::newRow("kanji in a run") << QStringLiteral("嚢胞腔を診る") << QStringLiteral("ノーホーコーオミル");
}

void TestReader::unknownWordsAreNotDropped()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_reader->read(text), expected);
}

// The speech queue reads on its own thread while another window may read too.
void TestReader::readsOnSeveralThreads()
{
    QStringList texts, expected;
    for (const auto& row : kanetoki::speech::testdata::kReadingTable) {
        texts << QString::fromUtf16(row.text);
        // The expected readings are made on one thread before the others start, so a difference
        // later can come only from reading at the same time.
        expected << m_reader->reading(texts.last());
    }
    // The workers just count mismatches, and the one comparison is made on the main thread after
    // they end.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda refers to this method's locals, so the threads must be joined before it
        // returns.
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (qsizetype i = 0; i < texts.size(); ++i)
                    if (m_reader->reading(texts[i]) != expected[i])
                        ++wrong;
        });
    }
    for (auto& thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void TestReader::makesDicrcDirectoryInCache()
{
    TempCache cache;
    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    QVERIFY(QFileInfo::exists(cache.dicrcDir() + QStringLiteral("/dicrc")));
    // The large dictionary files are linked, not copied; dicrc is what gets added beside them.
    QVERIFY(QFileInfo(cache.dicrcDir() + QStringLiteral("/sys.dic")).isSymLink());
    QCOMPARE(reader->reading(QStringLiteral("薬を飲む")), QStringLiteral("クスリオノム"));

    // A second program starting later reuses it.
    const QDateTime made = QFileInfo(cache.dicrcDir() + QStringLiteral("/dicrc")).lastModified();
    // Opened while the first reader is still in use, so the directory is shared and must not be
    // replaced under it.
    auto again = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(again);
    // An unchanged time shows that dicrc was not written again.
    QCOMPARE(QFileInfo(cache.dicrcDir() + QStringLiteral("/dicrc")).lastModified(), made);
    // No half-made directories are left beside it.
    QCOMPARE(QDir(cache.path() + QStringLiteral("/cache/kanetoki")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("naist-jdic")});
}

void TestReader::repairsStaleDicrcDirectory_data()
{
    QTest::addColumn<bool>("danglingLink");
    QTest::newRow("dictionary moved away") << true;
    QTest::newRow("dicrc cut short") << false;
}

void TestReader::repairsStaleDicrcDirectory()
{
    QFETCH(bool, danglingLink);
    TempCache cache;
    QVERIFY(QDir().mkpath(cache.dicrcDir()));
    QFile rc(cache.dicrcDir() + QStringLiteral("/dicrc"));
    QVERIFY(rc.open(QIODevice::WriteOnly));
    // These 15 bytes are written for both rows, so the row with the dangling link has two faults
    // and the other has this one alone.
    rc.write("cost-factor = 8");
    rc.close();
    for (const QString& f : QDir(QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic")).entryList(QDir::Files)) {
        // Just sys.dic is pointed at nothing, and just in the first row; the other links lead to
        // the real dictionary.
        const QString target = danglingLink && f == QStringLiteral("sys.dic")
            ? QStringLiteral("/nonexistent/sys.dic")
            : QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic/") + f;
        // QFile::link does not replace an existing name, so this would fail if the dictionary had
        // a dicrc of its own.
        QVERIFY(QFile::link(target, cache.dicrcDir() + u'/' + f));
    }

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    // Follows the link, so it is false while sys.dic still points to /nonexistent.
    QVERIFY(QFileInfo(cache.dicrcDir() + QStringLiteral("/sys.dic")).isReadable());
    // The short file was 15 bytes long, so anything larger shows that dicrc was written anew.
    QVERIFY(QFileInfo(cache.dicrcDir() + QStringLiteral("/dicrc")).size() > 15);
    QCOMPARE(reader->reading(QStringLiteral("会議")), QStringLiteral("カイギ"));
}

void TestReader::unwritableCacheFallsBackToTemporaryDirectory()
{
    TempCache cache;
    // The cache "directory" is a file: nothing can be made under it.
    QFile blocker(cache.path() + QStringLiteral("/cache"));
    // Opening creates the file and it stays after closing. A directory cannot be made below a
    // plain file, and this holds even for root, whom permissions would not stop.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    QCOMPARE(reader->reading(QStringLiteral("会議")), QStringLiteral("カイギ"));
}

void TestReader::prefersInstalledDicrcDirectory()
{
    TempCache cache;
    // An installed directory, as a package would ship it, under XDG_DATA_DIRS.
    const QString installed = cache.path() + QStringLiteral("/data/kanetoki/naist-jdic");
    QVERIFY(QDir().mkpath(installed));
    // Builds the same layout as Reader does in the cache: links to the dictionary files, with
    // dicrc as a file of its own.
    for (const QString& f : QDir(QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic")).entryList(QDir::Files))
        QVERIFY(QFile::link(QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic/") + f, installed + u'/' + f));
    QFile rc(installed + QStringLiteral("/dicrc"));
    QVERIFY(rc.open(QIODevice::WriteOnly));
    rc.write("cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\nconfig-charset = UTF-8\n");
    rc.close();

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    // The cache directory was not made, so the reader must have used the installed one.
    QVERIFY(!QFileInfo::exists(cache.dicrcDir()));
    QCOMPARE(reader->reading(QStringLiteral("会議")), QStringLiteral("カイギ"));
}

void TestReader::missingDictionaryNamesPackage_data()
{
    QTest::addColumn<Reader::Dictionary>("which");
    QTest::addColumn<QString>("package");
    QTest::newRow("naist-jdic") << Reader::Dictionary::NaistJdic << QStringLiteral("open-jtalk-mecab-naist-jdic");
    QTest::newRow("ipadic") << Reader::Dictionary::Ipadic << QStringLiteral("mecab-ipadic-utf8");
}

void TestReader::missingDictionaryNamesPackage()
{
    QFETCH(Reader::Dictionary, which);
    QFETCH(QString, package);
    TempCache cache;
    const QString missing = cache.path() + QStringLiteral("/no-dictionary");
    auto opened = Reader::open(which, missing);
    // Checked first because std::get throws if the variant holds a reader instead of a message.
    QVERIFY(std::holds_alternative<QString>(opened));
    const QString error = std::get<QString>(opened);
    // The message has to name the package to install and the directory that was searched, so that
    // the user can act on it.
    QVERIFY2(error.contains(package) && error.contains(missing), qPrintable(error));
}

// A dictionary whose files are there but unusable (a truncated download) is an error, not a crash.
void TestReader::brokenDictionaryIsAnError()
{
    TempCache cache;
    const QString broken = cache.path() + QStringLiteral("/broken");
    QVERIFY(QDir().mkpath(broken));
    // All the files are present, so opening gets past a check for missing files and fails when the
    // contents are loaded.
    for (const QString& f : {QStringLiteral("char.bin"), QStringLiteral("matrix.bin"), QStringLiteral("sys.dic"),
                             QStringLiteral("unk.dic"), QStringLiteral("left-id.def"), QStringLiteral("right-id.def"),
                             QStringLiteral("pos-id.def"), QStringLiteral("rewrite.def")}) {
        // The file object ends with each turn of the loop, which closes it and writes its bytes
        // out before Reader opens the directory.
        QFile file(broken + u'/' + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a dictionary");
    }
    auto opened = Reader::open(Reader::Dictionary::NaistJdic, broken);
    QVERIFY(std::holds_alternative<QString>(opened));
    // The error has to come from MeCab, not from the missing-package check that the test above
    // covers.
    QVERIFY2(std::get<QString>(opened).contains(QStringLiteral("MeCab")), qPrintable(std::get<QString>(opened)));
    // The user's cache was not touched for a dictionary that is not Debian's.
    QVERIFY(!QFileInfo::exists(cache.dicrcDir()));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
