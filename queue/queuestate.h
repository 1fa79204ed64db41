#pragma once

#include "conversionqueue.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <optional>

namespace velmora {

/// Where the window's queue keeps its state while it runs, so that a run cut short by
/// a crash or a power cut can be taken up again: $XDG_STATE_HOME/Velmora/queue.json,
/// ~/.local/state/Velmora/queue.json when the variable is unset or not absolute.
QString QueueStatePath();

/// A queue as its state file keeps it: what was asked, and how far each file came.
struct SavedQueue
{
    /// The format and custom choices, destination, overwrite flag and jobs of the run,
    /// with every one of its files.
    QueueRequest request;
    /// Beside request.sources. A file that was running when the state was written
    /// reads as Running.
    QList<FileState> states;

    /// The same request for the files still to convert: those neither converted nor
    /// kept because their destination existed. A failed file is offered again, since
    /// whoever ran the queue never saw why it failed.
    QueueRequest unfinished() const;
};

/// The state file's text: the request's choices (format name and the custom choices
/// as the request holds them), destination, overwrite flag and jobs, and each file's
/// path, title, folder under the destination and state.
QByteArray QueueStateJson(const QueueRequest &request, const QList<QueueFile> &files);

/// The queue a state file's text describes; nothing when the text is not one
/// (damaged, cut short, of another version, or naming a folder outside the
/// destination).
std::optional<SavedQueue> ParseQueueState(const QByteArray &json);

/// The queue the state file at path describes; nothing when there is none or it
/// cannot be read as one.
std::optional<SavedQueue> ReadQueueState(const QString &path = QueueStatePath());

/// Replaces the state file at path with json, whole or not at all (QSaveFile), making
/// its folder when missing. False when it could not be written.
bool WriteQueueState(const QString &path, const QByteArray &json);

/// Keeps a running queue's state file: written as soon as it is made, again at most
/// every StateWriteIntervalMs while files finish, and removed when the queue ends
/// (every file done, or cancelled). When the recorder goes while the queue still
/// runs (the window closed under it), what it holds is written at once and the file
/// stays for the next start to offer. Make it right after the queue started.
/// The writes while the queue runs are made on a thread of their own: with thousands
/// of files, building the text and waiting for the disk (the file is synced) would
/// stall the window every time.
class QueueStateRecorder : public QObject
{
    Q_OBJECT

public:
    /// Coalesces the writes of a queue of many short files.
    static constexpr int StateWriteIntervalMs = 500;

    QueueStateRecorder(ConversionQueue *queue, const QueueRequest &request, const QString &path = QueueStatePath(),
                       QObject *parent = nullptr);
    ~QueueStateRecorder() override;

    QString path() const { return m_path; }

private:
    void changed(int index);
    void write();
    void ended();

    QueueRequest m_request;
    // The files as the queue last reported them; kept here so that the state can still
    // be written while the queue is being destroyed.
    QList<QueueFile> m_files;
    QString m_path;
    QTimer m_delay;
    bool m_pending = false;
    bool m_ended = false;
    // One thread, so that writes and the final removal happen in the order asked.
    QThreadPool m_writer;
    // A write is under way on m_writer; the next waits for it rather than queueing up.
    std::atomic<bool> m_writing = false;
};

} // namespace velmora
