#include "projecttranslations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> loaded(const QLocale &locale)
{
    // As with gettext, the C locale (LC_ALL=C, as scripts set it to read the messages)
    // keeps the texts as written, whatever languages LANGUAGE lists.
    if (locale.language() == QLocale::C)
        return nullptr;
    // The languages the user reads, best first: "es-ES" is tried as velmora_es_ES,
    // then velmora_es.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("velmora"), QStringLiteral("_"), QStringLiteral(":/velmora/i18n")))
        return nullptr;
    return translator;
}

} // namespace

QString VelmoraTranslationFor(const QLocale &locale)
{
    const auto translator = loaded(locale);
    return translator ? translator->filePath() : QString();
}

bool InstallVelmoraTranslations(QCoreApplication &app, const QLocale &locale)
{
    auto translator = loaded(locale);
    if (!translator || !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release()->setParent(&app);
    return true;
}

bool InstallWindowTranslations(QCoreApplication &app)
{
    return InstallVelmoraTranslations(app) || InstallVelmoraTranslations(app, QLocale(QLocale::Spanish, QLocale::Spain));
}
