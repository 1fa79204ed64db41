#include "converterlocation.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

/// Where an installation puts the program's helpers, relative to the folder of the
/// executable: they belong in lib/, not on the PATH in bin/.
const QLatin1String InstalledHelperFolder("../lib/velmora");

/// The folder that holds executableFolder's helper `name`: that folder itself, else the
/// installed place; nothing when neither holds it.
std::optional<QString> helperFolder(const QString &executableFolder, const QString &name)
{
    if (QFileInfo(QDir(executableFolder).filePath(name)).isFile())
        return executableFolder;
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(InstalledHelperFolder));
    if (QFileInfo(QDir(installed).filePath(name)).isFile())
        return installed;
    return std::nullopt;
}

} // namespace

QString ConverterFolder(const QString &executableFolder)
{
    return helperFolder(executableFolder, QLatin1String(velmora::ConverterName)).value_or(executableFolder);
}

namespace velmora {

QString helperProgram(const QString &executableFolder, const QString &name)
{
    return QDir(helperFolder(executableFolder, name).value_or(executableFolder)).absoluteFilePath(name);
}

QString converterFile(const QString &folder)
{
    return QDir(folder).absoluteFilePath(QLatin1String(ConverterName));
}

} // namespace velmora
