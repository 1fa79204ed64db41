#include "converterlocation.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QLatin1String ConverterName("avformat.dll");

/// Where an installation puts the converter, relative to the folder of the
/// executable: a program's helpers belong in lib/, not on the PATH in bin/.
const QLatin1String InstalledConverterFolder("../lib/velmora");

bool holdsConverter(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(ConverterName)).isFile();
}

} // namespace

QString ConverterFolder(const QString &executableFolder)
{
    if (holdsConverter(executableFolder))
        return executableFolder;
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(InstalledConverterFolder));
    if (holdsConverter(installed))
        return installed;
    return executableFolder;
}
