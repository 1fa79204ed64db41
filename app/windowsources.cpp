/*
 * Decodes raw file arguments into paths and hands a non-empty list to the window.
 */
#include "windowsources.h"

#include "form1.h"

#include <QFile>
#include <QFileInfo>

void GiveWindowSources(Form1 &window, const QStringList &sources)
{
    if (!sources.isEmpty())
        window.OpenSources(sources);
}

QStringList WindowSources(const QList<QByteArray> &files)
{
    QStringList sources;
    sources.reserve(files.size());
    // A relative name resolves against the current directory; existence isn't checked.
    for (const QByteArray &file : files)
        sources << QFileInfo(QFile::decodeName(file)).absoluteFilePath();
    return sources;
}
