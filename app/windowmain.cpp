#include "batchconversion.h"
#include "form1.h"
#include "invocation.h"
#include "projecttranslations.h"
#include "translations.h"
#include "windowsources.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const Invocation invocation = ParseInvocation(CommandArguments(argc, argv));
    if (invocation.mode != InvocationMode::Window || !DisplayAvailable()) {
        QCoreApplication app(argc, argv);
        InstallVelmoraTranslations(app);
        return RunWithoutWindow(invocation);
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
