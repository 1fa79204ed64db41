#include "batchconversion.h"
#include "form1.h"
#include "invocation.h"
#include "projecttranslations.h"
#include "translations.h"
#include "windowsources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const QList<QByteArray> arguments = CommandArguments(argc, argv);
    const Invocation invocation = ParseInvocation(arguments);
    if (invocation.mode != InvocationMode::Window || !DisplayAvailable()) {
        QCoreApplication app(argc, argv);
        InstallVelmoraTranslations(app);
        // Read again now that the translation is in, so that a usage error is worded in it.
        return RunWithoutWindow(ParseInvocation(arguments));
    }

    QApplication app(argc, argv);
    // Lets docks and task bars match the window to its menu entry (on Wayland it is
    // the window's application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    InstallSpanishTranslations(app);
    InstallWindowTranslations(app);
    Form1 window;
    QObject::connect(&window, &Form1::EndProgram, &app, [] { QCoreApplication::exit(0); });
    GiveWindowSources(window, WindowSources(invocation.files));
    window.show();
    return app.exec();
}
