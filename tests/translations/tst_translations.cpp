// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The interface in the user's language: Japanese under a Japanese locale, the English of the
// sources under C, in the windows (translations installed as the programs install them) and in
// the programs' --help.
#include "AlarmTable.h"
#include "Form1.h"
#include "Form10.h"
#include "InterfaceFont.h"
#include "PreferenceForm.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace kanetoki;
using namespace kanetoki::test;

// Checks the interface's texts in two ways. The windows test installs a locale's translations in
// this process, builds the windows and reads the texts off them; the help test starts the built
// programs with a chosen environment and reads what they print. Both take their cases from the
// tables in their _data methods, where a row holds the language settings beside the texts expected
// under them. A further test looks at the font chosen for the interface.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row of a table, also when the row failed or was skipped, so
    // the translators of a Japanese row do not reach the row after it.
    void cleanup() { removeTranslations(); }
    void windows_data();
    void windows();
    void help_data();
    void help();
    void dialogFace();
};

void TestTranslations::windows_data()
{
    QTest::addColumn<QLocale>("locale");
    // What installTranslations must return: false for C and English, where the sources' own texts
    // are shown.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("menu"); // the tray menu's items, separators left out
    QTest::addColumn<QStringList>("frames"); // Alarm Data List, Effect, Voice, Schedule
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("cancel"); // Qt's own word, from qtbase's translation

    const QStringList englishFrames {u"Alarm Data List"_qs, u"Effect"_qs, u"Voice"_qs, u"Schedule"_qs};
    QTest::newRow("C") << QLocale::c() << false << QStringList {u"Preference"_qs, u"About"_qs, u"End"_qs}
                       << englishFrames << u"Kanetoki Setting"_qs << u"Test"_qs << u"Cancel"_qs;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false
                           << QStringList {u"Preference"_qs, u"About"_qs, u"End"_qs} << englishFrames
                           << u"Kanetoki Setting"_qs << u"Test"_qs << u"Cancel"_qs;
    const QStringList japaneseFrames {u"アラームの一覧"_qs, u"効果"_qs, u"音声"_qs, u"スケジュール"_qs};
    // A locale name with no territory must find the same translation as the full one.
    for (const char* name : {"ja_JP", "ja"}) {
        QTest::newRow(name) << QLocale(QString::fromLatin1(name)) << true
                            << QStringList {u"設定"_qs, u"バージョン情報"_qs, u"終了"_qs} << japaneseFrames
                            << u"Kanetoki の設定"_qs << u"テスト"_qs << u"キャンセル"_qs;
    }
}

void TestTranslations::windows()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, loaded);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, frames);
    QFETCH(QString, title);
    QFETCH(QString, test);
    QFETCH(QString, cancel);

    // This comes before any window is built, because tr() looks a text up at the moment it is
    // called.
    QCOMPARE(installTranslations(locale), loaded);

    AlarmTable table;
    FakeSpeech speech;
    Form1 form1(table, u"OFF"_qs, speech);
    QStringList items;
    for (QAction* a : form1.mTrayMenu()->actions()) {
        // A separator is a QAction too, and would add an item that the expected list does not
        // have.
        if (!a->isSeparator())
            items << a->text();
    }
    QCOMPARE(items, menu);

    TempDataDir dir;
    dir.makeDataDir();
    PreferenceForm preference(speech, dir.dataDir(), table, u"ON"_qs);
    QVERIFY(!preference.load());
    QCOMPARE(preference.windowTitle(), title);
    // The outer parentheses keep the commas inside the braces from being taken as further
    // arguments of the macro.
    QCOMPARE((QStringList {preference.Frame1()->title(), preference.Frame2()->title(), preference.voiceFrame()->title(),
                           preference.scheduleFrame()->title()}),
             frames);
    QCOMPARE(preference.Command4()->text(), test);
    // The texts of the system stay as they are in every language.
    QCOMPARE(preference.Label1()->text(), u"設定時間"_qs);
    QCOMPARE(preference.Command1()->text(), u"追加"_qs);

    Form10 editor(EditorVariant::Yoteicho, speech, dir.dataDir());
    QVERIFY(!editor.load());
    // The editor's frame must have the same title as the first frame of the preferences, アラームの一覧
    // in the Japanese rows; its window title is the same in every row.
    QCOMPARE(editor.Frame1()->title(), frames.constFirst());
    QCOMPARE(editor.windowTitle(), u"Yoteicho"_qs);

    QMessageBox box(QMessageBox::Warning, u"Kotodoke"_qs, u"…"_qs, QMessageBox::Ok | QMessageBox::Cancel);
    // The button's text comes from Qt's own catalogue, not from Kanetoki's. If "Cancel" is still
    // untranslated in a Japanese row, that catalogue is absent and only this last comparison is
    // skipped; the checks above have already run. The English rows have loaded false and always
    // compare.
    if (loaded && QCoreApplication::translate("QPlatformTheme", "Cancel") == u"Cancel"_qs)
        QSKIP("Qt's Japanese translation is not installed (Debian package qt6-translations-l10n)");
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
}

