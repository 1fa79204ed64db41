#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

/// The translation of Velmora's own texts that locale asks for, among those built
/// into the program: its path, or empty when there is none (the texts then stay as
/// written: the window's Spanish, the command line's English). The C locale has none,
/// whatever the LANGUAGE variable lists.
QString VelmoraTranslationFor(const QLocale &locale);

/// Installs VelmoraTranslationFor(locale) for the whole program, the translator
/// belonging to app. Returns false, leaving the texts as written, when there is none.
bool InstallVelmoraTranslations(QCoreApplication &app, const QLocale &locale = QLocale());

/// What the window installs: the user's language where Velmora has it, and otherwise
/// the Spanish it is written in, which still gives the forms that depend on a number
/// ("1 convertido", "2 convertidos") that the written text cannot.
bool InstallWindowTranslations(QCoreApplication &app);
