#pragma once

#include "conversionprogress.h"
#include "converteroutput.h"
#include "posixprocess.h"
#include "timeleftestimator.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

namespace velmora {

/// One run of the converter: starts it with an argument list, reads its output as it
/// comes, and reports progress and its end as events. The end is heard, not polled for:
/// the end of the output pipe and the child's exit (a pidfd) each wake the event loop, so
/// finished() follows the converter's exit at once. Every signal is emitted on the thread
/// that owns the run.
class ConverterRun : public QObject
{
    Q_OBJECT

public:
    /// How long a cancelled converter has to stop by itself before its group is killed.
    static constexpr int CancelGraceMs = 200;

    explicit ConverterRun(QObject *parent = nullptr);
    /// A converter that still runs is handed to the reaper: it runs on, drained and reaped,
    /// and one that was being cancelled is still killed when its grace runs out.
    ~ConverterRun() override;

    /// Starts arguments[0] with arguments (never through a shell). False, with errno
    /// telling why, when it could not start or a run is already going on.
    bool start(const QStringList &arguments);
    /// Asks the converter to stop (SIGTERM to it alone, so that it can stop its children
    /// and remove its partial output), and kills its whole group if it is still there after
    /// CancelGraceMs. The run then ends with finished() as always. Nothing when idle.
    void cancel();

    /// From a successful start() until finished() is emitted.
    bool isRunning() const { return m_child.isStarted(); }
    /// cancel() was called during the run running now or the last one.
    bool cancelRequested() const { return m_cancelRequested; }
    /// How the last run ended; meaningful from finished().
    PosixProcess::Ending ending() const { return m_ending; }
    /// The last run ended by exit code 0.
    bool succeeded() const { return m_ending.exited && m_ending.code == 0; }
    /// Why the last run failed, in the words callers and logs rely on: "Conversion failed
    /// (exit code N): <reason>", the reason being the line the converter named as the cause,
    /// else its last line, or "Conversion failed (signal N)".
    QString failureMessage() const;
    /// What the converter wrote, read so far; emptied when a run starts.
    const ConverterOutput &output() const { return m_output; }
    /// The last progress reported.
    ConversionProgress progress() const { return m_progress; }

signals:
    /// The converter told how far it has come; never after finished().
    void progressed(const ConversionProgress &progress);
    /// The converter has exited and its output has ended; ending(), output() and
    /// cancelRequested() tell how. The run is idle again when this is emitted.
    void finished();

private:
    void readOutput();
    void checkEnd();
    void onCancelGraceOver();

    PosixProcess::Child m_child;
    QSocketNotifier *m_outputNotifier = nullptr;
    QSocketNotifier *m_exitNotifier = nullptr;
    // Where the system has no pidfd: looks for the exit now and then, only once the
    // output has ended without it.
    QTimer m_exitPoll;
    QTimer m_cancelGrace;
    bool m_cancelRequested = false;
    PosixProcess::Ending m_ending;
    ConverterOutput m_output;
    ConversionProgress m_progress;
    TimeLeftEstimator m_estimator;
    QElapsedTimer m_clock;
};

} // namespace velmora
