// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

#include <memory>

class QCoreApplication;

namespace kanetoki {

// Installs the interface's translation for the first of the locale's interface languages that has
// one (the system locale's come from LANGUAGE, LC_ALL, LC_MESSAGES and LANG), and Qt's own (qtbase:
// the buttons of message boxes, the context menu of text boxes, the command line's "Usage:") from
// the system where installed. English is the source language and needs none. Installing again
// replaces what an earlier call installed. Needs an application object. Returns whether the
// interface's own translation was found.
bool installTranslations(const QLocale& locale = QLocale());

// Takes out what installTranslations installed, so the source texts show again.
void removeTranslations();

// For what a program says before its QApplication exists (--help, a command refused, no desktop):
// while this lives, a core application object holds the translations. Nothing is made when an
// application object exists already. argc must outlive this, as for any application object.
class EarlyTranslations
{
public:
    EarlyTranslations(int& argc, char** argv);
    ~EarlyTranslations();
    EarlyTranslations(const EarlyTranslations&) = delete;
    EarlyTranslations& operator=(const EarlyTranslations&) = delete;

private:
    std::unique_ptr<QCoreApplication> m_app;
};

} // namespace kanetoki
