/*
 * Builds the modal boxes behind StandardDialogs and composes the texts they show. The Make
 * functions return a finished box that has not been run; the matching member runs it with exec
 * and, for a question, turns the button pressed into its answer. Files, folders and plain warnings
 * go to Qt's static dialogs instead. NeedsReplaceQuestion looks at the disk and the prompt
 * functions supply the wording, but none of them opens a box, so a caller has to join these steps
 * itself.
 */
#include "dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/stat.h>

QList<PickedFile> StandardDialogs::OpenFiles(QWidget *owner, const QString &title, const QStringList &filters)
{
    // Qt preselects the filter this string holds on entry, so it must match one of the joined
    // filters exactly.
    QString selected = filters.value(0);
    const QStringList paths = QFileDialog::getOpenFileNames(owner, title, QString(),
                                                            filters.join(QStringLiteral(";;")), &selected);
    QList<PickedFile> picked;
    picked.reserve(paths.size());
    for (const QString &path : paths)
        picked.append({path, QFileInfo(path).fileName()});
    return picked;
}

QString StandardDialogs::BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder);
}

void StandardDialogs::Warn(QWidget *owner, const QString &title, const QString &prompt)
{
    QMessageBox::warning(owner, title, prompt, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget *owner, const QString &title, const QString &prompt)
{
    // NoButton keeps Qt from adding standard buttons beside the two with translated captions.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, prompt, QMessageBox::NoButton, owner);
    box->addButton(QCoreApplication::translate("Dialogs", "&Sí"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QCoreApplication::translate("Dialogs", "&No"), QMessageBox::NoRole);
    box->setDefaultButton(no);
    // With an escape button set, Escape and the close box count as pressing "No", so dismissing
    // the question does not agree to it.
    box->setEscapeButton(no);
    return box;
}

bool StandardDialogs::Ask(QWidget *owner, const QString &title, const QString &prompt)
{
    const std::unique_ptr<QMessageBox> box = MakeQuestionBox(owner, title, prompt);
    box->exec();
    // The buttons are custom ones, so the answer is read from the role of the one pressed rather
    // than from what exec returns. No button at all counts as "No".
    return box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
}

std::unique_ptr<QMessageBox> MakeRunningQueueBox(QWidget *owner, const QString &title, const QString &prompt)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, prompt, QMessageBox::NoButton, owner);
    QPushButton *stop = box->addButton(QCoreApplication::translate("Dialogs", "&Detener"), QMessageBox::AcceptRole);
    // AskAboutRunningQueue tells the buttons apart by these object names, which stay the same when
    // the captions are translated; change them in both places.
    stop->setObjectName(QStringLiteral("Stop"));
    QPushButton *keep = box->addButton(QCoreApplication::translate("Dialogs", "Seguir en &segundo plano"), QMessageBox::ActionRole);
    keep->setObjectName(QStringLiteral("KeepRunning"));
    box->setDefaultButton(stop);
    // Without an escape button Escape would press nothing; it leaves the window open.
    QPushButton *stay = box->addButton(QMessageBox::Cancel);
    stay->setObjectName(QStringLiteral("StayOpen"));
    stay->setText(QCoreApplication::translate("Dialogs", "&Volver"));
    box->setEscapeButton(stay);
    return box;
}

Dialogs::RunningQueueAnswer StandardDialogs::AskAboutRunningQueue(QWidget *owner, const QString &title, const QString &prompt)
{
    const std::unique_ptr<QMessageBox> box = MakeRunningQueueBox(owner, title, prompt);
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    // Stopping and running on each need their own button. A missing or unknown press falls back to
    // leaving the window open, the one answer that changes nothing.
    if (!clicked)
        return RunningQueueAnswer::StayOpen;
    if (clicked->objectName() == QLatin1String("Stop"))
        return RunningQueueAnswer::Stop;
    if (clicked->objectName() == QLatin1String("KeepRunning"))
        return RunningQueueAnswer::KeepRunning;
    return RunningQueueAnswer::StayOpen;
}

