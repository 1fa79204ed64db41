/*
 * Runs ffprobe on a media file and turns its JSON into a MediaDescription, which can give display
 * names and a JSON form of its own. MediaReader::read() starts the process, onOutput() gathers
 * what it prints and onFinished() hands that to FromProbeJson(). A missing file, a failed start,
 * too much output or a timeout becomes a description made by Failed(), and finish() emits the
 * result in each case. The process, the timer and the counter m_reads belong to the current read;
 * cancel() gives them up before a result is reported and before a new read begins, so an abandoned
 * read stays silent.
 */
#include "mediadescription.h"

#include "mediaprobe.h"
#include "sourcedescriptiontext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

using Kind = StreamDescription::Kind;

/// A character that would move the cursor, change the text's direction or end a
/// line where the description does not expect it.
bool isUnsafe(char32_t c)
{
    // The control characters, the marks, embeddings, overrides and isolates of bidirectional text,
    // the line and paragraph separators and the byte order mark. All lie below U+10000, so
    // SanitisedText() can test single UTF-16 units.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 || c == 0xfeff;
}

// A missing key arrives as an undefined value and leaves as an empty text, so callers need not
// look for the key first.
QString text(const QJsonValue &value)
{
    if (value.isString())
        return SanitisedText(value.toString());
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString();
}

/// ffprobe writes most numbers as JSON numbers and some (sizes, rates, durations) as texts.
double number(const QJsonValue &value, double fallback = 0)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().toDouble(&ok);
        // A text such as "N/A" does not parse, while "inf" does; the second test turns that one
        // away too.
        return ok && std::isfinite(parsed) ? parsed : fallback;
    }
    return fallback;
}

qint64 wholeNumber(const QJsonValue &value, qint64 fallback = 0)
{
    const double parsed = number(value, double(fallback));
    // The upper bound stays under 2^63, beyond which the cast would be undefined. A fallback of -1
    // passes through number(), fails the first test and is returned as it is.
    return parsed >= 0 && parsed < 9.0e18 ? qint64(parsed) : fallback;
}

Kind kindOf(const QString &type)
{
    if (type == QLatin1String("video"))
        return Kind::Video;
    if (type == QLatin1String("audio"))
        return Kind::Audio;
    if (type == QLatin1String("subtitle"))
        return Kind::Subtitle;
    // Data streams, attachments and a missing type all end here.
    return Kind::Other;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Video: return QStringLiteral("video");
    case Kind::Audio: return QStringLiteral("audio");
    case Kind::Subtitle: return QStringLiteral("subtitle");
    case Kind::Other: break;
    }
    return QStringLiteral("other");
}

StreamDescription streamFrom(const QJsonObject &object)
{
    StreamDescription stream;
    stream.index = int(wholeNumber(object.value(QLatin1String("index")), -1));
    stream.kind = kindOf(object.value(QLatin1String("codec_type")).toString());
    stream.codec = text(object.value(QLatin1String("codec_name")));
    stream.profile = text(object.value(QLatin1String("profile")));
    stream.pixelFormat = text(object.value(QLatin1String("pix_fmt")));
    stream.width = int(wholeNumber(object.value(QLatin1String("width"))));
    stream.height = int(wholeNumber(object.value(QLatin1String("height"))));
    stream.sampleRate = int(wholeNumber(object.value(QLatin1String("sample_rate"))));
    stream.channels = int(wholeNumber(object.value(QLatin1String("channels"))));
    stream.channelLayout = text(object.value(QLatin1String("channel_layout")));
    stream.bitRate = wholeNumber(object.value(QLatin1String("bit_rate")));
    const QJsonObject disposition = object.value(QLatin1String("disposition")).toObject();
    // Marks cover art, which is stored as a video stream; first() and count() pass over it.
    stream.attachedPicture = wholeNumber(disposition.value(QLatin1String("attached_pic"))) == 1;

    const QJsonObject tags = object.value(QLatin1String("tags")).toObject();
    const QString language = text(tags.value(QLatin1String("language")));
    // "und" is the ISO 639-2 code for an undetermined language, so the field stays empty as if
    // there were no tag.
    if (language != QLatin1String("und"))
        stream.language = language;
    stream.title = text(tags.value(QLatin1String("title")));

    if (stream.kind == Kind::Video) {
        stream.frameRate = RateOfFraction(object.value(QLatin1String("avg_frame_rate")).toString().toStdString());
        // Without a usable average the stream's base rate is taken, the lowest one that can
        // represent all its timestamps.
        if (stream.frameRate <= 0)
            stream.frameRate = RateOfFraction(object.value(QLatin1String("r_frame_rate")).toString().toStdString());
        stream.bitDepth = int(wholeNumber(object.value(QLatin1String("bits_per_raw_sample"))));
        // Not every stream states its depth; the name of its pixel format is then asked instead.
        if (stream.bitDepth <= 0)
            stream.bitDepth = DepthOfPixelFormat(stream.pixelFormat.toStdString());
        // Newer files say it in a display matrix, older ones in a tag.
        bool turned = false;
        for (const QJsonValue &entry : object.value(QLatin1String("side_data_list")).toArray()) {
            const QJsonValue rotation = entry.toObject().value(QLatin1String("rotation"));
            // The first entry with a rotation wins, even one of 0: the test is for presence, so
            // that an explicit 0 still keeps the older tag from being used.
            if (!rotation.isUndefined()) {
                stream.rotation = NormalisedRotation(number(rotation));
                turned = true;
                break;
            }
        }
        // Tag values are texts such as "90", which number() parses.
        if (!turned && tags.contains(QLatin1String("rotate")))
            stream.rotation = NormalisedRotation(number(tags.value(QLatin1String("rotate"))));
    }
    return stream;
}

