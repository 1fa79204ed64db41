#pragma once

#include <QFont>

/// A font by family name and size in points.
QFont VelmoraFont(const QString &family, qreal points, bool bold = false);

/// The forms name "MS Sans Serif" and "Arial Black", which Linux systems
/// rarely have. Without help fontconfig would fall back to its default sans
/// face, a second, wider family next to the one "Arial" resolves to; this
/// makes both names try "Arial" and its metric twin "Liberation Sans" first,
/// so the window draws all its text in one family. Safe to call repeatedly.
void InstallFontSubstitutes();
