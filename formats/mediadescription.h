#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace velmora {

/// One stream of a source, as FFmpeg's prober reads it. Every text is sanitised
/// (no control characters, valid Unicode, at most MediaDescription::MaxTextLength
/// characters), so it can be shown as it is.
struct StreamDescription
{
    enum class Kind { Video, Audio, Subtitle, Other };

    Kind kind = Kind::Other;
    int index = -1;
    /// FFmpeg's codec name ("h264", "aac", "subrip").
    QString codec;
    /// The codec's profile as FFmpeg names it ("High", "Main 10", "LC").
    QString profile;
    QString pixelFormat;
    int width = 0;
    int height = 0;
    /// Frames per second; 0 when unknown.
    double frameRate = 0;
    /// Bits per sample of a picture; 0 when unknown.
    int bitDepth = 0;
    /// Degrees the picture is turned when shown, -179 to 180 (a phone's portrait clip: 90 or -90).
    int rotation = 0;
    int sampleRate = 0;
    int channels = 0;
    /// FFmpeg's name of the channel layout ("stereo", "5.1(side)"); may be empty.
    QString channelLayout;
    /// Bits per second as the container tells it; 0 when unknown.
    qint64 bitRate = 0;
    /// A still picture stored with the sound (an album's cover), not a video.
    bool attachedPicture = false;
    /// The language tag ("spa"); empty when absent or "und".
    QString language;
    QString title;

    /// The codec as people call it: "H.264", "AAC", "SRT"; FFmpeg's name in capitals otherwise.
    QString codecDisplayName() const;
};

/// Why a source could not be described.
enum class DescriptionFailure {
    None,
    Missing,           ///< no file by that name
    NotAFile,          ///< a folder or a device
    Unreadable,        ///< FFmpeg read it and refused it; `error` holds FFmpeg's reason
    ProberUnavailable, ///< ffprobe could not be started
    ProberFailed,      ///< ffprobe ended without a description (crashed, or printed nothing usable)
    TimedOut,          ///< ffprobe did not finish in time and was stopped
};

/// What a source holds: its container, duration, size on disk and streams, or why
/// it could not be read. A plain value, made from ffprobe's JSON by FromProbeJson.
struct MediaDescription
{
    /// The longest text (tag, codec, reason) kept; the rest is cut and marked with "…".
    static constexpr int MaxTextLength = 200;

    /// The file as it was named.
    QString file;
    DescriptionFailure failure = DescriptionFailure::None;
    /// The reason in the words of FFmpeg or of the system ("Invalid data found when
    /// processing input"), sanitised; empty when described.
    QString error;

    /// FFmpeg's name of the container ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm").
    QString container;
    /// The ISO family's major brand ("isom", "qt  "), which tells MP4 from MOV; often empty.
    QString majorBrand;
    /// Seconds; negative when the source does not say (a live capture).
    double duration = -1;
    /// Bytes on disk; negative when unknown.
    qint64 size = -1;
    /// Bits per second of the whole file; 0 when unknown.
    qint64 bitRate = 0;
    QString title;
    QList<StreamDescription> streams;

    bool isDescribed() const { return failure == DescriptionFailure::None; }

    /// The first stream of `kind` that is a real one (not a cover picture), or null.
    const StreamDescription *first(StreamDescription::Kind kind) const;
    /// How many real streams of `kind` there are (covers are not video).
    int count(StreamDescription::Kind kind) const;

    /// The container as people call it: "MP4", "MOV", "MKV", "WebM", "AVI".
    QString containerDisplayName() const;

    /// Why it could not be read, in English for the command line; empty when described.
    QString failureTextEnglish() const;

    /// The description for scripts: numbers as numbers, unknown values as null, the
    /// lines and summary of SourceDescriptionLines and SourceDescriptionSummary included.
    QJsonObject toJson() const;

    /// Reads ffprobe's output of
    /// `ffprobe -v error -print_format json -show_error -show_format -show_streams FILE`.
    /// Invalid UTF-8 and control characters are replaced, long texts cut; output that
    /// is not such JSON gives failure ProberFailed. `sizeOnDisk` (when not negative)
    /// stands in for a size the prober leaves out.
    static MediaDescription FromProbeJson(const QByteArray &json, const QString &file, qint64 sizeOnDisk = -1);

    /// A description of a file that could not be read.
    static MediaDescription Failed(const QString &file, DescriptionFailure failure, const QString &error = QString());
};

/// `text` made safe to show: invalid UTF-8 already replaced by the decoder, control and
/// direction-changing characters replaced by U+FFFD (a tab or line break by a space), and
/// cut to `maxLength` characters with a final "…".
QString SanitisedText(const QString &text, int maxLength = MediaDescription::MaxTextLength);

/// A number the Spanish way, without grouping: "29,97", "23,976", "25"; at most
/// `decimals` decimals, the trailing zeros left out.
QString SpanishDecimal(double value, int decimals);

/// "1:02:03", "2:05", "0:07"; "?" for a negative duration.
QString SpanishDuration(double seconds);
/// Sizes in units of 1000, with a decimal comma: "950 bytes", "12 kB", "48,2 MB", "1,3 GB".
QString SpanishSize(qint64 bytes);

/// Reads a source's description with ffprobe in the background: the caller's thread
/// never waits. A prober that outlives the time limit is killed, and the description
/// says so. Reading again, or destroying the reader, abandons a read in progress
/// (its prober is killed; no signal comes for it).
class MediaReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeLimitMs = 15000;
    /// ffprobe's output beyond this is not read; the prober is stopped and the file refused.
    static constexpr qint64 MaxProbeOutput = 64 * 1024 * 1024;

    explicit MediaReader(QObject *parent = nullptr);
    ~MediaReader() override;

    /// The prober's program; "ffprobe" (found on the PATH) by default.
    void setProgram(const QString &program) { m_program = program; }
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    /// Starts describing `file`; finished() follows, also for a missing file.
    void read(const QString &file);
    /// Abandons the read in progress, if any; no finished() comes for it.
    void cancel();
    bool isReading() const { return m_process != nullptr; }

    /// The arguments given to the prober for `file`.
    static QStringList ProbeArguments(const QString &file);

    /// Describes `file` and waits for it, for the command line (never in a window).
    static MediaDescription ReadBlocking(const QString &file, const QString &program = QStringLiteral("ffprobe"),
                                         int timeLimitMs = DefaultTimeLimitMs);

signals:
    void finished(const velmora::MediaDescription &description);

private:
    void onFinished();
    void onError(QProcess::ProcessError error);
    void onOutput();
    void onTimeout();
    void finish(const MediaDescription &description);

    QString m_program = QStringLiteral("ffprobe");
    int m_timeLimitMs = DefaultTimeLimitMs;
    QString m_file;
    /// Counts reads and cancels, so that an answer queued for an abandoned read is dropped.
    quint64 m_reads = 0;
    qint64 m_sizeOnDisk = -1;
    QByteArray m_output;
    std::unique_ptr<QProcess> m_process;
    QTimer m_timer;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::MediaDescription)