// A null in the output says "not known", where 0 or -1 could be taken for a measured value.
QJsonValue orNull(double value, bool known)
{
    return known ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString SanitisedText(const QString &text, int maxLength)
{
    // Only the part that is kept is looked at, so megabytes of tag cost nothing more.
    const bool cut = text.size() > maxLength;
    // One place is kept for the ellipsis, so with a maxLength of 1 or more the result never
    // exceeds it: "abcdefg" cut to 5 gives "abcd…".
    QString kept = cut ? text.left(maxLength - 1) : text;
    // The cut can fall inside a surrogate pair; its lone first half is dropped instead of showing
    // up as a replacement character.
    if (cut && !kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    QString safe;
    safe.reserve(kept.size() + 1);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        // A complete pair is copied as a whole, and the increment steps over its second half,
        // which would otherwise be taken for a stray one.
        if (c.isHighSurrogate() && i + 1 < kept.size() && kept.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += kept.at(++i);
        } else if (c.isSurrogate()) {
            safe += QChar::ReplacementCharacter;
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // Must come before the isUnsafe() test, which covers these three as well and would
            // replace them. A "\r\n" becomes two spaces.
            safe += u' ';
        } else if (isUnsafe(c.unicode())) {
            safe += QChar::ReplacementCharacter;
        } else {
            safe += c;
        }
    }
    if (cut)
        safe += u'…';
    return safe;
}

QString SpanishDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("?");
    QLocale spanish(QLocale::Spanish, QLocale::Spain);
    // Keeps 12345 from being written as "12.345", where the point could be read as a decimal sign.
    spanish.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounding by hand and then printing the shortest form drops trailing zeros: with two decimals
    // 23.976 gives "23,98", but 25 gives "25".
    const double scale = std::pow(10.0, decimals);
    return spanish.toString(std::round(value * scale) / scale, 'f', QLocale::FloatingPointShortest);
}

