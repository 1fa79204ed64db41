/*
 * Builds a table over a QueueTableModel, with buttons that act on the selected rows and a box for
 * the number of conversions side by side. A handler for chosen rows gets the queue from the model
 * and the rows from chosenRows(), then asks the queue for the change; the table follows through
 * the queue's signals to the model. Selection and model changes only schedule updateButtons(),
 * while the handlers that edit the queue call it directly when they are done. The window keeps no
 * queue pointer of its own, so a deleted queue is seen as a null queue().
 */
#include "queuewindow.h"

#include "queue/conversionqueue.h"
#include "queue/queuemoves.h"
#include "queuetablemodel.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using velmora::ConversionQueue;
using velmora::FileState;
using velmora::MoveDirection;
using velmora::QueueFile;
using velmora::QueueTableModel;

namespace {

/// The highest count "Conversiones a la vez" offers; a larger one kept in the settings is
/// shown as an item of its own.
constexpr int OfferedJobs = 8;

// Makes a button that starts disabled, as a new window has no rows to act on; updateButtons()
// enables it later. An ampersand in `text` marks the access key.
QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // The access key's ampersand is not read out.
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setEnabled(false);
    return button;
}

} // namespace

// The model, the timer and the widgets are children of the window or of its table, and are deleted
// with it.
QueueWindow::QueueWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_model(new QueueTableModel(this))
    , m_buttonUpdate(new QTimer(this))
{
    setWindowTitle(tr("Cola de conversión"));
    setObjectName(QStringLiteral("QueueWindow"));

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("files"));
    m_table->setAccessibleName(tr("Archivos de la cola"));
    // Comes before anything asks for selectionModel(): setModel() gives the table a new selection
    // model, and a connection made to an earlier one would miss the user's choices.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the buttons rather than walking its cells.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setAlternatingRowColors(true);
    // Sizes fixed up front: sizing to contents would read every one of thousands of rows.
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    // Column widths and the window's size are counted in widths of "M", so they grow with the
    // font. The output column gets no width here because the last section stretches over what is
    // left.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    columns->resizeSection(QueueTableModel::FileColumn, 16 * em);
    columns->resizeSection(QueueTableModel::FolderColumn, 14 * em);
    columns->resizeSection(QueueTableModel::StateColumn, 10 * em);
    columns->resizeSection(QueueTableModel::ReasonColumn, 16 * em);

    m_remove = makeButton(tr("&Quitar"), "remove", this);
    m_up = makeButton(tr("&Subir"), "up", this);
    m_down = makeButton(tr("&Bajar"), "down", this);
    m_retry = makeButton(tr("&Reintentar"), "retry", this);
    m_openFolder = makeButton(tr("Abrir &carpeta de destino"), "openFolder", this);
    connect(m_remove, &QPushButton::clicked, this, &QueueWindow::removeChosen);
    connect(m_up, &QPushButton::clicked, this, [this] { moveChosen(MoveDirection::Up); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveChosen(MoveDirection::Down); });
    connect(m_retry, &QPushButton::clicked, this, &QueueWindow::retryChosen);
    connect(m_openFolder, &QPushButton::clicked, this, &QueueWindow::openDestination);
    // Qt::WidgetShortcut limits the key to the moments when the table itself has the focus, so
    // Delete pressed elsewhere in the window removes no files.
    auto *removeKey = new QShortcut(QKeySequence::Delete, m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, &QueueWindow::removeChosen);

    m_jobs = new QComboBox(this);
    m_jobs->setObjectName(QStringLiteral("jobs"));
    // Each item carries its number as data, which is what jobs(), setJobs() and onJobsActivated()
    // read; the text is only for show.
    m_jobs->addItem(tr("Automático"), 0);
    for (int jobs = 1; jobs <= OfferedJobs; ++jobs)
        m_jobs->addItem(QString::number(jobs), jobs);
    auto *jobsLabel = new QLabel(tr("Conversiones a &la vez:"), this);
    jobsLabel->setBuddy(m_jobs);
    m_jobs->setAccessibleName(tr("Conversiones a la vez"));
    // activated() comes only from the user's choice, not from setCurrentIndex(), so setJobs()
    // neither changes the queue nor emits jobsChosen().
    connect(m_jobs, &QComboBox::activated, this, &QueueWindow::onJobsActivated);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_remove, m_up, m_down, m_retry})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_openFolder);
    auto *jobsRow = new QHBoxLayout;
    jobsRow->addWidget(jobsLabel);
    jobsRow->addWidget(m_jobs);
    jobsRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    layout->addLayout(jobsRow);
    layout->addWidget(m_status);
    resize(60 * em, 30 * em);

    // A single shot of 0 ms fires once the event loop has dealt with the events already waiting,
    // which gathers a burst of changes into one update.
    m_buttonUpdate->setSingleShot(true);
    m_buttonUpdate->setInterval(0);
    connect(m_buttonUpdate, &QTimer::timeout, this, &QueueWindow::updateButtons);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QueueWindow::scheduleButtonUpdate);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &QueueWindow::scheduleButtonUpdate);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QueueWindow::scheduleButtonUpdate);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &QueueWindow::scheduleButtonUpdate);
    // A reset empties the selection without selectionChanged(), so the buttons would keep their
    // old state if this signal were not followed too.
    connect(m_model, &QAbstractItemModel::modelReset, this, &QueueWindow::scheduleButtonUpdate);
}

QueueWindow::~QueueWindow() = default;

