// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "AboutBox.h"
#include "CommandLine.h"
#include "DataDir.h"
#include "DesktopSession.h"
#include "Form1.h"
#include "InterfaceFont.h"
#include "Kotodoke.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "TerminationSignals.h"
#include "TopMostWindow.h"
#include "Translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace kanetoki {

namespace {

// From the start of the event loop: the tray icon docks within a few tens of milliseconds of it.
constexpr int speechLoadDelayMs = 300;

void reportStartupFailure(const FileError& error)
{
    std::fprintf(stderr, "kotodoke: cannot start: %s\n", qUtf8Printable(error.message()));
    QMessageBox::critical(nullptr, QStringLiteral("Kotodoke"),
                          QStringLiteral("Kotodoke を起動できませんでした。\n\n%1\n%2").arg(error.path, error.reason));
}

CommandLine readCommandLine(int argc, char** argv)
{
    return CommandLine::parse(
        CommandLine::arguments(argc, argv), QStringLiteral("kotodoke"),
        QCoreApplication::translate("KotodokeMain",
                                    "Kotodoke shows and speaks the alarms of the Kanetoki list at their "
                                    "minutes, from the tray.\n"
                                    "With a command, a copy that already runs carries it out."),
        {{QStringLiteral("preference"),
          QCoreApplication::translate("KotodokeMain",
                                      "Open the alarm list and settings (as the tray menu's Preference).")},
         {QStringLiteral("about"), QCoreApplication::translate("KotodokeMain", "Show the About box.")},
         {QStringLiteral("quit"),
          QCoreApplication::translate("KotodokeMain", "End the running Kotodoke (as the tray menu's End).")}});
}

} // namespace

int Main(int argc, char** argv)
{
    const CommandLine line = readCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Run) {
        // In the user's language, which takes an application object; a start makes none here.
        const EarlyTranslations early(argc, argv);
        return *readCommandLine(argc, argv).answer();
    }
    // What is said on stderr before the QApplication exists, in the user's language.
    const auto early = [&argc, argv](const char* text) {
        const EarlyTranslations translations(argc, argv);
        return QCoreApplication::translate("KotodokeMain", text);
    };

    // A command goes to the copy that runs, if one does; only Preference and About start one.
    if (!line.command.isEmpty()) {
        switch (forwardCommand(dataDirPath(), line.command)) {
        case Forwarded::Taken:
            return 0;
        case Forwarded::NotRunning:
            if (line.command == QLatin1String("quit")) {
                std::fputs(
                    qUtf8Printable(early(QT_TRANSLATE_NOOP("KotodokeMain", "kotodoke: no Kotodoke is running\n"))),
                    stderr);
                return 1;
            }
            break;
        case Forwarded::Refused:
        case Forwarded::Failed:
            std::fputs(qUtf8Printable(early(QT_TRANSLATE_NOOP("KotodokeMain",
                                                              "kotodoke: the running Kotodoke did not take --%1\n"))
                                          .arg(line.command)),
                       stderr);
            return 1;
        case Forwarded::Unreachable: {
            QString why;
            SingleInstance::socketPath(dataDirPath(), &why);
            std::fprintf(stderr, "kotodoke: a Kotodoke runs, but --%s cannot reach it%s\n",
                         qUtf8Printable(line.command),
                         why.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" (%1)").arg(why)));
            return 1;
        }
        }
    }

    if (const std::optional<QString> problem = prepareDesktopSession()) {
        std::fputs(
            qUtf8Printable(early(QT_TRANSLATE_NOOP("KotodokeMain", "kotodoke: cannot start: %1\n")).arg(*problem)),
            stderr);
        return 1;
    }

    Speaker speaker;
    Kotodoke kotodoke;
    const Kotodoke::Start claim = kotodoke.claimInstance();
    if (claim == Kotodoke::Start::AnotherCopy) {
        // Started in the same moment as another: the command goes there after all.
        if (!line.command.isEmpty() && forwardCommand(kotodoke.dataDir(), line.command) != Forwarded::Taken) {
            std::fputs(qUtf8Printable(early(QT_TRANSLATE_NOOP("KotodokeMain",
                                                              "kotodoke: the running Kotodoke did not take --%1\n"))
                                          .arg(line.command)),
                       stderr);
            return 1;
        }
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("kotodoke"));
    QApplication::setOrganizationName(QStringLiteral("kanetoki"));
    QApplication::setDesktopFileName(QStringLiteral("org.kanetoki.Kotodoke"));
    QApplication::setApplicationVersion(programVersion());
    QApplication app(argc, argv);
    installTranslations();
    QApplication::setFont(interfaceFont(QApplication::font()));
    app.setQuitOnLastWindowClosed(false);
    if (const std::optional<QString> limitation = TopMostWindow::limitation())
        std::fprintf(stderr, "kotodoke: %s\n", qUtf8Printable(*limitation));
    TerminationSignals termination(TerminationSignals::Terminate | TerminationSignals::Interrupt);
    // The same way out as End; during a failed start (its message box up) the box just goes.
    QObject::connect(&termination, &TerminationSignals::requested, &app, [&kotodoke] {
        if (Form1* form = kotodoke.form())
            form->mEnd_Click();
        else
            QCoreApplication::exit(1);
    });

    int status = 1;
    // The dictionary and the voice are opened once the tray icon has had time to dock, so that
    // their loading never holds it up; the warm-up text and the texts to render ahead wait till then.
    Speaker::deferLoading();
    if (claim == Kotodoke::Start::Running && kotodoke.load(speaker) == Kotodoke::Start::Running) {
        QTimer::singleShot(speechLoadDelayMs, &app, [] { Speaker::startLoading(); });
        if (!line.command.isEmpty()) // --preference or --about with no copy running: this one does it
            kotodoke.runCommand(line.command);
        status = app.exec();
    } else if (kotodoke.error()) {
        reportStartupFailure(*kotodoke.error());
    }

    Speaker::shutdown();
    kotodoke.unload();
    return status;
}

} // namespace kanetoki
