/*
 * Holds the options of one conversion job and runs the converter for it, one run at a time. The
 * setters fill m_options; ConvertMedia() checks them, turns them into arguments and starts m_run,
 * whose signals come back as Progress and finishConversion(). Meanwhile the poll timer drives
 * Converting. A finished run clears the options, so the job must be filled again before the next
 * ConvertMedia().
 */
#include "avc.h"

#include "converterlocation.h"
#include "jobcheck.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// In milliseconds, so listeners get about three Converting signals a second.
constexpr int PollInterval = 300;

} // namespace

AVC::AVC(QTimer *pollTimer, QObject *parent)
    : AVC(pollTimer, ConverterFolder(QCoreApplication::applicationDirPath()), parent)
{
}

// A timer passed in keeps its owner, though startConverter() sets its interval; without one the
// job creates its own as a child.
AVC::AVC(QTimer *pollTimer, const QString &applicationFolder, QObject *parent)
    : QObject(parent)
    , m_pollTimer(pollTimer ? pollTimer : new QTimer(this))
    , m_applicationFolder(applicationFolder)
    , m_run(new velmora::ConverterRun(this))
{
    connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
    connect(m_run, &velmora::ConverterRun::progressed, this, &AVC::Progress);
    connect(m_run, &velmora::ConverterRun::finished, this, &AVC::finishConversion);
}

AVC::~AVC()
{
    if (m_pollTimer) {
        // The timer may outlive the job. Only its connections to this object are cut, and it is
        // stopped only if a conversion is running.
        disconnect(m_pollTimer, nullptr, this, nullptr);
        if (isRunning())
            m_pollTimer->stop();
    }
    // The run, a child of the job, hands a converter that still runs to the reaper.
}

// The setters only store; values are checked when ConvertMedia() runs. A value set during a
// conversion does not reach the running converter and is lost when finishConversion() resets the
// options.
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
    // A second converter would take over the run of the first.
    if (isRunning()) {
        raiseError(QStringLiteral("A conversion is already running"));
        return;
    }
    const QString converterFile = velmora::converterFile(m_applicationFolder);
    // An empty refusal means the job can run. After a refusal the options stay as they were, so
    // the caller can correct one and try again.
    const QString refusal = velmora::refusalOf(m_options, converterFile);
    if (!refusal.isEmpty()) {
        raiseError(refusal);
        return;
    }
    startConverter(velmora::converterArguments(converterFile, m_options, OverWrite));
}

void AVC::startConverter(const QStringList &arguments)
{
    // A timer owned by someone else can be gone by now, so a replacement is made and connected
    // like the first.
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &AVC::onTick);
    }
    // The flags and the timer are touched only after a successful start; a failed one leaves them
    // and the options unchanged.
    if (!m_run->start(arguments)) {
        raiseError(QLatin1String("Unable to start ") + QLatin1String(velmora::ConverterName));
        return;
    }
    m_active = true;
    m_cancelled = false;
    m_pollTimer->setInterval(PollInterval);
    m_pollTimer->start();
}

void AVC::onTick()
{
    if (isRunning())
        emit Converting();
}

void AVC::finishConversion()
{
    // The end is the last tick: one more Converting, then the job is cleared and ends.
    const QPointer<AVC> alive(this);
    // A handler of Converting may delete this job, so `alive` is checked before any member is used
    // again.
    emit Converting();
    if (!alive)
        return;
    // The state is reset before Complete or ErrorEvent goes out, so options that a handler sets
    // for a next conversion are not wiped afterwards.
    m_active = false;
    if (m_pollTimer)
        m_pollTimer->stop();
    m_options = JobOptions();

    const bool succeeded = m_run->succeeded();
    // Success outweighs a cancel request: a converter that still finished its work leaves
    // m_cancelled false. Both outcomes emit Complete, and m_cancelled tells them apart; any other
    // failure goes to ErrorEvent.
    if (succeeded || m_run->cancelRequested()) {
        m_cancelled = !succeeded;
        // Nothing touches a member after this signal, since its handler may delete the job too.
        emit Complete();
        return;
    }
    raiseError(m_run->failureMessage());
}

void AVC::CancelConvert()
{
    // Only passes the request on; whether the job counts as cancelled is settled in
    // finishConversion().
    if (isRunning())
        m_run->cancel();
}

QStringList AVC::OutputTail() const
{
    // The run lives as long as the job, so this can also be called once a conversion has ended.
    return m_run->output().tail();
}
