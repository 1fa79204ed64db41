#include "dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

PickedFile StandardDialogs::OpenFile(QWidget *owner, const QString &title, const QStringList &filters)
{
    QString selected = filters.value(0);
    const QString path = QFileDialog::getOpenFileName(owner, title, QString(), filters.join(QStringLiteral(";;")),
                                                      &selected);
    if (path.isEmpty())
        return {};
    return {path, QFileInfo(path).fileName()};
}

QString StandardDialogs::BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder);
}

void StandardDialogs::Warn(QWidget *owner, const QString &title, const QString &prompt)
{
    QMessageBox::warning(owner, title, prompt, QMessageBox::Ok);
}

QStringList SourceFileFilters()
{
    return {
        QStringLiteral("FLV (*.flv)"),  QStringLiteral("MPG (*.mpg)"),   QStringLiteral("AVI (*.avi)"),
        QStringLiteral("MPEG (*.mpeg)"), QStringLiteral("MOV (*.mov)"),   QStringLiteral("WAVE (*.wav)"),
        QStringLiteral("MP3 (*.mp3)"),  QStringLiteral("All Files (*)"),
    };
}

QString FolderText(const QString &folderPath)
{
    return folderPath + QLatin1Char('/');
}
