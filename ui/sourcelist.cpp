#include "sourcelist.h"

#include "dialogs.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

/// The extensions named in the picker's filters, with their dot, lower case.
QStringList mediaExtensions()
{
    QStringList extensions;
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
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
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
        std::sort(inside.begin(), inside.end(), collator);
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
    return sources.join(QLatin1Char('\n'));
}