void TestTranslations::help_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("environment"); // set over the test's own, LC_ALL=C.UTF-8
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines"); // each a line of the output, in order
    QTest::addColumn<int>("status");

    const QStringList c {u"LC_ALL=C.UTF-8"_qs};
    // An empty value makes help() remove the variable. LC_ALL and LC_MESSAGES take precedence over
    // LANG, so both have to go before LANG can choose Japanese.
    const QStringList ja {u"LC_ALL="_qs, u"LC_MESSAGES="_qs, u"LANG=ja_JP.UTF-8"_qs};
    const QStringList help {u"--help"_qs};
    // Lines are compared whole, so the --preference entry stops at "menu's", where the printed
    // help wraps.
    QTest::newRow("kotodoke C")
        << u"kotodoke"_qs << c << help
        << QStringList {u"Usage: kotodoke [options]"_qs,
                        u"  --preference   Open the alarm list and settings (as the tray "
                        u"menu's"_qs,
                        u"  --quit         End the running Kotodoke (as the tray menu's End)."_qs}
        << 0;
    QTest::newRow("kotodoke ja")
        << u"kotodoke"_qs << ja << help
        << QStringList {u"使い方: kotodoke [オプション]"_qs,
                        u"  -h, --help     コマンドラインオプションのヘルプを表示する。"_qs,
                        u"  --preference   アラームの一覧と設定を開く (トレイメニューの「設定」と同じ)。"_qs,
                        u"  --quit         動いている Kotodoke を終了する (トレイメニューの「終了」と同じ)。"_qs}
        << 0;
    // LANGUAGE picks the interface's language as gettext's programs take it, also over LANG.
    QTest::newRow("kotodoke LANGUAGE=ja")
        << u"kotodoke"_qs << QStringList {u"LANGUAGE=ja"_qs, u"LC_ALL="_qs, u"LANG=en_US.UTF-8"_qs} << help
        << QStringList {u"使い方: kotodoke [オプション]"_qs} << 0;
    // Under the C locale LANGUAGE has no effect, so the English text is expected although it asks
    // for Japanese.
    QTest::newRow("kotodoke LANGUAGE=ja under C")
        << u"kotodoke"_qs << QStringList {u"LANGUAGE=ja"_qs, u"LC_ALL=C.UTF-8"_qs} << help
        << QStringList {u"Usage: kotodoke [options]"_qs} << 0;
    QTest::newRow("yoteicho C")
        << u"yoteicho"_qs << c << help
        << QStringList {u"Usage: yoteicho [options]"_qs,
                        u"Yoteicho edits the Kanetoki alarm list that Kotodoke gives its alarms "
                        u"from."_qs}
        << 0;
    QTest::newRow("yoteicho ja")
        << u"yoteicho"_qs << ja << help
        << QStringList {u"使い方: yoteicho [オプション]"_qs,
                        u"Yoteicho は、Kotodoke がアラームを鳴らすもとになる Kanetoki のアラームの一覧を"
                        u"編集する。"_qs}
        << 0;
    // A refused command line ends with status 1, which also makes help() look for the message on
    // standard error.
    QTest::newRow("yoteicho ja, unknown option")
        << u"yoteicho"_qs << ja << QStringList {u"--bogus"_qs}
        << QStringList {u"yoteicho: 'bogus' は未知のオプションです。 (yoteicho --help を参照)"_qs} << 1;
    QTest::newRow("kotodoke ja, two commands")
        << u"kotodoke"_qs << ja << QStringList {u"--about"_qs, u"--quit"_qs}
        << QStringList {u"kotodoke: --about, --quit は一度にひとつだけ指定してください"_qs} << 1;
    QTest::newRow("kanetoki-say ja")
        << u"kanetoki-say"_qs << ja << help
        << QStringList {u"  -h, --help    コマンドラインオプションのヘルプを表示する。"_qs,
                        u"  --wav <ファイル>  再生する代わりに、音声を WAV ファイル <ファイル> "
                        u"に書き出す。"_qs}
        << 0;
}

void TestTranslations::help()
{
    QFETCH(QString, program);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before the row's entries are applied: a LANGUAGE from the tester's own session would
    // change the output, while a row that sets it still gets its value.
    env.remove(u"LANGUAGE"_qs);
    for (const QString& e : environment) {
        const QString name = e.section(u'=', 0, 0);
        // Takes everything after the first "=", so a value may itself contain one: "A=b=c" sets A
        // to "b=c".
        const QString value = e.section(u'=', 1);
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KANETOKI_BIN_DIR "/") + program, arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    // Help is read from standard output and refusals from standard error, so text printed to the
    // wrong stream fails the test.
    const QStringList output
        = QString::fromUtf8(status == 0 ? p.readAllStandardOutput() : p.readAllStandardError()).split(u'\n');
    // Each search starts just after the last hit. Other lines may stand between the expected ones,
    // but their order must hold, and a line expected twice must be printed twice: a hit at index 4
    // makes the next search start at 5.
    qsizetype from = 0;
    for (const QString& line : lines) {
        const qsizetype at = output.indexOf(line, from);
        // The whole output is logged first, because QVERIFY2 leaves the function when it fails and
        // its message names only the missing line.
        if (at < 0)
            qWarning().noquote() << output.join(u'\n');
        QVERIFY2(at >= 0, qPrintable(u"not found in order: "_qs + line));
        from = at + 1;
    }
}

void TestTranslations::dialogFace()
{
    // Proportional: a Japanese face whose kana are not all one width, never the fixed-pitch IPAGothic.
    const QFont font = interfaceFont(QApplication::font());
    // A QFont holds what was asked for; QFontInfo tells which installed face was matched, so this
    // test needs one of the two faces on the system.
    const QFontInfo info(font);
    QVERIFY2(info.family() == u"IPAPGothic"_qs || info.family() == u"Noto Sans CJK JP"_qs, qPrintable(info.family()));
    QVERIFY(!info.fixedPitch());
    // The face may change, but the size the application's font has must be kept.
    QCOMPARE(font.pointSizeF(), QApplication::font().pointSizeF());
}

// QTEST_MAIN creates the QApplication that the windows and QApplication::font() need; a guiless
// main would not do here.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
