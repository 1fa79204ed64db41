#pragma once

#include "conversionprogress.h"
#include "converterrun.h"
#include "joboptions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

/// The conversion job: the options of one conversion, its checks, and the converter process
/// it starts and cancels, over a ConverterRun; the poll timer only raises Converting, the
/// end of the conversion is the run's event. Options are write-only; a finished conversion clears them,
/// a rejected one keeps them. Every signal is emitted on the thread that owns the job.
class AVC : public QObject, public JobTarget
{
    Q_OBJECT

public:
    /// The converter is looked for beside the running executable, then where an installation
    /// puts it (ConverterFolder).
    explicit AVC(QTimer *pollTimer, QObject *parent = nullptr);
    /// The converter is looked for in applicationFolder.
    AVC(QTimer *pollTimer, const QString &applicationFolder, QObject *parent = nullptr);
    /// A converter that still runs is left running; it is drained and reaped in the
    /// background so that it neither blocks on a full pipe nor stays a zombie. One that was
    /// being cancelled is still killed when its grace runs out.
    ~AVC() override;

    void setRateControlBuffer(const QString &StrValue);
    void setVideoBitrateTolerance(const QString &StrValue);
    void setTargetFormat(const QString &StrValue);
    void setGroupOfPictureSize(const QString &StrValue);
    void setVideoQuantiserScale(const QString &StrValue);
    void setMaxVideoBitrate(const QString &StrValue);
    void setSourceFile(const QString &StrValue);
    void setDestFile(const QString &StrValue);
    void setDeInterlace(bool StrValue);
    void setSameQuality(bool StrValue);
    void setVideoSize(const QString &StrValue);
    void setVideoBitrate(const QString &StrValue);
    void setVideoFrameRate(const QString &StrValue);
    void setVideoCodec(const QString &StrValue);
    void setVideoFourCCTag(const QString &StrValue);
    void setVideoAspectRatio(const QString &StrValue);
    void setForceFormat(const QString &StrValue);
    void setAudioBitrate(const QString &StrValue);
    void setAudioCodec(const QString &StrValue);
    void setAudioFourCCTag(const QString &StrValue);
    void setAudioSamples(const QString &StrValue);
    void setAudioChannels(const QString &StrValue);

    void setText(JobField field, const QString &value) override;
    void setSwitch(JobSwitch which, bool on) override;

    /// Checks the job and starts the converter, or raises ErrorEvent before returning.
    /// Once started, the outcome arrives as Converting ticks and then Complete (or ErrorEvent
    /// when the converter failed on its own).
    void ConvertMedia(bool OverWrite);
    /// Stops the converter this job started, and only it: the converter is asked to stop
    /// (SIGTERM) so that it can stop its own children and remove what it had begun to
    /// write; if it is still there after CancelGraceMs, its whole process group is killed.
    /// The conversion then ends through the poll, with Complete. Nothing without a
    /// conversion running.
    void CancelConvert();

    /// How long a cancelled converter has to stop by itself.
    static constexpr int CancelGraceMs = velmora::ConverterRun::CancelGraceMs;

    /// True from a successful start until the conversion ends.
    bool isRunning() const { return m_active; }

    /// Whether the last conversion that ended with Complete ended because of CancelConvert,
    /// rather than by converting everything; false while one runs. A converter that had
    /// already finished its work when the cancel came counts as finished.
    bool wasCancelled() const { return m_cancelled; }

    /// The converter's last lines of output (at most 30, oldest first, without the
    /// machine-readable progress lines), from the conversion running now or the last one
    /// that ended; emptied when a new conversion starts.
    QStringList OutputTail() const;
    /// The kinds of stream ("video", "audio") that the running or last conversion copied
    /// into its output as they were, without re-encoding; emptied when a new one starts.
    QStringList CopiedStreams() const { return m_run->output().copied(); }

signals:
    /// On every 300 ms tick while a converter runs, and once more when it ends, just
    /// before Complete or the ErrorEvent that ends it.
    void Converting();
    /// Whenever the converter reports how far it has come; never after Complete or the
    /// ErrorEvent that ends the conversion.
    void Progress(const ConversionProgress &progress);
    /// The converter's output has ended and the converter succeeded or was cancelled
    /// (wasCancelled() tells which); the options are cleared before.
    void Complete();
    /// A rejected job ("No source filename defined", "No destination filename defined",
    /// "Source and destination are the same file", "Unable to locate avformat.dll"), a
    /// converter that could not be started ("Unable to start avformat.dll"; options kept),
    /// or one that failed on its own ("Conversion failed (exit code N): <reason>", the
    /// reason being the line the converter named as the cause, else its last line;
    /// "Conversion failed (signal N)"; options cleared before).
    void ErrorEvent(QString &ErrorMessage);

private:
    void raiseError(const QString &message);
    void startConverter(const QStringList &arguments);
    void onTick();
    void finishConversion();

    JobOptions m_options;
    // The timer belongs to the window, which may destroy it before the job.
    QPointer<QTimer> m_pollTimer;
    QString m_applicationFolder;
    velmora::ConverterRun *m_run;
    bool m_active = false;
    bool m_cancelled = false;
};
