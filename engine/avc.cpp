#include "avc.h"

#include "commandline.h"
#include "converterlocation.h"
#include "posixprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// A job destroyed while its converter runs lets the converter run on. Someone must still
// read the pipe, or a chatty converter blocks on its writes, and reap the converter, or it
// stays a zombie as long as the program lives. The converter is reaped as soon as it ends,
// even when a child of its own keeps the pipe open.
void drainAndReapInBackground(pid_t pid, int fd)
{
    std::thread([pid, fd] {
        bool outputEnded = false;
        bool reaped = false;
        char buffer[65536];
        while (!outputEnded || !reaped) {
            if (!outputEnded) {
                pollfd watched{fd, POLLIN, 0};
                ::poll(&watched, 1, reaped ? -1 : 500);
                for (;;) {
                    const ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n > 0 || (n < 0 && errno == EINTR))
                        continue;
                    outputEnded = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
                    break;
                }
            }
            if (!reaped) {
                int status = 0;
                const pid_t result = ::waitpid(pid, &status, outputEnded ? 0 : WNOHANG);
                reaped = result == pid || (result < 0 && errno != EINTR);
            }
        }
        ::close(fd);
    }).detach();
}

} // namespace

AVC::AVC(QTimer *pollTimer, QObject *parent)
    : AVC(pollTimer, ConverterFolder(QCoreApplication::applicationDirPath()), parent)
{
}

AVC::AVC(QTimer *pollTimer, const QString &applicationFolder, QObject *parent)
    : QObject(parent)
    , m_pollTimer(pollTimer ? pollTimer : new QTimer(this))
    , m_applicationFolder(applicationFolder)
{
    connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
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
    if (m_reaped) {
        ::close(m_readFd);
        return;
    }
    drainAndReapInBackground(m_pid, m_readFd);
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
    startConverter(converterFile, commandLine);
}

void AVC::startConverter(const QString &converterFile, const QString &commandLine)
{
    // The file that was found is what runs, and its path is the program name: the program
    // name of a command line has no way to carry a double quote of a folder name.
    const QByteArray program = QFile::encodeName(converterFile);
    const QStringList arguments = SplitCommandLine(commandLine);
    QList<QByteArray> argv{program};
    for (qsizetype i = 1; i < arguments.size(); ++i)
        argv << QFile::encodeName(arguments.at(i));

    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
    }

    const auto started = PosixProcess::Start(program, argv);
    if (!started) {
        raiseError(QLatin1String("Unable to start ") + ConverterName);
        return;
    }

    m_pid = started->pid;
    m_readFd = started->outputFd;
    m_outputEnded = false;
    m_reaped = false;
    m_waitStatus = 0;
    m_cancelRequested = false;
    m_lastLine.clear();

    // Reading whenever output arrives, not only on the tick, keeps the pipe from filling up,
    // so the converter never waits on its own writes.
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AVC::drainOutput);

    m_pollTimer->setInterval(PollInterval);
    m_pollTimer->start();
}

void AVC::drainOutput()
{
    if (m_readFd < 0 || m_outputEnded)
        return;
    // A converter that writes without pause would keep this loop busy for as long as it
    // runs; after a bounded amount the event loop gets its turn, and the notifier, still
    // seeing data, calls again.
    char buffer[65536];
    for (qsizetype taken = 0; taken < MaxReadPerWake;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            m_lastLine.feed(buffer, n);
            taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file: every write end is closed. Any other failure ends the reading too.
        m_outputEnded = true;
        m_lastLine.finish();
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
}

void AVC::onTick()
{
    if (!isRunning())
        return;
    drainOutput();
    if (!m_reaped) {
        int status = 0;
        const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid) {
            m_reaped = true;
            m_waitStatus = status;
        } else if (result < 0 && errno == ECHILD) {
            // With SIGCHLD ignored (a disposition a parent may hand down) the system reaps
            // children itself and their status is lost; the end of the output then says
            // all there is.
            m_reaped = true;
            m_waitStatus = 0;
        }
    }
    // A handler of Converting may release the job.
    const QPointer<AVC> alive(this);
    emit Converting();
    if (alive && m_outputEnded && m_reaped)
        finishConversion();
}

void AVC::finishConversion()
{
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_readFd);
    m_readFd = -1;
    m_pid = -1;
    if (m_pollTimer)
        m_pollTimer->stop();
    m_options = JobOptions();

    const PosixProcess::Ending ending = PosixProcess::EndingFromStatus(m_waitStatus);
    const bool failed = !m_cancelRequested && (!ending.exited || ending.code != 0);
    if (!failed) {
        emit Complete();
        return;
    }
    if (!ending.exited) {
        raiseError(QStringLiteral("Conversion failed (signal %1)").arg(ending.code));
        return;
    }
    QString message = QStringLiteral("Conversion failed (exit code %1)").arg(ending.code);
    const QString lastLine = m_lastLine.text();
    if (!lastLine.isEmpty())
        message += QLatin1String(": ") + lastLine;
    raiseError(message);
}

void AVC::CancelConvert()
{
    PosixProcess::KillProcessesByName(ConverterName);
    if (!isRunning())
        return;
    m_cancelRequested = true;
    // The leader's pid, and so the group id, stays reserved until it is reaped or while its
    // group still holds the pipe open, so this cannot hit a stranger's group.
    if (!m_reaped || !m_outputEnded)
        ::kill(-m_pid, SIGKILL);
}

QStringList AVC::OutputTail() const
{
    return {};
}
