/*
 * Checks how a Reader turns Japanese text into katakana, and how it finds, builds or repairs the
 * directory it loads a dictionary through. The reading tests share one Reader that is opened
 * before them, and take many of their texts from one table. The other tests try to open Readers of
 * their own under a temporary cache, after setting up the state they want, because opening is the
 * step that looks at the directories. Some of them link to the dictionary at its fixed path, so it
 * must be installed.
 */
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
// Lets a Reader::Dictionary be a column of test data and be read back with QFETCH.
Q_DECLARE_METATYPE(Reader::Dictionary)

namespace {

// Points XDG_CACHE_HOME and XDG_DATA_DIRS at a temporary directory while it lives, so the test
// sees no installed dicrc directory and never touches the user's cache.
class TempCache
{
public:
    QString path() const { return m_dir.path(); }
    QString dicrcDir() const { return m_dir.path() + u"/cache/kanetoki/naist-jdic"_qs; }

private:
    // Declared first: members are built in order, so the directory exists before the variables
    // below take its path, and they are destroyed before it is removed.
    QTemporaryDir m_dir;
    kanetoki::test::EnvVar m_cache {"XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + u"/cache"_qs)};
    kanetoki::test::EnvVar m_data {"XDG_DATA_DIRS", QFile::encodeName(m_dir.path() + u"/data"_qs)};
    kanetoki::test::EnvVar m_home {"XDG_DATA_HOME", QFile::encodeName(m_dir.path() + u"/home"_qs)};
};

// Turns an error into a warning and a null pointer, so that a test can check the result with
// QVERIFY and the log still says why it failed. QFAIL does not fit here, as it returns without a
// value.
std::unique_ptr<Reader> openOrNull(Reader::Dictionary which)
{
    auto opened = Reader::open(which);
    if (auto* reader = std::get_if<std::unique_ptr<Reader>>(&opened))
        return std::move(*reader);
    qWarning("%s", qPrintable(std::get<QString>(opened)));
    return nullptr;
}

} // namespace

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
    // Shared by the tests of readings; the tests of directories open their own.
    std::unique_ptr<Reader> m_reader;
};

void TestReader::initTestCase()
{
    // This directory is deleted when the function returns, while m_reader stays in use, so an open
    // Reader must not need it again.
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
    // Groups of kana are joined by single marks, and one 。 or ？ may end the text. キテ、オキテ。 fits,
    // while 、オキテ and キテ。。 and キテ、 do not. The outermost group is optional, so an empty reading
    // fits as well.
    static const QRegularExpression shape(u"^(?:[ァ-ヺー]+(?:[、。？][ァ-ヺー]+)*[。？]?)?$"_qs);
    QStringList texts;
    for (const auto& row : kanetoki::speech::testdata::kReadingTable)
        texts << QString::fromUtf16(row.text);
    texts << u"「会議」、、、！！"_qs << u"★★起きろ★★"_qs << u"。起きろ"_qs << u"07:30     "_qs << u"ｗｗｗ"_qs
          << u"(株)"_qs;
    for (const QString& text : texts) {
        const QString reading = m_reader->reading(text);
        QVERIFY2(shape.match(reading).hasMatch(), qPrintable(text + u" → "_qs + reading));
    }
}

void TestReader::silentTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("warm-up comma") << u"、"_qs;
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << u"     "_qs;
    QTest::newRow("marks") << u"！？。、…・"_qs;
    QTest::newRow("decoration") << u"★☆♪"_qs;
}

void TestReader::silentTexts()
{
    QFETCH(QString, text);
    QCOMPARE(m_reader->reading(text), QString());
    // read() is checked too, as it takes the text without the normaliser's help. QString() equals
    // any empty string, null or not.
    QCOMPARE(m_reader->read(text), QString());
}

