// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kanetoki {

// What a program's command line asks for, read the usual way (QCommandLineParser): --help (-h),
// --version (-v), and one of the program's commands as an option (kotodoke --preference). Qt's own
// -platform and -display, with their values, are let through for the QApplication. Needs no
// application object, so --help works without a desktop.
struct CommandLine
{
    enum class Action
    {
        Run, // start (and do command, if one was given)
        Help, // print text to stdout, exit 0
        Version, // print text to stdout, exit 0
        Error // print text to stderr, exit 1
    };
    struct Command
    {
        QString name; // the option's long name, "preference"
        QString description;
    };

    Action action = Action::Run;
    QString command; // the command given, empty for none
    QString text;

    static CommandLine parse(const QStringList& arguments, const QString& program, const QString& description,
                             const QList<Command>& commands = {});
    // main()'s arguments as parse() takes them.
    static QStringList arguments(int argc, char** argv);

    // Help, Version and Error are answered here, by printing the text: the program's exit status
    // then, nothing for Run.
    std::optional<int> answer() const;
};

} // namespace kanetoki
