// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kanetoki {

namespace {

struct Installed
{
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
};

Installed& installed()
{
    static Installed translators;
    return translators;
}

// gettext's rule, which a user of LC_ALL=C relies on for English: LANGUAGE, which Qt reads first,
// counts only under a locale other than C.
bool messagesInC()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value == "C" || value.startsWith("C.") || value == "POSIX";
    }
    return true;
}

// Loaded and installed, or nothing.
std::unique_ptr<QTranslator> load(const QLocale& locale, const QString& name, const QString& dir)
{
    auto translator = std::make_unique<QTranslator>();
    // The English of the sources is what an English locale shows: "en" must not fall through to a
    // later language of the list.
    const QStringList languages = locale == QLocale::system() && messagesInC() ? QStringList() : locale.uiLanguages();
    for (const QString& language : languages) {
        if (language.startsWith(QLatin1String("en")) || language == QLatin1String("C"))
            return nullptr;
        if (translator->load(name + QLatin1Char('_') + QLocale(language).name(), dir)
            || translator->load(name + QLatin1Char('_') + language.section(u'-', 0, 0), dir))
            break;
    }
    if (translator->isEmpty() || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

bool installTranslations(const QLocale& locale)
{
    removeTranslations();
    Installed& t = installed();
    t.own = load(locale, QStringLiteral("kanetoki"), QStringLiteral(":/i18n"));
    if (t.own) // Qt's words beside ours, never Japanese buttons under an English interface
        t.qt = load(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return t.own != nullptr;
}

void removeTranslations()
{
    Installed& t = installed();
    for (std::unique_ptr<QTranslator>* translator : {&t.own, &t.qt}) {
        if (*translator && QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
}

EarlyTranslations::EarlyTranslations(int& argc, char** argv)
{
    if (QCoreApplication::instance())
        return;
    m_app = std::make_unique<QCoreApplication>(argc, argv);
    installTranslations();
}

EarlyTranslations::~EarlyTranslations()
{
    if (m_app)
        removeTranslations();
}

} // namespace kanetoki
