#pragma once

#include "choices.h"
#include "formbutton.h"

#include "desktop/desktopnotifier.h"
#include "desktop/sleepinhibitor.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>

class AVC;
class Dialogs;
class QueueWindow;
class SourceInsight;
class StatusLine;
struct ConversionProgress;
namespace velmora {
class ConversionQueue;
struct QueueProgress;
struct QueueTally;
}
struct WindowChoices;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTimer;

/// Opens "Archivo" > "Detalles" from anywhere in the window.
inline const QKeySequence DetailsShortcut{Qt::CTRL | Qt::Key_D};
/// Opens "Archivo" > "Cola de conversión".
inline const QKeySequence QueueListShortcut{Qt::CTRL | Qt::Key_L};

/// The main window: pick a source file, a destination folder and a format,
/// press "Convertir", and watch the wait indicator and the converter's
/// progress until "Listo", "Cancelado" or an error, whose whole text and the
/// converter's last lines the details box shows.
/// It owns the one conversion job `AVC1` and hands it `Timer1` to poll with;
/// `Timer2` keeps the custom-format panels enabled only while the format list
/// shows "Formato Personalizado".
/// Several sources, picked together or dropped on the window as files and
/// folders, convert as one queue with as many files side by side as the
/// jobs setting says; the one-file case is the single conversion above.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    /// `dialogs` answers the window's questions (the real dialogs when null;
    /// not owned otherwise). `applicationFolder` is where the job looks for
    /// its converter; empty means beside the executable, then where an
    /// installation puts it.
    explicit Form1(Dialogs *dialogs = nullptr, const QString &applicationFolder = QString(),
                   QWidget *parent = nullptr);
    ~Form1() override;

    /// The choices the window shows now, as the settings store keeps them.
    Choices CurrentChoices() const;

    /// Makes `paths` the sources, as a drop of them would: folders give the
    /// media files inside them and their subfolders, whose outputs keep
    /// that tree under the destination. Ignored while a conversion runs.
    void OpenSources(const QStringList &paths);

signals:
    /// The program is to end now: raised by "Salir" and after the close box
    /// has unloaded the window. main() ends the event loop on it.
    void EndProgram();

protected:
    /// The close box unloads the window: release the job, save, end.
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    /// Hands a drop of files on any control of the window to the window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenu();

    void Form_Load();
    void Form_Unload();
    void FillOptionLists();
    void LoadChoices();
    void SaveChoices();
    void ApplyChoices(const Choices &choices);
    void UpdateCustomPanel();
    void ReturnToIdle();
    void ShowStatus(const QString &text);
    void ClearProgress();
    bool ConfirmReplace(const WindowChoices &choices);
    void SetSources(const QStringList &sources, const QStringList &folders = QStringList());
    bool AcceptsSources() const;
    void LockForConversion();
    /// Asks whether to replace existing destinations, unless `overwrite`
    /// already says (a run taken up again keeps its first answer).
    void StartQueue(const WindowChoices &choices, std::optional<bool> overwrite = std::nullopt);
    /// Offers to take up a queue that a crash cut short, from its state file.
    void OfferToResume();
    void FreezeRunChoices(bool frozen);
    bool QueueRunning() const;

    /// What closing the window does to a queue.
    enum class QueueOnClose { NoQueue, Stop, KeepRunning, StayOpen };
    /// Asks, when a queue runs, whether to stop it or let it end in the background.
    QueueOnClose AskAboutRunningQueue();
    /// Hides the window and lets the running queue end; its end ends the program.
    void GoToBackground();

    void Command1_Click();
    void Command2_Click();
    void folder_Click();
    void Command3_Click();
    void about_Click();
    void exit_Click();
    void details_Click();
    void Timer2_Timer();
    void AVC1_Converting();
    void AVC1_Complete();
    void AVC1_ErrorEvent(QString &ErrorMessage);
    void AVC1_Progress(const ConversionProgress &progress);
    void Queue_Progress(const velmora::QueueProgress &progress);
    void Queue_Finished(const velmora::QueueTally &tally);
    void Queue_Resumed();
    /// Shows the list of the last queue's files, made when first asked for.
    void ShowQueueWindow();
    /// Shows what is known of the sources: the summary, the source box's tooltip.
    void ShowSourceInsight();
    /// Refuses, with the reason in the status line, a single conversion that the
    /// source's description already shows cannot work; true when it did.
    bool RefusedBeforeStart(const WindowChoices &choices);

    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs *m_dialogs = nullptr;
    QString m_applicationFolder;

    AVC *AVC1 = nullptr;
    int SpinIndex = 0;
    /// "Cancelar" was pressed during the conversion now ending: its Complete
    /// reads "Cancelado", not "Listo".
    bool m_cancelAsked = false;
    /// The title of the file last chosen in the file picker; the output file
    /// is named after it.
    QString m_fileTitle;
    /// Every source, the one `Text1` shows first.
    QStringList m_sources;
    /// Beside m_sources: the folder under the destination each output goes
    /// to, keeping a dropped folder's tree; empty (or shorter) for sources
    /// that go to the destination itself.
    QStringList m_sourceFolders;
    /// Conversions side by side in a queue; kept with the choices.
    int m_jobs = 1;
    /// Converts several sources; the last one stays, for its list, until the next.
    velmora::ConversionQueue *m_queue = nullptr;
    /// The files a queue did not convert, with why; empty after a single
    /// conversion, whose details are the job's.
    QStringList m_unconverted;
    bool m_lastWasQueue = false;
    /// The format and destination the last run used, which its messages name, and
    /// the source of the last single conversion.
    QString m_runFormat;
    QString m_runFolder;
    QString m_runSource;
    /// The converter's English words for the last failure, which the status line
    /// puts in Spanish; empty when it showed them as they were.
    QString m_converterMessage;
    /// The window was closed on a running queue that goes on to its end.
    bool m_inBackground = false;
    /// Held while a queue runs.
    velmora::SleepInhibitor m_sleepLock{this};
    /// Says how a queue ended when nobody watches the window.
    velmora::DesktopNotifier m_notifier;

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    StatusLine *Label9 = nullptr;
    /// Under the status line: how far the converter has come.
    QProgressBar *m_progressBar = nullptr;
    /// On the heading line of the convert panel: percentage and time left.
    QLabel *m_progressText = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr;
    QComboBox *Combo3 = nullptr;
    QComboBox *Combo4 = nullptr;
    QComboBox *Combo5 = nullptr;
    QComboBox *Combo6 = nullptr;
    QComboBox *Combo7 = nullptr;
    QComboBox *Combo8 = nullptr;
    QComboBox *Combo9 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    FormButton *Command1 = nullptr;
    FormButton *Command2 = nullptr;
    FormButton *Command3 = nullptr;
    FormButton *folder = nullptr;
    QAction *details = nullptr;
    QAction *queueList = nullptr;
    /// The list of the queue's files; made when first shown.
    QueueWindow *m_queueWindow = nullptr;
    /// What the sources hold and what the output will weigh, read in the background.
    SourceInsight *m_insight = nullptr;
    /// On the input panel's heading line: what the first source holds, in short.
    QLabel *m_sourceSummary = nullptr;
    /// On the convert panel's heading line while idle: the output's estimate.
    QLabel *m_estimateText = nullptr;
    /// The last "Convertir" was refused before any converter started: the
    /// details have no converter output to show for it.
    bool m_refusedBeforeStart = false;
    QAction *exit = nullptr;
    QAction *about = nullptr;

    /// The controls the panel rule enables and disables.
    std::array<QWidget *, 12> m_customControls{};
};
