// Inputs the fuzz targets found, kept as ordinary cases so they stay fixed.
#include "Reader.h"

#include <QtTest>

using namespace kanetoki::speech;

class FuzzFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readingHasNoStrayPauses_data();
    void readingHasNoStrayPauses();

private:
    std::unique_ptr<Reader> m_reader;
};

void FuzzFindings::initTestCase()
{
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened))
        QSKIP(qPrintable(*error));
    m_reader = std::move(std::get<std::unique_ptr<Reader>>(opened));
}

namespace {

bool isPause(QChar c)
{
    return c == u'、' || c == u'。' || c == u'？';
}

} // namespace

void FuzzFindings::readingHasNoStrayPauses_data()
{
    QTest::addColumn<QString>("text");
    // MeCab takes marks it does not know together with the sentence marks around them as one
    // unknown word; its pauses must still be pauses, not text.
    QTest::newRow("question marks around a kana repeat mark") << QStringLiteral("？〳？");
    QTest::newRow("marks around a combining arrow") << QStringLiteral("!!?/\u20D7・、、。  ～〜&%$#@");
}

void FuzzFindings::readingHasNoStrayPauses()
{
    QFETCH(QString, text);
    const QString r = m_reader->reading(text);
    QVERIFY2(r.isEmpty() || !isPause(r.front()), qPrintable(r));
    for (qsizetype i = 1; i < r.size(); ++i)
        QVERIFY2(!(isPause(r[i]) && isPause(r[i - 1])), qPrintable(r));
    QVERIFY2(r.isEmpty() || r.back() != u'、', qPrintable(r));
}

QTEST_GUILESS_MAIN(FuzzFindings)
#include "tst_FuzzFindings.moc"
