/*
 * Builds fonts whose point size may be fractional, such as 8.25, and registers fallback families
 * for two font names.
 */
#include "fonts.h"

#include <QStringList>

QFont VelmoraFont(const QString &family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void InstallFontSubstitutes()
{
    const QStringList arialFaces{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    for (const QString &family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial Black")}) {
        // Substitutes already registered for a family are kept.
        if (QFont::substitutes(family).isEmpty())
            QFont::insertSubstitutions(family, arialFaces);
    }
}
