#pragma once

#include <QByteArray>
#include <QString>

/// Writes `content` to the file at `path`, making its folders first; false when it
/// could not be written whole.
bool writeFile(const QString &path, const QByteArray &content);

/// What the file at `path` holds; empty when it cannot be read.
QByteArray readFile(const QString &path);
