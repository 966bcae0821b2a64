// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "AboutBox.h"

#include <QCommandLineParser>

#include <cstdio>

namespace kanetoki {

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
        QCommandLineOption o(QString::fromLatin1(qtOption), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    CommandLine result;
    const QString usage = QStringLiteral("see %1 --help").arg(program);
    if (!parser.parse(arguments)) {
        result.action = Action::Error;
        result.text = QStringLiteral("%1: %2 (%3)").arg(program, parser.errorText(), usage);
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = Action::Help;
        // The parser names the program after the application object, which need not exist yet.
        result.text = parser.helpText();
        const qsizetype end = result.text.indexOf(QLatin1String(" [options]"));
        if (result.text.startsWith(QLatin1String("Usage: ")) && end > 0)
            result.text.replace(7, end - 7, program);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::Version;
        result.text = QStringLiteral("%1 %2\n").arg(program, programVersion());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Error;
        result.text = QStringLiteral("%1: unexpected argument '%2' (%3)")
                          .arg(program, parser.positionalArguments().constFirst(), usage);
        return result;
    }
    QStringList given;
    for (const Command& c : commands) {
        if (parser.isSet(c.name))
            given << c.name;
    }
    if (given.size() > 1) {
        result.action = Action::Error;
        result.text = QStringLiteral("%1: give one of --%2 at a time").arg(program, given.join(QStringLiteral(", --")));
        return result;
    }
    if (!given.isEmpty())
        result.command = given.constFirst();
    return result;
}

QStringList CommandLine::arguments(int argc, char** argv)
{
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