std::unique_ptr<QDialog> MakeDetailsBox(QWidget *owner, const OutcomeDetails &details)
{
    auto box = std::make_unique<QDialog>(owner);
    box->setWindowTitle(DetailsTitle);
    // The text, the button row and the layout are children of the box, so destroying the box frees
    // them and the bare pointers here own nothing.
    auto *text = new QPlainTextEdit(DetailsText(details), box.get());
    text->setObjectName(QStringLiteral("DetailsText"));
    text->setAccessibleName(DetailsTitle);
    text->setReadOnly(true);
    // Converter output lines up in columns and runs long; wrapping would break both.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width font is what makes the columns line up.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(box.get());
    QPushButton *close = buttons->addButton(QCoreApplication::translate("Dialogs", "Cerrar"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    // A button box reports a press but does not close its dialog; without this connection "Cerrar"
    // would do nothing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    auto *layout = new QVBoxLayout(box.get());
    layout->addWidget(text);
    layout->addWidget(buttons);
    box->resize(640, 400);
    return box;
}

void StandardDialogs::ShowDetails(QWidget *owner, const OutcomeDetails &details)
{
    // The temporary owner lives until the end of the whole statement, so the box outlasts exec and
    // is destroyed right after it.
    MakeDetailsBox(owner, details)->exec();
}

QString ReplacePrompt(const QString &destination)
{
    return QCoreApplication::translate("Dialogs", "El archivo \"%1\" ya existe.\n¿Desea reemplazarlo?").arg(QDir::toNativeSeparators(destination));
}

bool NeedsReplaceQuestion(const QString &source, const QString &destination)
{
    // QFileInfo::exists follows links, so a link whose target is gone counts as no file and brings
    // no question.
    const QFileInfo target(destination);
    if (destination.isEmpty() || !target.exists())
        return false;
    struct stat a;
    struct stat b;
    // Equal device and inode numbers mean one file under two names. This also recognises hard
    // links, whose canonical paths differ: if "b.mp3" is a hard link to "a.mp3", the result is
    // false.
    if (::stat(QFile::encodeName(source).constData(), &a) == 0
        && ::stat(QFile::encodeName(destination).constData(), &b) == 0)
        return !(a.st_dev == b.st_dev && a.st_ino == b.st_ino);
    // Reached when either stat fails. A source that does not exist has an empty canonical path,
    // which differs from that of the existing target, so the question is asked.
    return QFileInfo(source).canonicalFilePath() != target.canonicalFilePath();
}

QString ReplaceManyPrompt(const QStringList &existingDestinations)
{
    // For an empty list value(0) gives an empty text instead of reading out of range, though the
    // prompt then has no file to name.
    const QString first = QDir::toNativeSeparators(existingDestinations.value(0));
    if (existingDestinations.size() == 1)
        return QCoreApplication::translate("Dialogs", "El archivo \"%1\" ya existe.\n¿Desea reemplazarlo? Con \"No\" se deja "
                                                    "como está y se convierten los demás.")
            .arg(first);
    // translate fills in %n and picks the plural form from the count; the path goes in afterwards.
    // Three files give "Ya existen 3 archivos".
    return QCoreApplication::translate("Dialogs", "Ya existen %n archivos de destino, entre ellos \"%1\".\n¿Desea "
                                                "reemplazarlos? Con \"No\" se dejan como están y se convierten los demás.",
                                       nullptr, int(existingDestinations.size()))
        .arg(first);
}

QString DetailsText(const OutcomeDetails &details)
{
    QString text = details.message;
    // This blank line serves whichever block comes next. The blocks after the first therefore
    // bring their own separator, and the list of unconverted files adds one just when converter
    // output follows it.
    text += QStringLiteral("\n\n");
    if (!details.unconverted.isEmpty()) {
        text += QCoreApplication::translate("Dialogs", "Archivos no convertidos:") + QLatin1Char('\n');
        text += details.unconverted.join(QLatin1Char('\n'));
        if (!details.outputTail.isEmpty())
            text += QStringLiteral("\n\n");
    }
    if (details.outputTail.isEmpty()) {
        // Listed files already explain the outcome, so the remark about a silent converter is left
        // for when both lists are empty.
        if (details.unconverted.isEmpty())
            text += QCoreApplication::translate("Dialogs", "El convertidor no escribió nada.");
    } else {
        text += QCoreApplication::translate("Dialogs", "Últimas líneas del convertidor:") + QLatin1Char('\n');
        text += details.outputTail.join(QLatin1Char('\n'));
    }
    if (!details.description.isEmpty()) {
        text += QStringLiteral("\n\n") + QCoreApplication::translate("Dialogs", "Contenido del origen:") + QLatin1Char('\n');
        text += details.description.join(QLatin1Char('\n'));
    }
    if (details.sources.size() > 1) {
        text += QStringLiteral("\n\n") + QCoreApplication::translate("Dialogs", "Archivos de origen (%1):").arg(details.sources.size()) + QLatin1Char('\n');
        text += details.sources.join(QLatin1Char('\n'));
    }
    return text;
}

QStringList SourceFileFilters()
{
    // OpenFiles preselects the first entry of the list it is given, so the order here also decides
    // which files such a dialog shows at first.
    return {
        QStringLiteral("FLV (*.flv)"),  QStringLiteral("MPG (*.mpg)"),   QStringLiteral("AVI (*.avi)"),
        QStringLiteral("MPEG (*.mpeg)"), QStringLiteral("MOV (*.mov)"),   QStringLiteral("WAVE (*.wav)"),
        QStringLiteral("MP3 (*.mp3)"),  QStringLiteral("All Files (*)"),
    };
}

QString FolderText(const QString &folderPath)
{
    // The separator is added without looking for one, so folderPath has to come without it:
    // "/srv/media" becomes "/srv/media/".
    return folderPath + QLatin1Char('/');
}
