/*
 * Turns a ConversionQueue's signals into the begin and end calls and dataChanged() that Qt's views
 * expect, and reads cells straight from the queue's files when a view asks. Changes of the rows
 * themselves come in pairs, one signal opening the change and a later one closing it, so the queue
 * has to alter its list between the two. Percentages take a slower path: onProgressed() notes the
 * row, and flushProgress() tells the noted rows when the timer fires. The notes are plain row
 * numbers, so they are told or dropped before rows are replaced, removed or moved.
 */
#include "queuetablemodel.h"

#include "progressview.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace velmora {

QueueTableModel::QueueTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Started by the first report after a flush, so the timer rests while nothing progresses.
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &QueueTableModel::flushProgress);
}

void QueueTableModel::setQueue(ConversionQueue *queue)
{
    if (queue == m_queue)
        return;
    // The reset spans the whole exchange, so views drop what they knew of the old rows. The old
    // queue is disconnected, or its later signals would tell changes of rows no longer shown.
    beginResetModel();
    if (m_queue)
        m_queue->disconnect(this);
    forgetProgress();
    m_queue = queue;
    if (m_queue)
        connectQueue();
    endResetModel();
}

void QueueTableModel::connectQueue()
{
    ConversionQueue *queue = m_queue;
    connect(queue, &ConversionQueue::filesChanged, this, [this](int first, int last) {
        emit dataChanged(index(first, StateColumn), index(last, ReasonColumn), {Qt::DisplayRole, Qt::ToolTipRole});
    });
    connect(queue, &ConversionQueue::fileProgressed, this, &QueueTableModel::onProgressed);
    connect(queue, &ConversionQueue::filesAboutToBeReplaced, this, [this] {
        beginResetModel();
        forgetProgress();
    });
    connect(queue, &ConversionQueue::filesReplaced, this, [this] { endResetModel(); });
    // The rows told as progressed are told before their places change under them.
    connect(queue, &ConversionQueue::filesAboutToBeRemoved, this, [this](int first, int last) {
        flushProgress();
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(queue, &ConversionQueue::filesRemoved, this, [this] { endRemoveRows(); });
    // Moving row 2 to 5 gives beginMoveRows() the destination 6; moving row 5 to 2 gives it 2.
    connect(queue, &ConversionQueue::fileAboutToBeMoved, this, [this](int from, int to) {
        flushProgress();
        // QList::move() puts the file at `to`; a model names the row it goes before.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    });
    connect(queue, &ConversionQueue::fileMoved, this, [this] { endMoveRows(); });
    // By the time destroyed() comes the files are gone, and m_queue already null.
    connect(queue, &QObject::destroyed, this, [this] {
        beginResetModel();
        forgetProgress();
        endResetModel();
    });
}

// Notes a row once, however many reports come for it. A running timer is left alone: starting it
// anew at each report would put the flush off for as long as reports came faster than the
// interval.
void QueueTableModel::onProgressed(int index)
{
    if (!m_progressed.contains(index))
        m_progressed.append(index);
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void QueueTableModel::flushProgress()
{
    // Removals and moves call this ahead of the timer, which then has nothing left to fire for.
    m_progressTimer.stop();
    const int rows = rowCount();
    for (const int row : std::as_const(m_progressed)) {
        if (row < rows)
            emit dataChanged(index(row, StateColumn), index(row, StateColumn), {Qt::DisplayRole, Qt::ToolTipRole});
    }
    m_progressed.clear();
}

void QueueTableModel::forgetProgress()
{
    m_progressTimer.stop();
    m_progressed.clear();
}

QString QueueTableModel::stateText(const QueueFile &file)
{
    switch (file.state) {
    case FileState::Waiting:
        return tr("En espera");
    case FileState::Running:
        if (file.durationUs > 0) {
            // Divided as double, since whole-number division would give 0 until the end.
            // 85,900,000 of 200,000,000 µs make 0.4295, shown as 42; a count beyond the duration
            // is held at 100.
            const double fraction = std::clamp(double(file.convertedUs) / double(file.durationUs), 0.0, 1.0);
            return tr("Convirtiendo %1 %").arg(int(std::floor(fraction * 100.0)));
        }
        return tr("Convirtiendo");
    case FileState::Converted:
        return tr("Convertido");
    case FileState::Skipped:
        return tr("Omitido");
    case FileState::Cancelled:
        return tr("Cancelado");
    case FileState::Failed:
        return tr("Con error");
    }
    return QString();
}

// The table is flat: a valid parent is a cell, and cells have no rows or columns beneath them.
int QueueTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_queue ? 0 : int(m_queue->files().size());
}

int QueueTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueTableModel::data(const QModelIndex &index, int role) const
{
    // Without a queue rowCount() is 0, so checkIndex() refuses any index and m_queue is not null
    // below this test.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const QueueFile &file = m_queue->files().at(index.row());
    const bool tip = role == Qt::ToolTipRole;
    switch (index.column()) {
    case FileColumn:
        return tip ? QDir::toNativeSeparators(file.source.path) : QFileInfo(file.source.path).fileName();
    case FolderColumn:
        return QDir::toNativeSeparators(QFileInfo(file.source.path).path());
    case StateColumn:
        return stateText(file);
    case ReasonColumn: {
        QString reason = QueueReasonText(file, m_queue->format());
        // The converter's own words, for whoever needs them, where the pointer rests.
        if (tip && file.reasonKind == velmora::QueueReason::ConverterFailed && !reason.isEmpty())
            reason += QStringLiteral(" (") + file.reasonSubject + QLatin1Char(')');
        return reason.isEmpty() ? QVariant() : QVariant(reason);
    }
    case OutputColumn:
        if (file.destination.isEmpty())
            return QVariant();
        return tip ? QDir::toNativeSeparators(file.destination) : QFileInfo(file.destination).fileName();
    }
    return QVariant();
}

QVariant QueueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and the other roles, such as font and alignment, are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case FileColumn:
        return tr("Archivo");
    case FolderColumn:
        return tr("Carpeta");
    case StateColumn:
        return tr("Estado");
    case ReasonColumn:
        return tr("Motivo");
    case OutputColumn:
        return tr("Salida");
    }
    return QVariant();
}

} // namespace velmora
