/*
 * Writes and reads whole files for tests; failures come back as false or an empty array.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile in(path);
    // An empty result stands both for an empty file and for one that cannot be opened.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
