/*
 * Turns picked or dropped paths into the flat list of sources to convert, and words that list for
 * the window. The walk through folders is left to velmora::ExpandSourceTree; the code here
 * translates names to and from its byte form. The text functions work on the path strings alone
 * and read nothing from disk.
 */
#include "sourcelist.h"

#include "queue/sourcetree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

bool IsMediaFileName(const QString &fileName)
{
    return velmora::IsMediaFileName(fileName);
}

QList<velmora::QueueSource> ExpandQueueSources(const QStringList &paths)
{
    // The tree takes names as bytes in the file system's encoding, so each is encoded here and its
    // results are decoded below.
    QList<QByteArray> named;
    named.reserve(paths.size());
    for (const QString &path : paths)
        named << QFile::encodeName(path);
    QList<velmora::QueueSource> sources;
    for (const velmora::SourceEntry &entry : velmora::ExpandSourceTree(named).sources)
        sources << velmora::QueueSource::fromPath(QFile::decodeName(entry.path), QFile::decodeName(entry.folder));
    return sources;
}

QStringList ExpandSources(const QStringList &paths)
{
    QStringList sources;
    for (const velmora::QueueSource &source : ExpandQueueSources(paths))
        sources << source.path;
    return sources;
}

QStringList LocalPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // A folder dropped as "/a/b/" comes out as "/a/b".
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

QString SourceBoxText(const QStringList &sources)
{
    // value(0) yields an empty string for an empty list, where first() would be invalid.
    if (sources.size() <= 1)
        return sources.value(0);
    return QCoreApplication::translate("SourceList", "%1 (y %2 más)").arg(QFileInfo(sources.first()).fileName()).arg(sources.size() - 1);
}

QString SourceBoxToolTip(const QStringList &sources)
{
    // A thousand lines would make a column taller than the screen.
    QStringList lines = sources.mid(0, SummarisedSources);
    // Seven sources give five paths, then "y 2 más".
    if (sources.size() > SummarisedSources)
        lines << QCoreApplication::translate("SourceList", "y %1 más").arg(sources.size() - SummarisedSources);
    return lines.join(QLatin1Char('\n'));
}

QString SourceListSummary(const QStringList &sources)
{
    QStringList names;
    // mid() stops at the end of a shorter list.
    for (const QString &source : sources.mid(0, SummarisedSources))
        names << QFileInfo(source).fileName();
    QString summary = names.join(QStringLiteral(", "));
    if (sources.size() > SummarisedSources)
        summary += QLatin1Char(' ') + QCoreApplication::translate("SourceList", "y %1 más").arg(sources.size() - SummarisedSources);
    return summary;
}
