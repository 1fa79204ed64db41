#pragma once

#include <QString>

class QCoreApplication;

/// The file of Qt's own Spanish texts (buttons, file and folder pickers,
/// message boxes, text-box menus) in Qt's translations folder.
QString QtSpanishTranslationsFile();

/// Makes Qt's own texts Spanish for the whole program, whatever the user's
/// locale, so the standard dialogs speak the window's language. The
/// translator belongs to app. Returns false, and leaves Qt's texts English,
/// when the file is missing or unreadable.
bool InstallSpanishTranslations(QCoreApplication &app);