QString SpanishDuration(double seconds)
{
    // FromProbeJson() stores -1 for an unknown duration, which is shown as a question mark.
    if (seconds < 0 || !std::isfinite(seconds))
        return QStringLiteral("?");
    // Rounded before it is split, so 59.6 s become "1:00" and never "0:60".
    const qint64 whole = std::llround(seconds);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const qint64 rest = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString SpanishSize(qint64 bytes)
{
    // Also guarantees that the loop below runs at least once, so unit is no longer -1 when it is
    // used as an index.
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const char *const units[] = {"kB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = -1;
    // Units are steps of 1000, not 1024: 1536000 bytes become 1.536 with unit 1, hence "1,5 MB".
    // The bound on unit keeps the index inside the table, so still larger sizes stay in TB.
    while (value >= 1000 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    // One decimal below 100 of a unit, where it still tells something.
    return SpanishDecimal(value, value < 100 ? 1 : 0) + u' ' + QLatin1String(units[unit]);
}

QString StreamDescription::codecDisplayName() const
{
    static const QHash<QString, QString> names = {
        {"h264", "H.264"}, {"hevc", "H.265/HEVC"}, {"vp8", "VP8"}, {"vp9", "VP9"}, {"av1", "AV1"},
        {"mpeg4", "MPEG-4"}, {"mpeg1video", "MPEG-1"}, {"mpeg2video", "MPEG-2"}, {"h263", "H.263"},
        {"flv1", "Sorenson H.263"}, {"wmv2", "WMV 8"}, {"wmv3", "WMV 9"}, {"vc1", "VC-1"}, {"rv20", "RealVideo 2"},
        {"theora", "Theora"}, {"mjpeg", "JPEG"}, {"png", "PNG"}, {"prores", "ProRes"}, {"dvvideo", "DV"},
        {"aac", "AAC"}, {"mp3", "MP3"}, {"mp2", "MP2"}, {"opus", "Opus"}, {"vorbis", "Vorbis"}, {"flac", "FLAC"},
        {"alac", "ALAC"}, {"ac3", "AC-3"}, {"eac3", "E-AC-3"}, {"dts", "DTS"}, {"truehd", "TrueHD"},
        {"wmav2", "WMA"}, {"amr_nb", "AMR"}, {"pcm_s16le", "PCM 16 bits"}, {"pcm_s24le", "PCM 24 bits"},
        {"pcm_s32le", "PCM 32 bits"}, {"pcm_f32le", "PCM 32 bits flotante"}, {"pcm_u8", "PCM 8 bits"},
        {"subrip", "SRT"}, {"srt", "SRT"}, {"ass", "ASS"}, {"ssa", "SSA"}, {"webvtt", "WebVTT"},
        {"mov_text", "texto MP4"}, {"hdmv_pgs_subtitle", "PGS"}, {"dvd_subtitle", "VobSub"},
        {"dvb_subtitle", "DVB"}, {"ttf", "TTF"}, {"otf", "OTF"},
    };
    if (codec.isEmpty())
        return QStringLiteral("desconocido");
    // A codec without an entry is shown under ffprobe's own name in capitals, so "cinepak" becomes
    // "CINEPAK".
    return names.value(codec, codec.toUpper());
}

// The pointer leads into streams, so it holds only while this description lives and its list is
// unchanged. Without the test for attached pictures a song with a cover would pass for a video.
const StreamDescription *MediaDescription::first(StreamDescription::Kind kind) const
{
    for (const StreamDescription &stream : streams) {
        if (stream.kind == kind && !stream.attachedPicture)
            return &stream;
    }
    return nullptr;
}

// Follows the same rule as first(): the count is 0 exactly when first() returns null for that
// kind.
int MediaDescription::count(StreamDescription::Kind kind) const
{
    int found = 0;
    for (const StreamDescription &stream : streams)
        found += stream.kind == kind && !stream.attachedPicture ? 1 : 0;
    return found;
}

QString MediaDescription::containerDisplayName() const
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    // FFmpeg has one format name for the whole MP4 family, so the brand written in the file
    // decides, and the suffix is asked only when there is no brand.
    if (container.startsWith(QLatin1String("mov,mp4"))) {
        // Brands have four characters padded with spaces, as in "qt  ", hence the trimming.
        const QString brand = majorBrand.trimmed().toLower();
        if (brand == QLatin1String("qt"))
            return QStringLiteral("MOV");
        if (brand.startsWith(QLatin1String("3g2")))
            return QStringLiteral("3G2");
        if (brand.startsWith(QLatin1String("3gp")))
            return QStringLiteral("3GP");
        if (brand == QLatin1String("m4a") || (brand.isEmpty() && suffix == QLatin1String("m4a")))
            return QStringLiteral("M4A");
        if (brand.isEmpty() && suffix == QLatin1String("mov"))
            return QStringLiteral("MOV");
        // Other brands, "isom" for example, are plain MP4 whatever the suffix says.
        return QStringLiteral("MP4");
    }
    // Matroska and WebM share one format name too, and here only the suffix tells them apart.
    if (container == QLatin1String("matroska,webm"))
        return suffix == QLatin1String("webm") ? QStringLiteral("WebM") : QStringLiteral("MKV");
    static const QHash<QString, QString> names = {
        {"avi", "AVI"}, {"mp3", "MP3"}, {"ogg", "Ogg"}, {"flac", "FLAC"}, {"wav", "WAV"}, {"mpeg", "MPEG"},
        {"mpegts", "MPEG-TS"}, {"asf", "ASF/WMV"}, {"flv", "FLV"}, {"rm", "RealMedia"}, {"aac", "AAC"},
        {"ac3", "AC-3"}, {"srt", "SRT"}, {"ass", "ASS"}, {"webvtt", "WebVTT"}, {"image2", "imagen"},
        {"png_pipe", "PNG"}, {"jpeg_pipe", "JPEG"},
    };
    // The format name can be a list separated by commas; its first entry serves as the key.
    const QString first = container.section(u',', 0, 0);
    return names.value(first, first.toUpper());
}

QString MediaDescription::failureTextEnglish() const
{
    switch (failure) {
    case DescriptionFailure::None: return QString();
    // MediaReader gives no detail with this failure or the next, so their texts stand alone; the
    // others put in the error kept by Failed().
    case DescriptionFailure::Missing: return QStringLiteral("no such file");
    case DescriptionFailure::NotAFile: return QStringLiteral("not a regular file");
    case DescriptionFailure::Unreadable: return QStringLiteral("FFmpeg cannot read it: %1").arg(error);
    case DescriptionFailure::ProberUnavailable: return QStringLiteral("cannot run ffprobe: %1").arg(error);
    case DescriptionFailure::ProberFailed: return QStringLiteral("ffprobe gave no description: %1").arg(error);
    case DescriptionFailure::TimedOut: return QStringLiteral("ffprobe was stopped: %1").arg(error);
    }
    return QString();
}

QJsonObject MediaDescription::toJson() const
{
    // The file name is stored as it was given, so it is cleaned here; the texts taken from ffprobe
    // were cleaned when they were read.
    QJsonObject object{{QStringLiteral("file"), SanitisedText(file, 4096)},
                       {QStringLiteral("described"), isDescribed()}};
    // A failed description ends with these few keys, so a reader of the JSON must look at
    // "described" before expecting "streams".
    if (!isDescribed()) {
        object.insert(QStringLiteral("error"), failureTextEnglish());
        object.insert(QStringLiteral("summary"), SourceFailureSentence(*this));
        return object;
    }
    object.insert(QStringLiteral("container"), container);
    object.insert(QStringLiteral("containerName"), containerDisplayName());
    object.insert(QStringLiteral("duration"), orNull(duration, duration >= 0));
    // A size of 0 is a real value for an empty file and is kept, while a bit rate of 0 means
    // unknown and becomes null.
    object.insert(QStringLiteral("size"), orNull(double(size), size >= 0));
    object.insert(QStringLiteral("bitRate"), orNull(double(bitRate), bitRate > 0));
    object.insert(QStringLiteral("title"), title);
    QJsonArray streamArray;
    for (const StreamDescription &stream : streams) {
        QJsonObject entry{{QStringLiteral("index"), stream.index},
                          {QStringLiteral("type"), kindName(stream.kind)},
                          {QStringLiteral("codec"), stream.codec},
                          {QStringLiteral("codecName"), stream.codecDisplayName()},
                          {QStringLiteral("language"), stream.language},
                          {QStringLiteral("title"), stream.title},
                          {QStringLiteral("bitRate"), orNull(double(stream.bitRate), stream.bitRate > 0)}};
        // Subtitles and other streams have only the keys above; the rest depend on the kind.
        if (stream.kind == Kind::Video) {
            entry.insert(QStringLiteral("profile"), stream.profile);
            entry.insert(QStringLiteral("pixelFormat"), stream.pixelFormat);
            entry.insert(QStringLiteral("width"), stream.width);
            entry.insert(QStringLiteral("height"), stream.height);
            entry.insert(QStringLiteral("frameRate"), orNull(stream.frameRate, stream.frameRate > 0));
            entry.insert(QStringLiteral("bitDepth"), orNull(stream.bitDepth, stream.bitDepth > 0));
            entry.insert(QStringLiteral("rotation"), stream.rotation);
            entry.insert(QStringLiteral("attachedPicture"), stream.attachedPicture);
        } else if (stream.kind == Kind::Audio) {
            entry.insert(QStringLiteral("profile"), stream.profile);
            entry.insert(QStringLiteral("sampleRate"), stream.sampleRate);
            entry.insert(QStringLiteral("channels"), stream.channels);
            entry.insert(QStringLiteral("channelLayout"), stream.channelLayout);
        }
        streamArray.append(entry);
    }
    object.insert(QStringLiteral("streams"), streamArray);
    object.insert(QStringLiteral("summary"), SourceDescriptionSummary(*this));
    object.insert(QStringLiteral("lines"), QJsonArray::fromStringList(SourceDescriptionLines(*this)));
    return object;
}

MediaDescription MediaDescription::FromProbeJson(const QByteArray &json, const QString &file, qint64 sizeOnDisk)
{
    // Qt's parser refuses a whole document for one invalid UTF-8 sequence in a tag;
    // decoding first replaces such sequences with U+FFFD and keeps the rest.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(json).toUtf8(), &parseError);
    // Empty output fails to parse as well; it is told apart only to word the reason better.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Failed(file, DescriptionFailure::ProberFailed,
                      json.trimmed().isEmpty() ? QStringLiteral("it printed nothing")
                                               : QStringLiteral("its output is not a description (%1)")
                                                     .arg(parseError.errorString()));
    const QJsonObject root = document.object();
    // Comes before the look at "format": ffprobe prints this object for a file it cannot open, and
    // the missing container would otherwise put the blame on ffprobe.
    if (root.contains(QLatin1String("error"))) {
        const QJsonObject error = root.value(QLatin1String("error")).toObject();
        QString reason = text(error.value(QLatin1String("string")));
        if (reason.isEmpty())
            reason = QStringLiteral("error %1").arg(error.value(QLatin1String("code")).toInteger());
        return Failed(file, DescriptionFailure::Unreadable, reason);
    }
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    if (format.isEmpty())
        return Failed(file, DescriptionFailure::ProberFailed, QStringLiteral("it gave no container"));

    MediaDescription description;
    description.file = file;
    description.container = text(format.value(QLatin1String("format_name")));
    description.duration = number(format.value(QLatin1String("duration")), -1);
    // The size ffprobe gives comes first, then the one found on disk; -1 means that neither is
    // known.
    description.size = wholeNumber(format.value(QLatin1String("size")), sizeOnDisk >= 0 ? sizeOnDisk : -1);
    description.bitRate = wholeNumber(format.value(QLatin1String("bit_rate")));
    const QJsonObject tags = format.value(QLatin1String("tags")).toObject();
    description.title = text(tags.value(QLatin1String("title")));
    description.majorBrand = text(tags.value(QLatin1String("major_brand")));
    // A missing list reads as an empty array, so a container without streams is still a successful
    // description.
    for (const QJsonValue &value : root.value(QLatin1String("streams")).toArray())
        description.streams << streamFrom(value.toObject());
    return description;
}

MediaDescription MediaDescription::Failed(const QString &file, DescriptionFailure failure, const QString &error)
{
    MediaDescription description;
    description.file = file;
    description.failure = failure;
    // The detail can quote ffprobe's message and with it a file name, so it is cleaned like a tag.
    description.error = SanitisedText(error);
    return description;
}

MediaReader::MediaReader(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MediaReader::onTimeout);
}

