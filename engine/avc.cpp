#include "avc.h"

#include "commandline.h"
#include "posixprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/stat.h>

namespace {

const QLatin1String ConverterName("avformat.dll");
constexpr int PollInterval = 300;
constexpr qsizetype MaxReadPerWake = 1024 * 1024;

// What a file name finally designates: the canonical path when the file exists, else the
// canonical folder with the name, else the plain absolute path.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// The converter would overwrite its own input: same path after symbolic links are resolved,
// or the same file under two hard links.
bool sameFile(const QString &source, const QString &destination)
{
    struct stat a;
    struct stat b;
    if (::stat(QFile::encodeName(source).constData(), &a) == 0
        && ::stat(QFile::encodeName(destination).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return resolvedPath(source) == resolvedPath(destination);
}

} // namespace

AVC::AVC(QTimer *pollTimer, QObject *parent)
    : AVC(pollTimer, QCoreApplication::applicationDirPath(), parent)
{
}

AVC::AVC(QTimer *pollTimer, const QString &applicationFolder, QObject *parent)
    : QObject(parent)
    , m_pollTimer(pollTimer ? pollTimer : new QTimer(this))
    , m_applicationFolder(applicationFolder)
{
    connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
    m_cancelGrace.setSingleShot(true);
    m_cancelGrace.setInterval(CancelGraceMs);
    connect(&m_cancelGrace, &QTimer::timeout, this, &AVC::onCancelGraceOver);
}

AVC::~AVC()
{
    if (m_pollTimer)
        disconnect(m_pollTimer, nullptr, this, nullptr);
    if (!isRunning())
        return;
    if (m_pollTimer)
        m_pollTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
    m_child.release(m_cancelGrace.isActive() ? m_cancelGrace.remainingTime() : -1);
}

void AVC::setRateControlBuffer(const QString &StrValue) { setText(JobField::RateControlBuffer, StrValue); }
void AVC::setVideoBitrateTolerance(const QString &StrValue) { setText(JobField::VideoBitrateTolerance, StrValue); }
void AVC::setTargetFormat(const QString &StrValue) { setText(JobField::TargetFormat, StrValue); }
void AVC::setGroupOfPictureSize(const QString &StrValue) { setText(JobField::GroupOfPictureSize, StrValue); }
void AVC::setVideoQuantiserScale(const QString &StrValue) { setText(JobField::VideoQuantiserScale, StrValue); }
void AVC::setMaxVideoBitrate(const QString &StrValue) { setText(JobField::MaxVideoBitrate, StrValue); }
void AVC::setSourceFile(const QString &StrValue) { setText(JobField::SourceFile, StrValue); }
void AVC::setDestFile(const QString &StrValue) { setText(JobField::DestFile, StrValue); }
void AVC::setDeInterlace(bool StrValue) { setSwitch(JobSwitch::DeInterlace, StrValue); }
void AVC::setSameQuality(bool StrValue) { setSwitch(JobSwitch::SameQuality, StrValue); }
void AVC::setVideoSize(const QString &StrValue) { setText(JobField::VideoSize, StrValue); }
void AVC::setVideoBitrate(const QString &StrValue) { setText(JobField::VideoBitrate, StrValue); }
void AVC::setVideoFrameRate(const QString &StrValue) { setText(JobField::VideoFrameRate, StrValue); }
void AVC::setVideoCodec(const QString &StrValue) { setText(JobField::VideoCodec, StrValue); }
void AVC::setVideoFourCCTag(const QString &StrValue) { setText(JobField::VideoFourCCTag, StrValue); }
void AVC::setVideoAspectRatio(const QString &StrValue) { setText(JobField::VideoAspectRatio, StrValue); }
void AVC::setForceFormat(const QString &StrValue) { setText(JobField::ForceFormat, StrValue); }
void AVC::setAudioBitrate(const QString &StrValue) { setText(JobField::AudioBitrate, StrValue); }
void AVC::setAudioCodec(const QString &StrValue) { setText(JobField::AudioCodec, StrValue); }
void AVC::setAudioFourCCTag(const QString &StrValue) { setText(JobField::AudioFourCCTag, StrValue); }
void AVC::setAudioSamples(const QString &StrValue) { setText(JobField::AudioSamples, StrValue); }
void AVC::setAudioChannels(const QString &StrValue) { setText(JobField::AudioChannels, StrValue); }

void AVC::setText(JobField field, const QString &value)
{
    m_options.setText(field, value);
}

void AVC::setSwitch(JobSwitch which, bool on)
{
    m_options.setSwitch(which, on);
}

void AVC::raiseError(const QString &message)
{
    QString text = message;
    emit ErrorEvent(text);
}

void AVC::ConvertMedia(bool OverWrite)
{
    // A second converter would take over the pipe and the poll of the first, which would
    // then never be reaped.
    if (isRunning()) {
        raiseError(QStringLiteral("A conversion is already running"));
        return;
    }
    const QString &source = m_options.text(JobField::SourceFile);
    const QString &destination = m_options.text(JobField::DestFile);
    if (source.isEmpty()) {
        raiseError(QStringLiteral("No source filename defined"));
        return;
    }
    if (destination.isEmpty()) {
        raiseError(QStringLiteral("No destination filename defined"));
        return;
    }
    if (sameFile(source, destination)) {
        raiseError(QStringLiteral("Source and destination are the same file"));
        return;
    }

    const QString converterFile = QDir(m_applicationFolder).absoluteFilePath(ConverterName);
    const QString commandLine = ComposeCommandLine(ShortPath(converterFile), m_options, OverWrite);

    if (!QFileInfo(converterFile).isFile()) {
        raiseError(QLatin1String("Unable to locate ") + ConverterName);
        return;
    }
    startConverter(commandLine);
}

void AVC::startConverter(const QString &commandLine)
{
    // The command line is what runs: its first argument is the program, so that the path
    // ShortPath gave is the one that reaches the system.
    const QStringList arguments = SplitCommandLine(commandLine);
    QList<QByteArray> argv;
    for (const QString &argument : arguments)
        argv << QFile::encodeName(argument);

    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
    }

    if (argv.isEmpty() || argv.first().isEmpty() || !m_child.start(argv.first(), argv)) {
        raiseError(QLatin1String("Unable to start ") + ConverterName);
        return;
    }

    m_cancelRequested = false;
    m_cancelled = false;
    m_output.clear();
    m_estimator.clear();
    m_clock.start();

    // Reading whenever output arrives, not only on the tick, keeps the pipe from filling up,
    // so the converter never waits on its own writes, and brings progress as it comes.
    m_notifier = new QSocketNotifier(m_child.outputFd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AVC::drainOutput);

    m_pollTimer->setInterval(PollInterval);
    m_pollTimer->start();
}

void AVC::drainOutput()
{
    if (!isRunning() || m_child.outputEnded())
        return;
    // A converter that writes without pause would keep this loop busy for as long as it
    // runs; after a bounded amount the event loop gets its turn, and the notifier, still
    // seeing data, calls again.
    char buffer[65536];
    for (qsizetype taken = 0; taken < MaxReadPerWake;) {
        const qsizetype n = m_child.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_output.feed(buffer, n);
        taken += n;
    }
    if (m_child.outputEnded()) {
        m_output.finish();
        if (m_notifier)
            m_notifier->setEnabled(false);
    }
    reportProgress();
}

void AVC::reportProgress()
{
    if (!m_output.takeProgressChange())
        return;
    ConversionProgress progress;
    progress.convertedUs = m_output.convertedUs();
    progress.durationUs = m_output.durationKnown() ? m_output.durationUs() : -1;
    m_estimator.addSample(m_clock.elapsed(), progress.convertedUs);
    progress.remainingMs = m_estimator.remainingMs(progress.durationUs);
    emit Progress(progress);
}

void AVC::onTick()
{
    if (!isRunning())
        return;
    // A handler of Progress or Converting may release the job.
    const QPointer<AVC> alive(this);
    drainOutput();
    if (!alive || !isRunning())
        return;
    m_child.poll();
    emit Converting();
    if (alive && m_child.hasEnded())
        finishConversion();
}

void AVC::onCancelGraceOver()
{
    if (isRunning() && !m_child.hasEnded())
        m_child.killGroup();
}

void AVC::finishConversion()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_cancelGrace.stop();
    const PosixProcess::Ending ending = m_child.ending();
    m_child.close();
    if (m_pollTimer)
        m_pollTimer->stop();
    m_options = JobOptions();

    const bool succeeded = ending.exited && ending.code == 0;
    if (succeeded || m_cancelRequested) {
        m_cancelled = !succeeded;
        emit Complete();
        return;
    }
    if (!ending.exited) {
        raiseError(QStringLiteral("Conversion failed (signal %1)").arg(ending.code));
        return;
    }
    QString message = QStringLiteral("Conversion failed (exit code %1)").arg(ending.code);
    const QString reason = m_output.failureReason();
    if (!reason.isEmpty())
        message += QLatin1String(": ") + reason;
    raiseError(message);
}

void AVC::CancelConvert()
{
    if (!isRunning() || m_child.hasEnded())
        return;
    m_cancelRequested = true;
    m_child.terminate();
    // A repeated cancel must not put the kill off.
    if (!m_cancelGrace.isActive())
        m_cancelGrace.start();
}

QStringList AVC::OutputTail() const
{
    return m_output.tail();
}
