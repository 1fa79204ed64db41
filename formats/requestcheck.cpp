/*
 * Predicts, before any converter runs, whether a format can work on a described source.
 * CheckRequest first gets the format's own options from FormatOptions, then takes one of two
 * paths. A format with a recipe is planned with PlanRecipe on the source's facts, and a refusal is
 * sorted into a problem kind by its wording; any other format is judged by its extension and the
 * source's audio streams.
 */
#include "requestcheck.h"

#include "mediaprobe.h"
#include "recipes.h"

#include <QRegularExpression>

namespace velmora {

namespace {

using Kind = StreamDescription::Kind;

std::string typeName(Kind kind)
{
    switch (kind) {
    case Kind::Video: return "video";
    case Kind::Audio: return "audio";
    case Kind::Subtitle: return "subtitle";
    case Kind::Other: break;
    }
    return "data";
}

/// The description in the converter's own terms, so that its plan is the one it will make.
MediaFacts factsOf(const MediaDescription &source)
{
    MediaFacts facts;
    facts.container = source.container.toStdString();
    facts.duration = source.duration;
    facts.size = source.size;
    for (const StreamDescription &stream : source.streams) {
        // The reference points into the vector, so it is good only until the next stream is added.
        MediaStream &s = facts.streams.emplace_back();
        s.index = stream.index;
        s.type = typeName(stream.kind);
        s.codec = stream.codec.toStdString();
        s.profile = stream.profile.toStdString();
        s.pixelFormat = stream.pixelFormat.toStdString();
        s.width = stream.width;
        s.height = stream.height;
        s.frameRate = stream.frameRate;
        s.bitDepth = stream.bitDepth;
        s.rotation = stream.rotation;
        s.channels = stream.channels;
        s.sampleRate = stream.sampleRate;
        s.attachedPicture = stream.attachedPicture;
        s.language = stream.language.toStdString();
        s.title = stream.title.toStdString();
    }
    return facts;
}

// Finds the stream a refusal speaks of: "stream #0:2" gives the one whose index is 2, wherever it
// stands in the list. The pointer leads into `source`, and is null when the text names no stream
// or one the source lacks.
const StreamDescription *streamNamedIn(const QString &refusal, const MediaDescription &source)
{
    static const QRegularExpression named(QStringLiteral("stream #0:(\\d+)"));
    const QRegularExpressionMatch match = named.match(refusal);
    if (!match.hasMatch())
        return nullptr;
    const int index = match.captured(1).toInt();
    for (const StreamDescription &stream : source.streams) {
        if (stream.index == index)
            return &stream;
    }
    return nullptr;
}

RequestProblem problem(RequestProblem::Kind kind, const QString &detail, const StreamDescription *stream = nullptr)
{
    RequestProblem found;
    found.kind = kind;
    found.detail = detail;
    found.stream = stream;
    return found;
}

/// The converter's refusal sorted by what the window can say of it.
RequestProblem classified(const QString &refusal, const MediaDescription &source)
{
    using P = RequestProblem::Kind;
    const StreamDescription *stream = streamNamedIn(refusal, source);
    // These tests depend on the exact English of the planner's refusals. A message reworded there
    // falls through to Other, with its text still kept in `detail`.
    if (refusal.contains(QLatin1String("no video or audio stream")))
        return problem(P::NoStreams, refusal);
    if (refusal.contains(QLatin1String("no audio stream")))
        return problem(P::NoSound, refusal);
    if (refusal.contains(QLatin1String("no video stream")))
        return problem(P::NoPicture, refusal);
    if (refusal.contains(QLatin1String("too long for")))
        return problem(P::TooLong, refusal);
    if (refusal.contains(QLatin1String("does not say how long")))
        return problem(P::UnknownDuration, refusal);
    // Both copy problems promise a stream, so without one the refusal ends as Other.
    if (refusal.contains(QLatin1String("cannot be stored")) && stream)
        return problem(P::CannotCopy, refusal, stream);
    if (refusal.contains(QLatin1String("is turned")) && stream)
        return problem(P::TurnedCopy, refusal, stream);
    return problem(P::Other, refusal, stream);
}

} // namespace

bool IsSoundOnlyExtension(const QString &extension)
{
    static const QStringList sound = {".mp3", ".wav", ".flac", ".opus", ".m4a", ".aac", ".ac3", ".wma", ".oga",
                                      ".mka", ".mp2", ".amr"};
    // The dot is required: ".MP3" matches, "mp3" does not.
    return sound.contains(extension.toLower());
}

bool RequestCheckApplies(const WindowChoices &choices)
{
    const std::optional<JobOptions> options = FormatOptions(choices);
    if (!options)
        return false;
    const QString target = options->text(JobField::TargetFormat);
    // Without a recipe the extension decides: true for "iPOD Nano (MP3)", false for "QuickTime
    // MOV".
    return target.isEmpty() ? IsSoundOnlyExtension(options->text(JobField::DestFile)) : IsRecipe(target.toStdString());
}

RequestProblem CheckRequest(const WindowChoices &choices, const MediaDescription &source)
{
    // Must precede the counts, which mean nothing for a source that was not described.
    if (!source.isDescribed())
        return {};
    // Comes before the format is looked at, so it is reported whatever the format is.
    if (source.count(Kind::Video) == 0 && source.count(Kind::Audio) == 0)
        return problem(RequestProblem::Kind::NoStreams, QStringLiteral("the source has no video or audio stream"));

    const std::optional<JobOptions> assembled = FormatOptions(choices);
    if (!assembled)
        return {};
    const JobOptions &options = *assembled;
    const QString extension = options.text(JobField::DestFile);
    // "MP3 Audio (VBR alta calidad)" carries "mp3-vbr" and is planned; "MP3 Sound (MP3)" and the
    // custom format set no TargetFormat and go on to the extension test.
    if (const QString target = options.text(JobField::TargetFormat); !target.isEmpty()) {
        if (!IsRecipe(target.toStdString()))
            return {};
        // The plan only composes arguments: the names need not exist.
        const RecipePlan plan = PlanRecipe(target.toStdString(), "source", "output" + extension.toStdString(),
                                           factsOf(source), "pass");
        // An empty refusal is how a plan says it can be carried out.
        if (plan.refusal.empty())
            return {};
        return classified(QString::fromStdString(plan.refusal), source);
    }
    // A film without sound asked for as ".mp3" stops here; one asked for as ".avi" passes.
    if (IsSoundOnlyExtension(extension) && source.count(Kind::Audio) == 0)
        return problem(RequestProblem::Kind::NoSound,
                       QStringLiteral("the source has no audio stream, and this format writes only sound"));
    return {};
}

} // namespace velmora
