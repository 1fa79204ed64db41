/*
 * Turns a MediaDescription into Spanish text in three forms: a list of lines, a one-line summary,
 * or a sentence saying why there is no description. Both the list and the summary ask isDescribed
 * first and hand a failed description to SourceFailureSentence, so their later code deals only
 * with a described source. Names, titles, tags and error texts go through fromFile before they are
 * joined. Numbers are shown only when they are in the known range, so an absent value shortens the
 * text. The functions keep no state and can be called in any order.
 */
#include "sourcedescriptiontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

using velmora::MediaDescription;
using velmora::SpanishDecimal;
using velmora::StreamDescription;
using Kind = StreamDescription::Kind;

namespace {

/// A text that came from the file: made safe again, whatever built the description.
QString fromFile(const QString &text)
{
    return velmora::SanitisedText(text);
}

// Callers check that both sides are above zero first. The size is the one stored in the stream,
// without the rotation applied: a 1920×1080 picture turned by 90° still reads 1920×1080.
QString pictureSize(const StreamDescription &stream)
{
    return QStringLiteral("%1×%2").arg(stream.width).arg(stream.height);
}

// Empty when the count is 0, which callers take as unknown and leave out. The layout is judged by
// the number alone: 6 reads as 5.1 and 8 as 7.1, while 7 has no name of its own and reads "7
// canales".
QString channelsText(const StreamDescription &stream)
{
    switch (stream.channels) {
    case 0: return QString();
    case 1: return QCoreApplication::translate("SourceDescriptionText", "mono");
    case 2: return QCoreApplication::translate("SourceDescriptionText", "estéreo");
    case 6: return QCoreApplication::translate("SourceDescriptionText", "5.1");
    case 8: return QCoreApplication::translate("SourceDescriptionText", "7.1");
    default: return QCoreApplication::translate("SourceDescriptionText", "%n canales", nullptr, stream.channels);
    }
}

/// The language tag in angle quotes, then the stream's title in quotes.
void appendTags(QStringList &parts, const StreamDescription &stream)
{
    // Either text may be absent; with neither, the list stays as it was and no stray comma appears
    // in the line.
    if (!stream.language.isEmpty())
        parts << QStringLiteral("«%1»").arg(fromFile(stream.language));
    if (!stream.title.isEmpty())
        parts << QStringLiteral("\"%1\"").arg(fromFile(stream.title));
}

QString streamLine(const StreamDescription &stream)
{
    // The codec comes first for every kind; the rest is appended in reading order and joined by
    // commas at the end.
    QStringList parts{fromFile(stream.codecDisplayName())};
    QString heading;
    switch (stream.kind) {
    case Kind::Video:
        if (stream.width > 0 && stream.height > 0)
            parts << pictureSize(stream);
        // A cover is a still picture, so it leaves the switch before frame rate, bit depth,
        // rotation and tags are added. Its size has been added already.
        if (stream.attachedPicture) {
            heading = QCoreApplication::translate("SourceDescriptionText", "Carátula");
            break;
        }
        heading = QCoreApplication::translate("SourceDescriptionText", "Vídeo");
        if (stream.frameRate > 0)
            parts << QCoreApplication::translate("SourceDescriptionText", "%1 fps").arg(SpanishDecimal(stream.frameRate, 3));
        if (stream.bitDepth > 0)
            parts << QCoreApplication::translate("SourceDescriptionText", "%1 bits").arg(stream.bitDepth);
        // The sign gives only the direction of the turn and is dropped: -90 and 90 both read
        // "girado 90°".
        if (stream.rotation != 0)
            parts << QCoreApplication::translate("SourceDescriptionText", "girado %1°").arg(std::abs(stream.rotation));
        appendTags(parts, stream);
        break;
    case Kind::Audio:
        heading = QCoreApplication::translate("SourceDescriptionText", "Audio");
        // Dividing by 1000.0 keeps the fraction: 44100 gives 44.1, where a whole-number division
        // would give 44.
        if (stream.sampleRate > 0)
            parts << QCoreApplication::translate("SourceDescriptionText", "%1 kHz").arg(SpanishDecimal(stream.sampleRate / 1000.0, 3));
        if (const QString channels = channelsText(stream); !channels.isEmpty())
            parts << channels;
        appendTags(parts, stream);
        break;
    case Kind::Subtitle:
        heading = QCoreApplication::translate("SourceDescriptionText", "Subtítulos");
        appendTags(parts, stream);
        break;
    case Kind::Other:
        heading = QCoreApplication::translate("SourceDescriptionText", "Otros datos");
        appendTags(parts, stream);
        break;
    }
    return QCoreApplication::translate("SourceDescriptionText", "%1: %2").arg(heading, parts.join(QStringLiteral(", ")));
}

} // namespace

