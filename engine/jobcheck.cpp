#include "jobcheck.h"

#include "commandline.h"
#include "converterlocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace velmora {

namespace {

// What a file name finally designates: the canonical path when the file exists, else the
// canonical folder with the name, else the plain absolute path.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// The converter would overwrite its own input: same path after symbolic links are resolved,
// or the same file under two hard links.
bool sameFile(const QString &source, const QString &destination)
{
    struct stat a;
    struct stat b;
    if (::stat(QFile::encodeName(source).constData(), &a) == 0
        && ::stat(QFile::encodeName(destination).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return resolvedPath(source) == resolvedPath(destination);
}

} // namespace

QString refusalOf(const JobOptions &options, const QString &converterFile)
{
    const QString &source = options.text(JobField::SourceFile);
    const QString &destination = options.text(JobField::DestFile);
    if (source.isEmpty())
        return QStringLiteral("No source filename defined");
    if (destination.isEmpty())
        return QStringLiteral("No destination filename defined");
    if (sameFile(source, destination))
        return QStringLiteral("Source and destination are the same file");
    if (!QFileInfo(converterFile).isFile())
        return QLatin1String("Unable to locate ") + QLatin1String(ConverterName);
    return {};
}

QStringList converterArguments(const QString &converterFile, const JobOptions &options, bool overWrite)
{
    return SplitCommandLine(ComposeCommandLine(ShortPath(converterFile), options, overWrite));
}

} // namespace velmora