// read() on text that skipped the normaliser still says everything.
void TestReader::unknownWordsAreNotDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin") << u"abc"_qs << u"エービーシー"_qs;
    // Digits are read one by one here, イチニ and not ジュウニ.
    QTest::newRow("digits") << u"12"_qs << u"イチニ"_qs;
    QTest::newRow("hiragana nonsense") << u"ぬゑぽ"_qs << u"ヌヱポ"_qs;
    // This character takes two UTF-16 units, so it comes back intact only if the pair is not
    // split.
    QTest::newRow("rare kanji kept") << u"𠮷"_qs << u"𠮷"_qs;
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
        // Computed on this thread before the others start, which gives them a fixed answer to
        // compare with.
        expected << m_reader->reading(texts.last());
    }
    // The threads only count mismatches, and QCOMPARE runs after the joins: on failure it returns
    // from the function it stands in, which inside the lambda would end only that thread's work.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (qsizetype i = 0; i < texts.size(); ++i)
                    if (m_reader->reading(texts[i]) != expected[i])
                        ++wrong;
        });
    }
    // The lambdas hold references to local variables, so every thread must end before the function
    // does.
    for (auto& thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

void TestReader::makesDicrcDirectoryInCache()
{
    TempCache cache;
    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    QVERIFY(QFileInfo::exists(cache.dicrcDir() + u"/dicrc"_qs));
    QVERIFY(QFileInfo(cache.dicrcDir() + u"/sys.dic"_qs).isSymLink());
    QCOMPARE(reader->reading(u"薬を飲む"_qs), u"クスリオノム"_qs);

    // A second program starting later reuses it.
    const QDateTime made = QFileInfo(cache.dicrcDir() + u"/dicrc"_qs).lastModified();
    auto again = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(again);
    // An unchanged time shows that the second opening did not write dicrc again.
    QCOMPARE(QFileInfo(cache.dicrcDir() + u"/dicrc"_qs).lastModified(), made);
    // No half-made directories are left beside it.
    QCOMPARE(QDir(cache.path() + u"/cache/kanetoki"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {u"naist-jdic"_qs});
}

void TestReader::repairsStaleDicrcDirectory_data()
{
    // Both rows start with the short dicrc; the first also gets a link to a sys.dic that does not
    // exist.
    QTest::addColumn<bool>("danglingLink");
    QTest::newRow("dictionary moved away") << true;
    QTest::newRow("dicrc cut short") << false;
}

void TestReader::repairsStaleDicrcDirectory()
{
    QFETCH(bool, danglingLink);
    TempCache cache;
    QVERIFY(QDir().mkpath(cache.dicrcDir()));
    QFile rc(cache.dicrcDir() + u"/dicrc"_qs);
    QVERIFY(rc.open(QIODevice::WriteOnly));
    // These are 15 bytes, so the check below for a size of more than 15 passes only when the file
    // was written anew.
    rc.write("cost-factor = 8");
    rc.close();
    for (const QString& f : QDir(u"/var/lib/mecab/dic/open-jtalk/naist-jdic"_qs).entryList(QDir::Files)) {
        const QString target = danglingLink && f == u"sys.dic"_qs ? u"/nonexistent/sys.dic"_qs
                                                                  : u"/var/lib/mecab/dic/open-jtalk/naist-jdic/"_qs + f;
        QVERIFY(QFile::link(target, cache.dicrcDir() + u'/' + f));
    }

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    // isReadable() follows the link, so it is false while the link points at nothing.
    QVERIFY(QFileInfo(cache.dicrcDir() + u"/sys.dic"_qs).isReadable());
    QVERIFY(QFileInfo(cache.dicrcDir() + u"/dicrc"_qs).size() > 15);
    QCOMPARE(reader->reading(u"会議"_qs), u"カイギ"_qs);
}

// With no place for a cache, opening must still succeed. A plain file in the way stops even root
// from making the directory, which a read-only parent would not.
void TestReader::unwritableCacheFallsBackToTemporaryDirectory()
{
    TempCache cache;
    // The cache "directory" is a file: nothing can be made under it.
    QFile blocker(cache.path() + u"/cache"_qs);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    QCOMPARE(reader->reading(u"会議"_qs), u"カイギ"_qs);
}

void TestReader::prefersInstalledDicrcDirectory()
{
    TempCache cache;
    // An installed directory, as a package would ship it, under XDG_DATA_DIRS.
    const QString installed = cache.path() + u"/data/kanetoki/naist-jdic"_qs;
    QVERIFY(QDir().mkpath(installed));
    for (const QString& f : QDir(u"/var/lib/mecab/dic/open-jtalk/naist-jdic"_qs).entryList(QDir::Files))
        QVERIFY(QFile::link(u"/var/lib/mecab/dic/open-jtalk/naist-jdic/"_qs + f, installed + u'/' + f));
    QFile rc(installed + u"/dicrc"_qs);
    QVERIFY(rc.open(QIODevice::WriteOnly));
    rc.write("cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\nconfig-charset = UTF-8\n");
    rc.close();

    auto reader = openOrNull(Reader::Dictionary::NaistJdic);
    QVERIFY(reader);
    // Had the installed directory been passed over, opening would have made this one, as
    // makesDicrcDirectoryInCache() shows.
    QVERIFY(!QFileInfo::exists(cache.dicrcDir()));
    QCOMPARE(reader->reading(u"会議"_qs), u"カイギ"_qs);
}

void TestReader::missingDictionaryNamesPackage_data()
{
    QTest::addColumn<Reader::Dictionary>("which");
    QTest::addColumn<QString>("package");
    QTest::newRow("naist-jdic") << Reader::Dictionary::NaistJdic << u"open-jtalk-mecab-naist-jdic"_qs;
    QTest::newRow("ipadic") << Reader::Dictionary::Ipadic << u"mecab-ipadic-utf8"_qs;
}

void TestReader::missingDictionaryNamesPackage()
{
    QFETCH(Reader::Dictionary, which);
    QFETCH(QString, package);
    TempCache cache;
    // Passing a path that does not exist gives the error even where the dictionary is installed,
    // and the message must name that path as well as the package.
    const QString missing = cache.path() + u"/no-dictionary"_qs;
    auto opened = Reader::open(which, missing);
    QVERIFY(std::holds_alternative<QString>(opened));
    const QString error = std::get<QString>(opened);
    QVERIFY2(error.contains(package) && error.contains(missing), qPrintable(error));
}

// A dictionary whose files are there but unusable (a truncated download) is an error, not a crash.
void TestReader::brokenDictionaryIsAnError()
{
    TempCache cache;
    const QString broken = cache.path() + u"/broken"_qs;
    QVERIFY(QDir().mkpath(broken));
    for (const QString& f : {u"char.bin"_qs, u"matrix.bin"_qs, u"sys.dic"_qs, u"unk.dic"_qs, u"left-id.def"_qs,
                             u"right-id.def"_qs, u"pos-id.def"_qs, u"rewrite.def"_qs}) {
        QFile file(broken + u'/' + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file is present and readable, so a plain check that they exist passes and the
        // failure must come from loading them; MeCab in the message shows that.
        file.write("not a dictionary");
    }
    auto opened = Reader::open(Reader::Dictionary::NaistJdic, broken);
    QVERIFY(std::holds_alternative<QString>(opened));
    QVERIFY2(std::get<QString>(opened).contains(u"MeCab"_qs), qPrintable(std::get<QString>(opened)));
    // The user's cache was not touched for a dictionary that is not Debian's.
    QVERIFY(!QFileInfo::exists(cache.dicrcDir()));
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