QStringList SourceDescriptionLines(const MediaDescription &description)
{
    if (!description.isDescribed())
        return {SourceFailureSentence(description)};
    QStringList file{fromFile(description.containerDisplayName())};
    // Zero is a valid duration; a negative one means unknown. It is said outright here, while the
    // summary just leaves it out.
    file << (description.duration >= 0 ? velmora::SpanishDuration(description.duration) : QCoreApplication::translate("SourceDescriptionText", "duración desconocida"));
    if (description.size >= 0)
        file << velmora::SpanishSize(description.size);
    QStringList lines{QCoreApplication::translate("SourceDescriptionText", "Archivo: %1").arg(file.join(QStringLiteral(", ")))};
    if (!description.title.isEmpty())
        lines << QCoreApplication::translate("SourceDescriptionText", "Título: %1").arg(fromFile(description.title));
    for (const StreamDescription &stream : description.streams)
        lines << streamLine(stream);
    // Says so explicitly, since a list of subtitles or other data alone could look like an
    // incomplete reading.
    if (description.count(Kind::Video) == 0 && description.count(Kind::Audio) == 0)
        lines << QCoreApplication::translate("SourceDescriptionText", "Sin vídeo ni audio");
    return lines;
}

QString SourceDescriptionSummary(const MediaDescription &description)
{
    if (!description.isDescribed())
        return SourceFailureSentence(description);
    QStringList parts{fromFile(description.containerDisplayName())};
    if (description.duration >= 0)
        parts << velmora::SpanishDuration(description.duration);
    // Only the first video stream is described, and a null pointer means there is none. The size
    // follows the codec after a space, as one part: "H.264 1920×1080".
    if (const StreamDescription *video = description.first(Kind::Video)) {
        QString part = fromFile(video->codecDisplayName());
        if (video->width > 0 && video->height > 0)
            part += u' ' + pictureSize(*video);
        parts << part;
    }
    if (const StreamDescription *audio = description.first(Kind::Audio)) {
        QString part = fromFile(audio->codecDisplayName());
        if (const QString channels = channelsText(*audio); !channels.isEmpty())
            part += u' ' + channels;
        // Codec and channels are those of the first track; the others show only in the count, as
        // in "AAC estéreo (2 pistas)". A single track gets no count.
        if (const int tracks = description.count(Kind::Audio); tracks > 1)
            part += u' ' + QCoreApplication::translate("SourceDescriptionText", "(%n pistas)", nullptr, tracks);
        parts << part;
    }
    if (description.count(Kind::Video) == 0 && description.count(Kind::Audio) == 0)
        parts << QCoreApplication::translate("SourceDescriptionText", "sin vídeo ni audio");
    if (const int subtitles = description.count(Kind::Subtitle); subtitles > 0)
        parts << QCoreApplication::translate("SourceDescriptionText", "%n subtítulos", nullptr, subtitles);
    return parts.join(QStringLiteral(" · "));
}

// The switch has a case for each known failure and no default; the return after it covers a value
// outside them. Only the failures that come with a reason put description.error in the sentence.
QString SourceFailureSentence(const MediaDescription &description)
{
    // The name alone is shown, without its folder.
    const QString name = fromFile(QFileInfo(description.file).fileName());
    const QString reason = fromFile(description.error);
    switch (description.failure) {
    case velmora::DescriptionFailure::None: return QString();
    case velmora::DescriptionFailure::Missing: return QCoreApplication::translate("SourceDescriptionText", "%1 no existe").arg(name);
    case velmora::DescriptionFailure::NotAFile: return QCoreApplication::translate("SourceDescriptionText", "%1 no es un archivo (¿una carpeta?)").arg(name);
    // Name and reason go in with one call, which fills both places in a single pass. With two
    // chained calls, a file named "a%2.avi" would have the reason put inside its name.
    case velmora::DescriptionFailure::Unreadable: return QCoreApplication::translate("SourceDescriptionText", "FFmpeg no puede leer %1: %2").arg(name, reason);
    case velmora::DescriptionFailure::ProberUnavailable:
        return QCoreApplication::translate("SourceDescriptionText", "No se pudo leer %1: falta ffprobe (paquete ffmpeg): %2").arg(name, reason);
    case velmora::DescriptionFailure::ProberFailed: return QCoreApplication::translate("SourceDescriptionText", "ffprobe no pudo leer %1: %2").arg(name, reason);
    case velmora::DescriptionFailure::TimedOut: return QCoreApplication::translate("SourceDescriptionText", "ffprobe tardó demasiado en leer %1: %2").arg(name, reason);
    }
    return QString();
}
