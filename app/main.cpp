// The program people run. Everything without a window (a conversion, --info, --help) runs
// here on Qt Core alone; the window is a program of its own that this one becomes (exec)
// when it is asked for, so a conversion never loads or links the widget libraries.
#include "batchconversion.h"
#include "converterlocation.h"
#include "invocation.h"
#include "projecttranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const QList<QByteArray> arguments = CommandArguments(argc, argv);
    const Invocation invocation = ParseInvocation(arguments);
    if (invocation.mode == InvocationMode::Window && DisplayAvailable()) {
        const QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
        const QByteArray window = QFile::encodeName(velmora::helperProgram(folder, QLatin1String(velmora::WindowProgramName)));
        // The same arguments, the program name included, so that the window is "velmora"
        // to the desktop as it always was.
        ::execv(window.constData(), argv);
        std::fprintf(stderr, "velmora: cannot start the window %s: %s\n", window.constData(), std::strerror(errno));
        return 1;
    }
    QCoreApplication app(argc, argv);
    // Messages and help in the user's language where Velmora has it, English otherwise.
    InstallVelmoraTranslations(app);
    // Read again now that the translation is in, so that a usage error is worded in it.
    return RunWithoutWindow(ParseInvocation(arguments));
}
