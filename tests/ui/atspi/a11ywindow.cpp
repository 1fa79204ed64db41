// The main window for the screen-reader test: the real window with its
// questions answered in advance, converting with the failing fake converter.
// Usage: a11ywindow CONVERTER_FOLDER DESTINATION_FOLDER SOURCE...
// The file picker answers with every SOURCE chosen together, the folder
// browser with DESTINATION_FOLDER; the test drives the rest over AT-SPI.

#include "fakedialogs.h"
#include "form1.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-a11y-window"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        qCritical("usage: a11ywindow CONVERTER_FOLDER DESTINATION_FOLDER SOURCE...");
        return 2;
    }
    FakeDialogs dialogs;
    QList<PickedFile> picked;
    for (const QString &source : args.mid(3))
        picked.append({source, QFileInfo(source).fileName()});
    dialogs.fileLists = {picked};
    dialogs.folders = {args.at(2)};

    Form1 form(&dialogs, args.at(1));
    QObject::connect(&form, &Form1::EndProgram, &app, &QApplication::quit);
    form.show();
    return app.exec();
}
