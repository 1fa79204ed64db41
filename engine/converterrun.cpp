#include "converterrun.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>

namespace velmora {

namespace {

constexpr qsizetype MaxReadPerWake = 1024 * 1024;
constexpr int ExitPollMs = 10;

} // namespace

ConverterRun::ConverterRun(QObject *parent)
    : QObject(parent)
{
    m_cancelGrace.setSingleShot(true);
    m_cancelGrace.setInterval(CancelGraceMs);
    connect(&m_cancelGrace, &QTimer::timeout, this, &ConverterRun::onCancelGraceOver);
    m_exitPoll.setInterval(ExitPollMs);
    connect(&m_exitPoll, &QTimer::timeout, this, &ConverterRun::checkEnd);
}

ConverterRun::~ConverterRun()
{
    delete m_outputNotifier;
    delete m_exitNotifier;
    if (isRunning())
        m_child.release(m_cancelGrace.isActive() ? m_cancelGrace.remainingTime() : -1);
}

bool ConverterRun::start(const QStringList &arguments)
{
    if (isRunning()) {
        errno = EBUSY;
        return false;
    }
    QList<QByteArray> argv;
    argv.reserve(arguments.size());
    for (const QString &argument : arguments)
        argv << QFile::encodeName(argument);
    if (argv.isEmpty() || argv.first().isEmpty()) {
        errno = ENOENT;
        return false;
    }
    if (!m_child.start(argv.first(), argv))
        return false;

    m_cancelRequested = false;
    m_ending = {};
    m_output.clear();
    m_progress = {};
    m_estimator.clear();
    m_clock.start();

    // Reading whenever output arrives keeps the pipe from filling up, so the converter
    // never waits on its own writes, and brings progress as it comes.
    m_outputNotifier = new QSocketNotifier(m_child.outputFd(), QSocketNotifier::Read, this);
    connect(m_outputNotifier, &QSocketNotifier::activated, this, &ConverterRun::readOutput);
    if (m_child.exitFd() >= 0) {
        m_exitNotifier = new QSocketNotifier(m_child.exitFd(), QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &ConverterRun::checkEnd);
    }
    return true;
}

void ConverterRun::readOutput()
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
    const bool ended = m_child.outputEnded();
    if (ended) {
        m_output.finish();
        m_outputNotifier->setEnabled(false);
    }
    if (m_output.takeProgressChange()) {
        m_progress.convertedUs = m_output.convertedUs();
        m_progress.writtenBytes = m_output.writtenBytes();
        m_progress.durationUs = m_output.durationKnown() ? m_output.durationUs() : -1;
        m_estimator.addSample(m_clock.elapsed(), m_progress.convertedUs);
        m_progress.remainingMs = m_estimator.remainingMs(m_progress.durationUs);
        // A handler may cancel, or delete the run.
        const QPointer<ConverterRun> alive(this);
        emit progressed(m_progress);
        if (!alive)
            return;
    }
    if (ended)
        checkEnd();
}

void ConverterRun::checkEnd()
{
    if (!isRunning())
        return;
    m_child.poll();
    // A pidfd stays readable once the child has exited; the end now waits for the output.
    if (m_exitNotifier && m_child.hasExited())
        m_exitNotifier->setEnabled(false);
    if (!m_child.outputEnded()) {
        // The child may have exited while something it started still holds the pipe; the
        // output notifier brings the end. Whatever is waiting in the pipe is read first.
        if (m_child.hasExited())
            readOutput();
        return;
    }
    if (!m_child.hasEnded()) {
        if (!m_exitNotifier && !m_exitPoll.isActive())
            m_exitPoll.start();
        return;
    }

    m_exitPoll.stop();
    m_cancelGrace.stop();
    delete m_outputNotifier;
    m_outputNotifier = nullptr;
    delete m_exitNotifier;
    m_exitNotifier = nullptr;
    m_ending = m_child.ending();
    m_child.close();
    emit finished();
}

QString ConverterRun::failureMessage() const
{
    if (!m_ending.exited)
        return QStringLiteral("Conversion failed (signal %1)").arg(m_ending.code);
    QString message = QStringLiteral("Conversion failed (exit code %1)").arg(m_ending.code);
    const QString reason = m_output.failureReason();
    if (!reason.isEmpty())
        message += QLatin1String(": ") + reason;
    return message;
}

void ConverterRun::cancel()
{
    if (!isRunning() || m_child.hasEnded())
        return;
    m_cancelRequested = true;
    m_child.terminate();
    // A repeated cancel must not put the kill off.
    if (!m_cancelGrace.isActive())
        m_cancelGrace.start();
}

void ConverterRun::onCancelGraceOver()
{
    if (isRunning() && !m_child.hasEnded())
        m_child.killGroup();
}

} // namespace velmora
