#include "sourcelist.h"

#include "naturalorder.h"

#include "dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

/// The extensions named in the picker's filters, and those of the audio and video files
/// people keep today, which the picker's list predates: a folder of .mp4 or .flac files
/// must not give nothing. With their dot, lower case.
QStringList mediaExtensions()
{
    QStringList extensions{
        QStringLiteral(".mp4"),  QStringLiteral(".m4v"),  QStringLiteral(".mkv"),  QStringLiteral(".webm"),
        QStringLiteral(".wmv"),  QStringLiteral(".asf"),  QStringLiteral(".3gp"),  QStringLiteral(".3g2"),
        QStringLiteral(".ts"),   QStringLiteral(".mts"),  QStringLiteral(".m2ts"), QStringLiteral(".vob"),
        QStringLiteral(".m2v"),  QStringLiteral(".ogv"),  QStringLiteral(".dv"),   QStringLiteral(".rm"),
        QStringLiteral(".rmvb"), QStringLiteral(".m4a"),  QStringLiteral(".aac"),  QStringLiteral(".ac3"),
        QStringLiteral(".flac"), QStringLiteral(".ogg"),  QStringLiteral(".oga"),  QStringLiteral(".opus"),
        QStringLiteral(".wma"),  QStringLiteral(".mp2"),  QStringLiteral(".aif"),  QStringLiteral(".aiff"),
        QStringLiteral(".amr"),
    };
    static const QRegularExpression pattern(QStringLiteral(R"(\*(\.[^\s;()*]+))"));
    for (const QString &filter : SourceFileFilters()) {
        for (auto match = pattern.globalMatch(filter); match.hasNext();)
            extensions << match.next().captured(1).toLower();
    }
    return extensions;
}

} // namespace

bool IsMediaFileName(const QString &fileName)
{
    static const QStringList extensions = mediaExtensions();
    return std::any_of(extensions.cbegin(), extensions.cend(), [&](const QString &extension) {
        return fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size();
    });
}

QStringList ExpandSources(const QStringList &paths)
{
    QStringList sources;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        if (!seen.contains(path)) {
            seen.insert(path);
            sources << path;
        }
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            add(path);
            continue;
        }
        QStringList inside;
        const QDir folder(path);
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Readable))
            if (IsMediaFileName(entry.fileName()))
                inside << entry.fileName();
        std::sort(inside.begin(), inside.end(), velmora::naturalLess);
        for (const QString &name : inside)
            add(folder.filePath(name));
    }
    return sources;
}

QStringList LocalPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

QString SourceBoxText(const QStringList &sources)
{
    if (sources.size() <= 1)
        return sources.value(0);
    return QStringLiteral("%1 (y %2 más)").arg(QFileInfo(sources.first()).fileName()).arg(sources.size() - 1);
}

QString SourceBoxToolTip(const QStringList &sources)
{
    // A thousand lines would make a column taller than the screen.
    QStringList lines = sources.mid(0, SummarisedSources);
    if (sources.size() > SummarisedSources)
        lines << QStringLiteral("y %1 más").arg(sources.size() - SummarisedSources);
    return lines.join(QLatin1Char('\n'));
}

QString SourceListSummary(const QStringList &sources)
{
    QStringList names;
    for (const QString &source : sources.mid(0, SummarisedSources))
        names << QFileInfo(source).fileName();
    QString summary = names.join(QStringLiteral(", "));
    if (sources.size() > SummarisedSources)
        summary += QStringLiteral(" y %1 más").arg(sources.size() - SummarisedSources);
    return summary;
}