MediaReader::~MediaReader()
{
    // Hands a running prober over to be killed and deleted later; destroying its QProcess here
    // would block until the process has ended.
    cancel();
}

// "-v error" limits the standard error output to real errors, whose last line onFinished() may
// quote, and "-show_error" brings the JSON object that FromProbeJson() looks for.
QStringList MediaReader::ProbeArguments(const QString &file)
{
    // "file:" keeps a name such as "-x" or "http:x" a plain file name.
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
            QStringLiteral("-show_error"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
            QStringLiteral("file:") + file};
}

void MediaReader::read(const QString &file)
{
    // A new read replaces one still under way, whose result is then never reported.
    cancel();
    m_file = file;
    m_output.clear();
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) {
        // Told from the event loop, as a prober's answer would be, never from inside read().
        const auto failure = info.exists() ? DescriptionFailure::NotAFile : DescriptionFailure::Missing;
        // The lambda holds the value m_reads has now. Any later read() or cancel() raises the
        // counter, and the outdated answer is dropped.
        QMetaObject::invokeMethod(
            this, [this, file, failure, read = m_reads] {
                if (read == m_reads)
                    finish(MediaDescription::Failed(file, failure));
            },
            Qt::QueuedConnection);
        return;
    }
    m_sizeOnDisk = info.size();
    m_process = std::make_unique<QProcess>();
    // With an empty input the prober can neither wait for the program's own standard input nor
    // consume it.
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &MediaReader::onOutput);
    connect(m_process.get(), &QProcess::finished, this, &MediaReader::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, &MediaReader::onError);
    // Started before the process, because a failed start may be reported from inside start(); the
    // cancel() in onError() must find the timer running to stop it.
    m_timer.start(m_timeLimitMs);
    m_process->start(m_program, ProbeArguments(file));
}

