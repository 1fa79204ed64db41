#pragma once

#include "queue/conversionqueue.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace velmora {

/// A queue's files as a table, one row per file in the queue's order: the source's name
/// and folder, where the file stands ("En espera", "Convirtiendo 42 %", ...), why it ended
/// so, in the words of QueueReasonText(), and the output's name. It follows the queue's signals, telling views of
/// just the cells that changed; a running file's percentage is told at most every
/// ProgressIntervalMs, however often its converter reports. Nothing is kept per row, so a
/// queue of ten thousand files costs the model nothing more than one of ten.
class QueueTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { FileColumn, FolderColumn, StateColumn, ReasonColumn, OutputColumn, ColumnCount };

    static constexpr int ProgressIntervalMs = 250;

    explicit QueueTableModel(QObject *parent = nullptr);

    /// The queue shown; null, or a queue deleted meanwhile, shows no rows. Not owned.
    void setQueue(ConversionQueue *queue);
    ConversionQueue *queue() const { return m_queue; }

    /// Where the file stands, as its row says: "En espera", "Convirtiendo 42 %" (the
    /// percentage rounded down, left out while the duration is unknown), "Convertido",
    /// "Omitido", "Cancelado" or "Con error".
    static QString stateText(const QueueFile &file);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    /// DisplayRole, and ToolTipRole with the whole of what a cell may show cut short: the
    /// source's and the output's full paths, the whole reason.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void connectQueue();
    void onProgressed(int index);
    void flushProgress();
    void forgetProgress();

    QPointer<ConversionQueue> m_queue;
    // Running files whose percentage changed since it was last told; a handful at most.
    QList<int> m_progressed;
    QTimer m_progressTimer;
};

} // namespace velmora