// The status line speaks of the former queue's folder, so it is cleared. The buttons are brought
// up to date at once rather than on the next pass of the event loop.
void QueueWindow::setQueue(ConversionQueue *queue)
{
    m_model->setQueue(queue);
    m_status->clear();
    updateButtons();
}

ConversionQueue *QueueWindow::queue() const
{
    return m_model->queue();
}

// A negative number counts as 0. A number without an item gets one at the end of the list, where
// it stays: 12 is added below 8 the first time and found again the next.
void QueueWindow::setJobs(int jobs)
{
    jobs = std::max(0, jobs);
    int item = m_jobs->findData(jobs);
    if (item < 0) {
        m_jobs->addItem(QString::number(jobs), jobs);
        item = m_jobs->count() - 1;
    }
    m_jobs->setCurrentIndex(item);
}

int QueueWindow::jobs() const
{
    return m_jobs->currentData().toInt();
}

// The queue shown takes the number before the signal goes out, so whoever receives jobsChosen()
// finds it already set there.
void QueueWindow::onJobsActivated(int item)
{
    const int jobs = m_jobs->itemData(item).toInt();
    if (ConversionQueue *shown = queue())
        shown->setMaxJobs(jobs);
    emit jobsChosen(jobs);
}

void QueueWindow::scheduleButtonUpdate()
{
    if (!m_buttonUpdate->isActive())
        m_buttonUpdate->start();
}

QList<int> QueueWindow::chosenRows() const
{
    // From the selection's ranges rather than selectedRows(), which looks at every
    // column of every row.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // The ranges come in no promised order, and two of them may cover the same row. Ranges 7 to 7
    // and 2 to 4 give 2, 3, 4, 7, the ascending order that removeChosen() relies on to find
    // neighbours.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Works out the buttons' state from the files behind the chosen rows. A pending update is dropped,
// as this call does its work.
void QueueWindow::updateButtons()
{
    m_buttonUpdate->stop();
    const ConversionQueue *shown = queue();
    const QList<QueueFile> noFiles;
    const QList<QueueFile> &files = shown ? shown->files() : noFiles;
    // With no files the selection is not asked, so no row is looked up in an empty list.
    const QList<int> rows = files.isEmpty() ? QList<int>() : chosenRows();
    bool anyWaiting = false;
    bool anyRetryable = false;
    for (const int row : rows) {
        const QueueFile &file = files.at(row);
        anyWaiting = anyWaiting || file.state == FileState::Waiting;
        anyRetryable = anyRetryable || file.isRetryable();
    }
    m_remove->setEnabled(anyWaiting);
    // A waiting file alone is not enough: the button stays off when the plan holds no move in that
    // direction. The plan is not made at all when none of the chosen files is waiting.
    m_up->setEnabled(anyWaiting && !PlanMoves(files, rows, MoveDirection::Up).isEmpty());
    m_down->setEnabled(anyWaiting && !PlanMoves(files, rows, MoveDirection::Down).isEmpty());
    m_retry->setEnabled(anyRetryable);
    m_openFolder->setEnabled(shown && !shown->destinationFolder().isEmpty());
}

// Takes out the waiting files among the chosen rows and passes over the others. With 2, 3, 4 and 7
// chosen and all waiting, the calls are removeWaiting(7, 1) and then removeWaiting(2, 3). Were 3
// not waiting, 4 and 2 would go one by one.
void QueueWindow::removeChosen()
{
    ConversionQueue *shown = queue();
    if (!shown)
        return;
    // Read once, before the first removal: the table's selection changes as rows go, while this
    // list keeps the numbers that the loop counts down.
    const QList<int> rows = chosenRows();
    // From the last run of neighbouring waiting files up, so that the rows still to go
    // keep their numbers; a run goes as one change.
    for (qsizetype i = rows.size() - 1; i >= 0;) {
        if (shown->files().at(rows.at(i)).state != FileState::Waiting) {
            --i;
            continue;
        }
        const int last = rows.at(i);
        int first = last;
        while (i > 0 && rows.at(i - 1) == first - 1 && shown->files().at(first - 1).state == FileState::Waiting) {
            --first;
            --i;
        }
        --i;
        shown->removeWaiting(first, last - first + 1);
    }
    updateButtons();
}

void QueueWindow::moveChosen(MoveDirection direction)
{
    ConversionQueue *shown = queue();
    if (!shown)
        return;
    // The selection follows the rows it holds as they move.
    for (const velmora::QueueMove &move : PlanMoves(shown->files(), chosenRows(), direction))
        shown->moveWaiting(move.from, move.to);
    // The current row may have been carried out of sight by the moves, so the table scrolls after
    // it.
    m_table->scrollTo(m_table->currentIndex());
    updateButtons();
}

// The chosen rows are handed over unfiltered, although one retryable file among them is enough to
// enable the button.
void QueueWindow::retryChosen()
{
    if (ConversionQueue *shown = queue())
        shown->retry(chosenRows());
    updateButtons();
}

void QueueWindow::openDestination()
{
    const ConversionQueue *shown = queue();
    if (!shown || shown->destinationFolder().isEmpty())
        return;
    const QString folder = shown->destinationFolder();
    // fromLocalFile() makes a proper file URL of the path, even with spaces or "#" in it. Success
    // clears the message that an earlier failure left in the status line.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        m_status->clear();
    else
        m_status->setText(tr("No se pudo abrir la carpeta %1.").arg(QDir::toNativeSeparators(folder)));
}
