#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

/// A file chosen in the file-open dialog: its full path and its title, the
/// name without the folder. Both are empty when nothing was chosen.
struct PickedFile
{
    QString fullPath;
    QString title;
};

/// What the details box shows of the last outcome: the status line's whole
/// message, the converter's last lines of output, oldest first, after a
/// run of several files one line per file that was not converted, and every
/// source when there are several (the window's summaries name a few), and
/// what the sources hold as far as they have been read.
struct OutcomeDetails
{
    QString message;
    QStringList outputTail;
    QStringList unconverted;
    QStringList sources;
    QStringList description = {};
};

/// Every question the main window puts to the user goes through here, so a
/// test can answer in place of a person.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    /// Shows a modal file-open dialog with `filters` ("Name (patterns)"), the
    /// first one selected, in which several files may be chosen; returns them
    /// in the order chosen, none when the user cancelled.
    virtual QList<PickedFile> OpenFiles(QWidget *owner, const QString &title, const QStringList &filters) = 0;

    /// Shows a modal folder browser starting at `startFolder`; returns the
    /// chosen folder's path, or the empty text when the user cancelled.
    virtual QString BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder) = 0;

    /// Shows a modal warning box with a single OK button.
    virtual void Warn(QWidget *owner, const QString &title, const QString &prompt) = 0;

    /// Shows a modal question with the buttons "Sí" and "No", "No" being the
    /// default and the answer to Escape; true for "Sí".
    virtual bool Ask(QWidget *owner, const QString &title, const QString &prompt) = 0;

    /// Shows a modal box with the whole of `details`, to be read and copied.
    virtual void ShowDetails(QWidget *owner, const OutcomeDetails &details) = 0;

    /// What to do with a queue that still runs when the window is closed.
    enum class RunningQueueAnswer {
        Stop,         ///< "Detener", the default: stop the conversions and close
        KeepRunning,  ///< "Seguir en segundo plano": close the window, let the queue end
        StayOpen,     ///< the question was dismissed: nothing closes
    };

    /// Asks what becomes of a running queue when the window closes.
    virtual RunningQueueAnswer AskAboutRunningQueue(QWidget *owner, const QString &title, const QString &prompt) = 0;
};

class QDialog;
class QMessageBox;

/// The replace question's box, not yet shown: "&Sí" and "&No" (Alt+S, Alt+N
/// or the letter alone answer), "No" the default and the answer to Escape.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget *owner, const QString &title, const QString &prompt);

/// The details box, not yet shown: the whole of `details` in a read-only
/// text named "Detalles" for a screen reader, and "Cerrar".
std::unique_ptr<QDialog> MakeDetailsBox(QWidget *owner, const OutcomeDetails &details);

/// The real dialogs: QFileDialog and QMessageBox.
class StandardDialogs final : public Dialogs
{
public:
    QList<PickedFile> OpenFiles(QWidget *owner, const QString &title, const QStringList &filters) override;
    QString BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder) override;
    void Warn(QWidget *owner, const QString &title, const QString &prompt) override;
    bool Ask(QWidget *owner, const QString &title, const QString &prompt) override;
    void ShowDetails(QWidget *owner, const OutcomeDetails &details) override;
    RunningQueueAnswer AskAboutRunningQueue(QWidget *owner, const QString &title, const QString &prompt) override;
};

/// The question about a running queue, not yet shown: "&Detener" (the default) and
/// "Seguir en &segundo plano"; Escape and the close box dismiss it.
std::unique_ptr<QMessageBox> MakeRunningQueueBox(QWidget *owner, const QString &title, const QString &prompt);

/// The source picker's filters in the order they are offered. "All Files"
/// uses "*" because "*.*" would hide files without a dot in their name.
QStringList SourceFileFilters();

/// The destination folder as the window shows it and the request assembly
/// expects it: the path followed by a separator, so a file name can be
/// appended directly.
QString FolderText(const QString &folderPath);

/// Title of the question asked before an existing file is replaced.
inline const QString ReplaceTitle = QStringLiteral("Reemplazar archivo");

/// The question asked before `destination`, an existing file, is replaced.
QString ReplacePrompt(const QString &destination);

/// True when converting `source` into `destination` would replace a file
/// that is there already; false when nothing is there, and when it is the
/// source itself (under another name or a link), which the job refuses.
bool NeedsReplaceQuestion(const QString &source, const QString &destination);

/// Title of the question asked once before a run of several files when some
/// of their destinations exist.
inline const QString ReplaceManyTitle = QStringLiteral("Reemplazar archivos");

/// That question, naming the first of the existing destinations: "Sí"
/// replaces them, "No" leaves them as they are and converts the rest.
QString ReplaceManyPrompt(const QStringList &existingDestinations);

/// Title of the details box.
inline const QString DetailsTitle = QStringLiteral("Detalles");

/// The details box's text: the message, then the files not converted under
/// a heading of their own when there are any, then the converter's last
/// lines under a heading of their own, or, unless files were listed, a line
/// saying there were none; then what the sources hold, and last, when there
/// are several, every source, each under a heading of its own.
QString DetailsText(const OutcomeDetails &details);