void MediaReader::cancel()
{
    // Raised even when there is no process, since the answer about a missing file waits in the
    // event loop without one.
    ++m_reads;
    m_timer.stop();
    if (!m_process)
        return;
    // The callers often run inside a signal of this very process, so it must not be deleted on the
    // spot; it leaves the unique_ptr and deleteLater() takes over.
    QProcess *process = m_process.release();
    // Done before the kill, so that the end of this process cannot reach onFinished(), where
    // m_process would be null or belong to a newer read.
    process->disconnect(this);
    // A killed prober ends at once; the object is reaped and deleted once it has.
    if (process->state() != QProcess::NotRunning) {
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    } else {
        // A process that has ended or never started sends no further finished(), so its deletion
        // is requested directly.
        process->deleteLater();
    }
}

void MediaReader::onOutput()
{
    m_output += m_process->readAllStandardOutput();
    // Bounds the memory a runaway prober can take. The test follows the append, so the buffer may
    // pass the limit by one chunk.
    if (m_output.size() > MaxProbeOutput) {
        cancel();
        finish(MediaDescription::Failed(m_file, DescriptionFailure::ProberFailed,
                                        QStringLiteral("its description is larger than %1 MB")
                                            .arg(MaxProbeOutput / 1024 / 1024)));
    }
}

