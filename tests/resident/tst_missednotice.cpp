// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The missed-alarm notice's body: the messages as typed, whatever the server makes of markup.
#include "MissedNotice.h"

#include <QTest>

using namespace kanetoki;

// Compares the whole of what MissedNotice::body returns with the expected text, so an escape too
// many fails as well as one too few; Qt Test runs bodyIsEscaped once for each row that
// bodyIsEscaped_data adds.
class TestMissedNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bodyIsEscaped_data();
    void bodyIsEscaped();
};

void TestMissedNotice::bodyIsEscaped_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << QStringLiteral("07:30 起きろ") << QStringLiteral("07:30 起きろ");
    QTest::newRow("a tag is shown as typed")
        << QStringLiteral("07:30 <b>太字</b>") << QStringLiteral("07:30 &lt;b&gt;太字&lt;/b&gt;");
    // An entity typed by the user is escaped again, "&amp;" to "&amp;amp;", or the reader would
    // see a bare "&".
    QTest::newRow("an ampersand, and one that looks like an entity")
        << QStringLiteral("07:30 R&D &amp; 会議") << QStringLiteral("07:30 R&amp;D &amp;amp; 会議");
    // Quotes must stay unescaped: QString::toHtmlEscaped, which makes them "&quot;", would fail
    // here.
    QTest::newRow("a link") << QStringLiteral("<a href=\"x\">ここ</a>")
                            << QStringLiteral("&lt;a href=\"x\"&gt;ここ&lt;/a&gt;");
    QTest::newRow("lines stay lines") << QStringLiteral("07:30 a<b\n07:31 c>d")
                                      << QStringLiteral("07:30 a&lt;b\n07:31 c&gt;d");
}

void TestMissedNotice::bodyIsEscaped()
{
    QFETCH(QString, lines);
    QFETCH(QString, body);
    QCOMPARE(MissedNotice::body(lines), body);
}

// Creates only a QCoreApplication, so body has to work without a display.
QTEST_GUILESS_MAIN(TestMissedNotice)
#include "tst_missednotice.moc"
