#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QString QtSpanishTranslationsFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_es.qm"));
}

bool InstallSpanishTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    // Loaded by file name rather than by locale: the window is Spanish on
    // every system, and so must be what Qt draws around it.
    if (!translator->load(QtSpanishTranslationsFile()) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