void MediaReader::onFinished()
{
    m_timer.stop();
    // Fetches what arrived after the last readyRead signal. Output, messages and status must all
    // be read before cancel() gives the process away.
    m_output += m_process->readAllStandardOutput();
    const QByteArray errors = m_process->readAllStandardError();
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    const int status = m_process->exitCode();
    cancel();
    // Parsed whatever the status, because for an unreadable file ffprobe both fails and prints its
    // reason; the condition below lets that reason stand.
    MediaDescription description = MediaDescription::FromProbeJson(m_output, m_file, m_sizeOnDisk);
    m_output.clear();
    // Output that parsed is discarded after a crash, as it may not be complete.
    if (crashed) {
        description = MediaDescription::Failed(m_file, DescriptionFailure::ProberFailed, QStringLiteral("it crashed"));
    } else if (status != 0 && description.failure != DescriptionFailure::Unreadable) {
        // Its last message is the most telling one.
        const QList<QByteArray> messages = errors.trimmed().split('\n');
        const QString last = QString::fromUtf8(messages.last().trimmed());
        description = MediaDescription::Failed(
            m_file, DescriptionFailure::ProberFailed,
            last.isEmpty() ? QStringLiteral("it ended with status %1").arg(status) : last);
    }
    finish(description);
}

void MediaReader::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // the end follows through finished()
    // Copied first, since m_process is null after cancel().
    const QString why = m_process->errorString();
    cancel();
    finish(MediaDescription::Failed(m_file, DescriptionFailure::ProberUnavailable, why));
}

void MediaReader::onTimeout()
{
    // Also disconnects the prober, so its end after the kill brings no second result.
    cancel();
    finish(MediaDescription::Failed(m_file, DescriptionFailure::TimedOut,
                                    QStringLiteral("no answer within %1 s").arg(m_timeLimitMs / 1000.0)));
}

void MediaReader::finish(const MediaDescription &description)
{
    // Callers do this as their last step with the process already released, so a receiver may call
    // read() again from here.
    emit finished(description);
}

MediaDescription MediaReader::ReadBlocking(const QString &file, const QString &program, int timeLimitMs)
{
    MediaReader reader;
    reader.setProgram(program);
    reader.setTimeLimit(timeLimitMs);
    MediaDescription result;
    bool done = false;
    // Other events of this thread are handled during the wait, so the caller can be entered again
    // before this returns.
    QEventLoop loop;
    connect(&reader, &MediaReader::finished, &loop, [&](const MediaDescription &description) {
        result = description;
        done = true;
        loop.quit();
    });
    reader.read(file);
    // A failed start may be reported while read() is still running; quit() would then come before
    // exec(), and the loop would never end.
    if (!done)
        loop.exec();
    // The finished prober's QProcess was handed to deleteLater inside the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

} // namespace velmora
