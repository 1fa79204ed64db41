#include "converterlocation.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// Where an installation puts the converter, relative to the folder of the
/// executable: a program's helpers belong in lib/, not on the PATH in bin/.
const QLatin1String InstalledConverterFolder("../lib/velmora");

bool holdsConverter(const QString &folder)
{
    return QFileInfo(velmora::converterFile(folder)).isFile();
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

namespace velmora {

QString helperProgram(const QString &executableFolder, const QString &name)
{
    const QString beside = QDir(executableFolder).absoluteFilePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(QString(InstalledConverterFolder) + QLatin1Char('/') + name));
    return QFileInfo(installed).isFile() ? installed : beside;
}

QString converterFile(const QString &folder)
{
    return QDir(folder).absoluteFilePath(QLatin1String(ConverterName));
}

} // namespace velmora
