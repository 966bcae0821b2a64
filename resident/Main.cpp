#include "Main.h"

#include "DesktopSession.h"
#include "Form1.h"
#include "Kotodoke.h"
#include "Speaker.h"
#include "TerminationSignals.h"
#include "TopMostWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace kanetoki {

namespace {

void reportStartupFailure(const FileError& error)
{
    std::fprintf(stderr, "kotodoke: cannot start: %s\n", qUtf8Printable(error.message()));
    QMessageBox::critical(nullptr, QStringLiteral("Kotodoke"),
                          QStringLiteral("Kotodoke を起動できませんでした。\n\n%1\n%2").arg(error.path, error.reason));
}

} // namespace

int Main(int argc, char** argv)
{
    if (const std::optional<QString> problem = prepareDesktopSession()) {
        std::fprintf(stderr, "kotodoke: cannot start: %s\n", qUtf8Printable(*problem));
        return 1;
    }

    Speaker speaker;
    Kotodoke kotodoke;
    const Kotodoke::Start claim = kotodoke.claimInstance();
    if (claim == Kotodoke::Start::AnotherCopy)
        return 0;

    QApplication::setApplicationName(QStringLiteral("kotodoke"));
    QApplication::setOrganizationName(QStringLiteral("kanetoki"));
    QApplication::setDesktopFileName(QStringLiteral("org.kanetoki.Kotodoke"));
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (runsOnNativeWayland())
        std::fputs("kotodoke: running on Wayland without XWayland: the alarms come, but the message screen cannot be "
                   "kept above other windows there\n",
                   stderr);
    TerminationSignals termination(TerminationSignals::Terminate | TerminationSignals::Interrupt);
    // The same way out as End; during a failed start (its message box up) the box just goes.
    QObject::connect(&termination, &TerminationSignals::requested, &app, [&kotodoke] {
        if (Form1* form = kotodoke.form())
            form->mEnd_Click();
        else
            QCoreApplication::exit(1);
    });

    int status = 1;
    if (claim == Kotodoke::Start::Running && kotodoke.load(speaker) == Kotodoke::Start::Running) {
        status = app.exec();
    } else if (kotodoke.error()) {
        reportStartupFailure(*kotodoke.error());
    }

    Speaker::shutdown();
    kotodoke.unload();
    return status;
}

} // namespace kanetoki
