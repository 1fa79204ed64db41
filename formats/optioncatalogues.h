#pragma once

#include <QString>
#include <QStringList>

/// The items of the main window's nine drop-down lists, each in the order the
/// list shows them. The window appends them once when it opens.
namespace OptionCatalogues {

/// The custom format's item; the format list shows it before the presets.
inline const QString CustomFormat = QStringLiteral("Formato Personalizado");

QStringList formats();      ///< Combo1: CustomFormat, then the preset names in table order
QStringList videoCodecs();  ///< Combo2
QStringList videoBitrates(); ///< Combo3
QStringList audioCodecs();  ///< Combo4
QStringList audioBitrates(); ///< Combo5
QStringList sampleRates();  ///< Combo6
QStringList frameRates();   ///< Combo7
QStringList frameSizes();   ///< Combo8
QStringList extensions();   ///< Combo9, each with its leading dot

} // namespace OptionCatalogues
