#pragma once

#include <QString>

namespace velmora {

/// The converter's file name, the one name every part of the program looks for.
inline constexpr char ConverterName[] = "avformat.dll";
/// The window's program, which "velmora" becomes when it shows the window.
inline constexpr char WindowProgramName[] = "velmora-window";

/// The path of a helper program of an executable in executableFolder: beside it, else
/// in the installed place "../lib/velmora"; the first when neither holds it.
QString helperProgram(const QString &executableFolder, const QString &name);

/// The converter's path in folder.
QString converterFile(const QString &folder);

} // namespace velmora

/// The folder that holds the converter, "avformat.dll", for a program whose
/// executable lies in executableFolder: that folder itself when the converter
/// is beside the executable (a build folder, an unpacked copy), else the
/// installed place "../lib/velmora" next to the executable's "bin" folder when
/// the converter is there. When neither holds it, executableFolder, so that a
/// job reports the missing converter as it always has.
QString ConverterFolder(const QString &executableFolder);
