// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

#include "AboutBox.h"
#include "CommandLine.h"
#include "DataDir.h"
#include "DesktopSession.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "TerminationSignals.h"
#include "TopMostWindow.h"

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
        QStringLiteral("Kotodoke shows and speaks the alarms of the Kanetoki list at their minutes, from the tray.\n"
                       "With a command, a copy that already runs carries it out."),
        {{QStringLiteral("preference"),
          QStringLiteral("Open the alarm list and settings (as the tray menu's Preference).")},
         {QStringLiteral("about"), QStringLiteral("Show the About box.")},
         {QStringLiteral("quit"), QStringLiteral("End the running Kotodoke (as the tray menu's End).")}});
}

} // namespace

int Main(int argc, char** argv)
{
    const CommandLine line = readCommandLine(argc, argv);
    if (const std::optional<int> status = line.answer())
        return *status;

    // A command goes to the copy that runs, if one does; only Preference and About start one.
    if (!line.command.isEmpty()) {
        switch (forwardCommand(dataDirPath(), line.command)) {
        case Forwarded::Taken:
            return 0;
        case Forwarded::NotRunning:
            if (line.command == QLatin1String("quit")) {
                std::fputs("kotodoke: no Kotodoke is running\n", stderr);
                return 1;
            }
            break;
        case Forwarded::Refused:
        case Forwarded::Failed:
            std::fprintf(stderr, "kotodoke: the running Kotodoke did not take --%s\n", qUtf8Printable(line.command));
            return 1;
        }
    }

    if (const std::optional<QString> problem = prepareDesktopSession()) {
        std::fprintf(stderr, "kotodoke: cannot start: %s\n", qUtf8Printable(*problem));
        return 1;
    }

    Speaker speaker;
    Kotodoke kotodoke;
    const Kotodoke::Start claim = kotodoke.claimInstance();
    if (claim == Kotodoke::Start::AnotherCopy) {
        // Started in the same moment as another: the command goes there after all.
        if (!line.command.isEmpty() && forwardCommand(kotodoke.dataDir(), line.command) != Forwarded::Taken) {
            std::fprintf(stderr, "kotodoke: the running Kotodoke did not take --%s\n", qUtf8Printable(line.command));
            return 1;
        }
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("kotodoke"));
    QApplication::setOrganizationName(QStringLiteral("kanetoki"));
    QApplication::setDesktopFileName(QStringLiteral("org.kanetoki.Kotodoke"));
    QApplication::setApplicationVersion(programVersion());
    QApplication app(argc, argv);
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
