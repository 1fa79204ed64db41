#include "form1.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallSpanishTranslations(app);
    Form1 window;
    QObject::connect(&window, &Form1::EndProgram, &app, [] { QCoreApplication::exit(0); });
    window.show();
    return app.exec();
}
