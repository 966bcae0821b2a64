// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "AboutBox.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace kanetoki {

// Turns a program's arguments into a value saying what to do, and carries out the answers that
// need no running program. arguments() decodes argv, parse() fills in action, text and command
// without printing or exiting, and answer() prints the text and gives the exit code, or nullopt
// when the program should go on. In parse() the first check that applies wins: parser errors,
// help, version, stray arguments, then more than one command; so --help together with two commands
// still shows the help.
CommandLine CommandLine::parse(const QStringList& arguments, const QString& program, const QString& description,
                               const QList<Command>& commands)
{
    QCommandLineParser parser;
    // -platform xcb, as Qt programs take it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const Command& c : commands)
        parser.addOption(QCommandLineOption(c.name, c.description));
    // The QApplication's own options: taken, not documented here.
    for (const char* qtOption : {"platform", "display"}) {
        // The value name makes the option take a value; without it the xcb of "-platform xcb"
        // would count as a stray argument and be refused below.
        QCommandLineOption o(QString::fromLatin1(qtOption), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    CommandLine result;
    const QString usage = QCoreApplication::translate("CommandLine", "see %1 --help").arg(program);
    // parse() rather than process(), which would print the message and end the program itself.
    if (!parser.parse(arguments)) {
        result.action = Action::Error;
        result.text = QStringLiteral("%1: %2 (%3)").arg(program, parser.errorText(), usage);
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = Action::Help;
        // The parser names the program after the application object, which need not exist yet.
        // That is the word after the first ": " of "Usage: <name> [options]", in any language.
        result.text = parser.helpText();
        const qsizetype start = result.text.indexOf(QLatin1String(": "));
        const qsizetype end = result.text.indexOf(u' ', start + 2);
        // With "Usage: app [options]" start is 5 and end is 10, so the 3 characters from 7 on are
        // replaced. The newline test leaves the text alone if the first ": " comes after the first
        // line.
        if (start > 0 && end > start && start < result.text.indexOf(u'\n'))
            result.text.replace(start + 2, end - start - 2, program);
        // Qt's translations lack these two of its own texts.
        for (const char* own : {QT_TRANSLATE_NOOP("CommandLine", "Displays help on commandline options."),
                                QT_TRANSLATE_NOOP("CommandLine", "Displays help including Qt specific options.")})
            result.text.replace(QLatin1String(own), QCoreApplication::translate("CommandLine", own));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::Version;
        result.text = QStringLiteral("%1 %2\n").arg(program, programVersion());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Error;
        // One arg() call fills all the places at once, so a typed argument that itself contains
        // "%3" is shown as it is.
        result.text = QCoreApplication::translate("CommandLine", "%1: unexpected argument '%2' (%3)")
                          .arg(program, parser.positionalArguments().constFirst(), usage);
        return result;
    }
    QStringList given;
    // Walks the known commands, not the arguments, so the same command given twice counts once.
    for (const Command& c : commands) {
        if (parser.isSet(c.name))
            given << c.name;
    }
    if (given.size() > 1) {
        result.action = Action::Error;
        result.text = QCoreApplication::translate("CommandLine", "%1: give one of --%2 at a time")
                          .arg(program, given.join(QStringLiteral(", --")));
        return result;
    }
    if (!given.isEmpty())
        result.command = given.constFirst();
    return result;
}

QStringList CommandLine::arguments(int argc, char** argv)
{
    // Keeps argv[0], because QCommandLineParser skips the first entry as the program name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> CommandLine::answer() const
{
    switch (action) {
    case Action::Help:
    case Action::Version:
        // Help and version texts bring their own line end; error texts do not, so one is added for
        // them below.
        std::fputs(qUtf8Printable(text), stdout);
        return 0;
    case Action::Error:
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        return 1;
    case Action::Run:
        break;
    }
    return std::nullopt;
}

} // namespace kanetoki
