// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "YoteichoMain.h"

#include "AboutBox.h"
#include "AppIcon.h"
#include "CommandLine.h"
#include "DataDir.h"
#include "DesktopSession.h"
#include "Form10.h"
#include "InterfaceFont.h"
#include "Speaker.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QTableView>

#include <cstdio>
#include <variant>

namespace kanetoki {

namespace {

int fail(const QString& what, const FileError& error)
{
    std::fprintf(stderr, "yoteicho: %s: %s\n", qPrintable(what), qPrintable(error.message()));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Yoteicho"), what + QStringLiteral("\n\n") + error.message(),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

} // namespace

int yoteichoMain(int argc, char** argv)
{
    const auto readCommandLine = [argc, argv] {
        return CommandLine::parse(CommandLine::arguments(argc, argv), QStringLiteral("yoteicho"),
                                  QCoreApplication::translate("YoteichoMain",
                                                              "Yoteicho edits the Kanetoki alarm list "
                                                              "that Kotodoke gives its alarms from."));
    };
    const CommandLine line = readCommandLine();
    if (line.action != CommandLine::Action::Run) {
        // In the user's language, which takes an application object; a start makes none here.
        const EarlyTranslations early(argc, argv);
        return *readCommandLine().answer();
    }

    // The window is an ordinary one, but both programs of the pair meet the desktop the same way.
    if (const std::optional<QString> problem = prepareDesktopSession()) {
        const EarlyTranslations early(argc, argv);
        std::fputs(
            qUtf8Printable(QCoreApplication::translate("YoteichoMain", "yoteicho: cannot start: %1\n").arg(*problem)),
            stderr);
        return 1;
    }

    QApplication app(argc, argv);
    installTranslations();
    QApplication::setFont(interfaceFont(QApplication::font()));
    QApplication::setApplicationName(QStringLiteral("Yoteicho"));
    QApplication::setApplicationVersion(programVersion());
    // No display name: Qt would append it to every window title that does not end with it, and
    // the About box must be titled "Yoteicho のバージョン情報" and nothing more.
    QApplication::setDesktopFileName(QStringLiteral("org.kanetoki.Yoteicho"));
    QApplication::setWindowIcon(appIcon());

    // A logout or a kill closes the window the ordinary way, so the list is saved. A message box
    // that is up at that moment is answered first, and the close follows once it has gone.
    Form10* window = nullptr;
    bool terminationRequested = false;
    const auto closeWindowSoon = [&window] {
        // No one may be there to answer a question: the list is saved whole, asking nothing.
        window->setUnattended(true);
        QMetaObject::invokeMethod(
            window, [w = window] { w->close(); }, Qt::QueuedConnection);
    };
    TerminationSignals termination(TerminationSignals::Terminate | TerminationSignals::Interrupt
                                   | TerminationSignals::HangUp);
    QObject::connect(&termination, &TerminationSignals::requested, &app, [&] {
        terminationRequested = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (window)
            closeWindowSoon();
    });

    const std::variant<QString, FileError> dir = findDataDir();
    if (const FileError* error = std::get_if<FileError>(&dir))
        return fail(QStringLiteral("データを置くディレクトリを作れませんでした。"), *error);
    removeLeftoverSaves(std::get<QString>(dir));

    int status = 0;
    {
        Speaker speaker;
        Form10 form(EditorVariant::Yoteicho, speaker, std::get<QString>(dir));
        if (MaybeError error = form.load()) {
            status = fail(QStringLiteral("アラームファイルを開けませんでした。"), *error);
        } else {
            window = &form;
            form.show();
            form.List1()->setFocus(Qt::OtherFocusReason);
            // A signal that came while the window was being made still closes it, list saved.
            if (terminationRequested)
                closeWindowSoon();
            status = app.exec();
            window = nullptr;
        }
    }
    Speaker::shutdown();
    return status;
}

} // namespace kanetoki
