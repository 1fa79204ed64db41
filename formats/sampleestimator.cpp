#include "sampleestimator.h"

#include "commandline.h"
#include "converteroutput.h"
#include "converterprotocol.h"
#include "mediaprobe.h"
#include "requestcheck.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace velmora {

namespace {

/// A source shorter than this is converted whole: the samples would cover much of it anyway.
constexpr double WholeSourceBelow = 8;

/// The picture's stream among those ffprobe printed in its "flat" format; -1 without one.
int videoStreamOf(const QByteArray &flat)
{
    const MediaFacts facts = ParseProbe(std::string_view(flat.constData(), std::size_t(flat.size())));
    const MediaStream *video = facts.first("video");
    return video ? video->index : -1;
}

/// Stops a process the measure no longer waits for; it goes once it has ended.
void abandon(std::unique_ptr<QProcess> &slot, QObject *owner)
{
    if (!slot)
        return;
    QProcess *process = slot.release();
    process->disconnect(owner);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (process->state() != QProcess::NotRunning)
        process->kill();
    else
        process->deleteLater();
}

QString lastLine(const QByteArray &text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return SanitisedText(QString::fromUtf8(lines.last().trimmed()));
}

} // namespace

SampleEstimator::SampleEstimator(QObject *parent)
    : QObject(parent)
{
}

SampleEstimator::~SampleEstimator()
{
    cancel();
}

QList<double> SampleEstimator::SampleStarts(double duration)
{
    if (duration < WholeSourceBelow)
        return {0};
    QList<double> starts;
    for (int i = 0; i < SampleCount; ++i)
        starts << duration * (2 * i + 1) / (2 * SampleCount) - SampleLength(i, duration) / 2;
    return starts;
}

double SampleEstimator::SampleLength(int index, double duration)
{
    const double sampled = std::clamp(duration * SampledShare, LeastSampled, MostSampled);
    // In the proportions 1 and 2: samples of unequal length let the converter's start-up
    // be told apart from its speed.
    return sampled * (index + 1) * 2 / (SampleCount * (SampleCount + 1));
}

QList<double> SampleEstimator::KeyFrameStarts(const QList<double> &starts, double duration, const QList<double> &keyFrames)
{
    QList<double> moved;
    double previousEnd = 0;
    for (int i = 0; i < starts.size(); ++i) {
        const double start = starts.at(i);
        const double length = SampleLength(i, duration);
        std::optional<double> before;
        std::optional<double> after;
        for (const double time : keyFrames) {
            // Times are printed to the microsecond; a key frame at the start itself counts.
            if (time <= start + 1e-3) {
                if (time + PastKeyFrame >= previousEnd && (!before || time > *before))
                    before = time;
            } else if (time - start <= MostMovedForward && time + PastKeyFrame + length <= duration
                       && (!after || time < *after)) {
                after = time;
            }
        }
        std::optional<double> nearest = before;
        if (after && (!before || *after - start < start - *before))
            nearest = after;
        moved << (nearest ? *nearest + PastKeyFrame : start);
        previousEnd = moved.last() + length;
    }
    return moved;
}

QList<SampleEstimator::ProbedPacket> SampleEstimator::ProbedPackets(const QByteArray &flat, QByteArray *rest)
{
    // A source read around its samples prints thousands of packets, read while the window
    // waits: one pass over views, the packets by their numbers, which ffprobe gives in turn.
    QList<ProbedPacket> packets;
    static constexpr QByteArrayView prefix = "packets.packet.";
    qsizetype from = 0;
    while (from < flat.size()) {
        qsizetype newline = flat.indexOf('\n', from);
        if (newline < 0)
            newline = flat.size();
        const QByteArrayView line = QByteArrayView(flat).sliced(from, newline - from);
        from = newline + 1;
        if (!line.startsWith(prefix)) {
            if (rest)
                rest->append(line).append('\n');
            continue;
        }
        const qsizetype dot = line.indexOf('.', prefix.size());
        const qsizetype equals = dot < 0 ? -1 : line.indexOf('=', dot);
        if (equals < 0)
            continue;
        bool numbered = false;
        const int number = line.sliced(prefix.size(), dot - prefix.size()).toInt(&numbered);
        // Numbers far past the lines printed are not ffprobe's.
        if (!numbered || number < 0 || number > flat.size() / 16)
            continue;
        if (number >= packets.size())
            packets.resize(number + 1);
        const QByteArrayView key = line.sliced(dot + 1, equals - dot - 1);
        QByteArrayView value = line.sliced(equals + 1);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        ProbedPacket &packet = packets[number];
        bool ok = false;
        if (key == "stream_index") {
            packet.stream = value.toInt(&ok);
            if (!ok)
                packet.stream = -1;
        } else if (key == "pts_time") {
            const double time = value.toDouble(&ok);
            if (ok && std::isfinite(time))
                packet.time = time;
        } else if (key == "size") {
            packet.size = std::max<qint64>(-1, value.toLongLong(&ok));
            if (!ok)
                packet.size = -1;
        } else if (key == "pos") {
            packet.pos = std::max<qint64>(-1, value.toLongLong(&ok));
            if (!ok)
                packet.pos = -1;
        } else if (key == "flags") {
            packet.key = value.startsWith('K');
        }
    }
    return packets;
}

QList<double> SampleEstimator::KeyFrameTimes(const QList<ProbedPacket> &packets, int streamIndex)
{
    QList<double> times;
    for (const ProbedPacket &packet : packets) {
        if (packet.stream == streamIndex && packet.key && packet.time)
            times << *packet.time;
    }
    return times;
}

SampleEstimator::WarmedBytes SampleEstimator::BytesAfterWarmUp(const QList<ProbedPacket> &packets, int videoStream,
                                                              double warmUp, qint64 fileSize)
{
    // FFmpeg forces the key frame on the first frame at or after the time asked for.
    const ProbedPacket *forced = nullptr;
    qint64 packetBytes = 0;
    for (const ProbedPacket &packet : packets) {
        packetBytes += std::max<qint64>(0, packet.size);
        if (packet.stream == videoStream && packet.time && packet.size >= 0 && *packet.time >= warmUp - 1e-3
            && (!forced || *packet.time < *forced->time))
            forced = &packet;
    }
    if (!forced || fileSize < packetBytes)
        return {};
    // Some encoders make the frame a picture of its own without flagging it as a key
    // frame; one that ignores the request makes an ordinary frame, smaller than some other.
    qint64 before = 0;
    qint64 otherStreams = 0;
    for (const ProbedPacket &packet : packets) {
        if (!packet.time || packet.size < 0)
            continue;
        if (*packet.time < *forced->time - 1e-6)
            before += packet.size;
        else if (packet.stream != videoStream)
            otherStreams += packet.size;
        else if (!forced->key && packet.size > forced->size)
            return {};
    }
    return {fileSize - before, forced->size, fileSize - packetBytes, *forced->time, otherStreams};
}

QList<double> SampleEstimator::ComplexityWeights(const QList<ProbedPacket> &packets, int videoStream,
                                                 const QList<double> &starts, double duration, qint64 fileSize)
{
    QList<double> weights(starts.size(), 1.0);
    if (duration <= 0 || videoStream < 0)
        return weights;
    // Where each key frame lies in the file, by time; the file's end closes the last group.
    struct KeyFrame
    {
        qint64 pos = 0;
        qint64 size = 0;
    };
    std::map<double, KeyFrame> keyFrames;
    // Intervals read for neighbouring samples may overlap: a packet counts once.
    std::map<std::pair<int, qint64>, const ProbedPacket *> unique;
    for (const ProbedPacket &packet : packets) {
        if (!packet.time || packet.pos < 0 || packet.size < 0)
            continue;
        unique.emplace(std::pair{packet.stream, packet.pos}, &packet);
        if (packet.stream == videoStream && packet.key)
            keyFrames[*packet.time] = {packet.pos, packet.size};
    }
    if (keyFrames.empty())
        return weights;
    if (fileSize > keyFrames.rbegin()->second.pos && duration > keyFrames.rbegin()->first)
        keyFrames[duration] = {fileSize, 0};
    if (keyFrames.size() < 2)
        return weights;
    // The file's bytes up to a time, in a straight line between the key frames around it.
    const auto bytesBefore = [&](double time) {
        auto after = keyFrames.upper_bound(time);
        if (after == keyFrames.begin())
            ++after;
        if (after == keyFrames.end())
            --after;
        const auto before = std::prev(after);
        const double share = (time - before->first) / (after->first - before->first);
        return double(before->second.pos) + share * double(after->second.pos - before->second.pos);
    };
    for (int i = 0; i < starts.size(); ++i) {
        const double start = starts.at(i);
        const double end = start + SampleLength(i, duration);
        const auto next = keyFrames.upper_bound(start);
        if (next == keyFrames.begin() || next == keyFrames.end())
            continue;
        const auto own = std::prev(next);
        // The sample's own frames, as far as the packets read cover them.
        double frameBytes = 0;
        int frames = 0;
        int framesIn = 0;
        double first = end;
        double last = start;
        for (const auto &[where, packet] : unique) {
            if (packet->stream != videoStream || *packet->time < start || *packet->time >= end)
                continue;
            ++framesIn;
            first = std::min(first, *packet->time);
            last = std::max(last, *packet->time);
            if (!packet->key) {
                frameBytes += double(packet->size);
                ++frames;
            }
        }
        if (frames == 0 || framesIn < 2 || last <= first)
            continue;
        const double covered = (last - first) * framesIn / (framesIn - 1);
        // The other streams' packets over the same time, each frame's time in its middle.
        const double halfFrame = covered / framesIn / 2;
        double otherBytes = 0;
        for (const auto &[where, packet] : unique) {
            if (packet->stream != videoStream && *packet->time >= first - halfFrame
                && *packet->time < last + halfFrame)
                otherBytes += double(packet->size);
        }
        // Its group of pictures, the other frames all like the sample's.
        const double group = next->first - own->first;
        const double groupFrames = std::max(0.0, group * framesIn / covered - 1);
        const double sampleRate = (double(own->second.size) + frameBytes / frames * groupFrames) / group
                                  + otherBytes / covered;
        const double shareStart = duration * i / starts.size();
        const double shareEnd = duration * (i + 1) / starts.size();
        const double shareRate = (bytesBefore(shareEnd) - bytesBefore(shareStart)) / (shareEnd - shareStart);
        if (sampleRate > 0 && shareRate > 0)
            weights[i] = std::clamp(shareRate / sampleRate, 1 / MostWeighed, MostWeighed);
    }
    return weights;
}

namespace {

/// A cost paid once and a rate per second of source.
struct CostLine
{
    double once = 0;
    double rate = 0;
};

/// The sums a least-squares line through the samples' measures is made of.
struct Moments
{
    double sourceMean = 0;
    double valueMean = 0;
    double covariance = 0;
    double variance = 0;
    double spread = 0;
};

Moments momentsOf(const QList<SampleEstimator::SamplePoint> &points)
{
    Moments moments;
    for (const SampleEstimator::SamplePoint &point : points) {
        moments.sourceMean += point.sourceSeconds / points.size();
        moments.valueMean += point.value / points.size();
    }
    for (const SampleEstimator::SamplePoint &point : points) {
        const double source = point.sourceSeconds - moments.sourceMean;
        const double value = point.value - moments.valueMean;
        moments.covariance += source * value;
        moments.variance += source * source;
        moments.spread += value * value;
    }
    return moments;
}

/// The least-squares line through the samples' measures, where their lengths differ
/// enough (1 and 2 parts do), the line makes sense, and the samples lie near it (two
/// always do). Samples whose cost depends more on where they were taken than on
/// their length (a picture that changes its nature along the source) give no line: its
/// cost paid once would be a guess, and a key frame's cost is multiplied.
std::optional<CostLine> fitLine(const QList<SampleEstimator::SamplePoint> &points)
{
    if (points.size() < 2)
        return std::nullopt;
    const auto [sourceMean, valueMean, covariance, variance, spread] = momentsOf(points);
    if (variance <= 0.1 * sourceMean * sourceMean || covariance <= 0)
        return std::nullopt;
    const double rate = covariance / variance;
    const double once = valueMean - rate * sourceMean;
    // The share of the measures' spread that the line explains (R²).
    const double explained = covariance * covariance / (variance * spread);
    if (once < 0 || explained < 0.5)
        return std::nullopt;
    return CostLine{once, rate};
}

/// Plain proportion: what the samples cost per second of source.
double inProportion(const QList<SampleEstimator::SamplePoint> &points, double duration)
{
    double sourceSum = 0;
    double valueSum = 0;
    for (const SampleEstimator::SamplePoint &point : points) {
        sourceSum += point.sourceSeconds;
        valueSum += point.value;
    }
    return sourceSum > 0 ? valueSum / sourceSum * duration : -1;
}

/// Each sample's rate stands for an equal share of the source, weighed as the share is busy.
double bySharesOfTheSource(const QList<SampleEstimator::SamplePoint> &points, double duration)
{
    double rates = 0;
    for (const SampleEstimator::SamplePoint &point : points) {
        if (point.sourceSeconds <= 0)
            return inProportion(points, duration);
        rates += point.value / point.sourceSeconds * point.weight;
    }
    return points.isEmpty() ? -1 : rates / points.size() * duration;
}

/// The samples' weights, each in proportion to its rate: how much a whole estimated
/// from them grows for the shares being busier or quieter than the samples.
double weighedShare(const QList<SampleEstimator::SamplePoint> &points)
{
    double rates = 0;
    double weighed = 0;
    for (const SampleEstimator::SamplePoint &point : points) {
        if (point.sourceSeconds <= 0)
            return 1;
        rates += point.value / point.sourceSeconds;
        weighed += point.value / point.sourceSeconds * point.weight;
    }
    return rates > 0 ? weighed / rates : 1;
}

/// How many key frames `duration` seconds of output hold, `keyFrameSeconds` apart (0:
/// one, as sound's headers).
double keyFramesIn(double duration, double keyFrameSeconds)
{
    return keyFrameSeconds > 0 ? std::max(1.0, duration / keyFrameSeconds) : 1.0;
}

/// The mean, weighed, of each point's extra cost over its extra length against the
/// start-up's few frames; none where a point is no longer than they are. Points that cost
/// no more than the few frames (a copy) give no rate, rather than a negative one.
std::optional<double> rateAgainst(const QList<SampleEstimator::SamplePoint> &points,
                                  const SampleEstimator::SamplePoint &startUp)
{
    if (startUp.value <= 0 || points.isEmpty())
        return std::nullopt;
    double rates = 0;
    for (const SampleEstimator::SamplePoint &point : points) {
        if (point.sourceSeconds <= startUp.sourceSeconds)
            return std::nullopt;
        rates += (point.value - startUp.value) / (point.sourceSeconds - startUp.sourceSeconds) * point.weight;
    }
    return std::max(0.0, rates / points.size());
}

bool shorter(const SampleEstimator::SamplePoint &a, const SampleEstimator::SamplePoint &b)
{
    return a.sourceSeconds < b.sourceSeconds;
}

} // namespace

double SampleEstimator::Extrapolate(const QList<SamplePoint> &points, double duration)
{
    if (const std::optional<CostLine> line = fitLine(points))
        return line->once + line->rate * duration;
    return inProportion(points, duration);
}

double SampleEstimator::ExtrapolateBytes(const QList<SamplePoint> &points, double duration, double keyFrameSeconds)
{
    if (const std::optional<CostLine> line = fitLine(points))
        return (line->once * keyFramesIn(duration, keyFrameSeconds) + line->rate * duration) * weighedShare(points);
    return bySharesOfTheSource(points, duration);
}

double SampleEstimator::ExtrapolateBytes(const QList<SamplePoint> &points, const SamplePoint &startUp, double duration,
                                         double keyFrameSeconds)
{
    // A key frame that is most of the shortest sample is the line's cost paid once, as
    // it was encoded there: an encoder spends more on a key frame that many frames follow
    // than on one of a few frames.
    std::optional<double> flow = rateAgainst(points, startUp);
    if (!flow)
        return ExtrapolateBytes(points, duration, keyFrameSeconds);
    const auto [shortest, longest] = std::minmax_element(points.cbegin(), points.cend(), shorter);
    if (startUp.value > KeyFrameMost * shortest->value) {
        if (fitLine(points))
            return ExtrapolateBytes(points, duration, keyFrameSeconds);
        // What the few frames miss of such a key frame is in every sample's flow, divided
        // by the sample's length beyond them: the longest sample's holds least of it.
        flow = std::max(0.0, (longest->value - startUp.value) / (longest->sourceSeconds - startUp.sourceSeconds)
                                 * longest->weight);
    }
    return std::max(0.0, startUp.value - *flow * startUp.sourceSeconds) * keyFramesIn(duration, keyFrameSeconds)
           + *flow * duration;
}

double SampleEstimator::ExtrapolateSeconds(const QList<SamplePoint> &timings, const SamplePoint &measuredStartUp,
                                           double duration)
{
    // The few frames start as the shortest sample does and convert less: where they took
    // longer while the samples lie on a line, the machine held them up, and the line
    // says what they would have taken. Against such a start-up every pace came out
    // near nothing, and the whole conversion as long as its start.
    SamplePoint startUp = measuredStartUp;
    if (!timings.isEmpty()) {
        const auto shortest = std::min_element(timings.cbegin(), timings.cend(), shorter);
        if (const std::optional<CostLine> line = fitLine(timings); line && startUp.value >= shortest->value)
            startUp.value = line->once + line->rate * startUp.sourceSeconds;
    }
    // Samples no slower than the few frames (a copy) cost what starting costs.
    std::optional<double> pace = rateAgainst(timings, startUp);
    if (!pace)
        return Extrapolate(timings, duration);
    // Each sample also waits for the encoder's look-ahead to fill and drain, which the
    // whole conversion does once: the paces against the few frames overstate the pace by
    // it, and the slope through the samples does not count it. The slope also takes the
    // differences between the samples' places for pace, so it is believed only down to a
    // share of the paces' mean; above the mean, nothing but places can have raised it.
    if (const Moments moments = momentsOf(timings); timings.size() > 1 && moments.variance > 0)
        pace = std::clamp(moments.covariance / moments.variance, LeastPaceShare * *pace, *pace);
    return std::max(0.0, startUp.value - *pace * startUp.sourceSeconds) + *pace * duration;
}

double SampleEstimator::WithinCeiling(double bytes, double duration, qint64 bitsPerSecond, qint64 bufferBits,
                                     double otherBytesPerSecond)
{
    if (bitsPerSecond <= 0 || duration <= 0)
        return bytes;
    return std::min(bytes, (double(bitsPerSecond) / 8 + std::max(0.0, otherBytesPerSecond)) * duration
                               + double(std::max<qint64>(0, bufferBits)) / 8);
}

double SampleEstimator::WeightWithinCeiling(const SamplePoint &point, double ceilingBytesPerSecond)
{
    if (ceilingBytesPerSecond <= 0 || point.weight <= 1 || point.value <= 0 || point.sourceSeconds <= 0)
        return point.weight;
    return std::max(1.0, std::min(point.weight, ceilingBytesPerSecond * point.sourceSeconds / point.value));
}

bool SampleEstimator::WantsWholeInterval(double startUpBytes, double shortestBytes, double keyFrameSeconds,
                                          double duration)
{
    return keyFrameSeconds > 0 && startUpBytes > KeyFrameMost * shortestBytes
           && keyFrameSeconds <= MostIntervalShare * duration;
}

void SampleEstimator::start(const WindowChoices &choices, const MediaDescription &source, const QString &converterFile)
{
    cancel();
    m_choices = choices;
    m_source = source;
    m_converter = converterFile;
    m_result = {};
    m_videoCopied = false;
    m_wholeInterval = false;
    m_weights.clear();
    m_ceiling = {0, 0};
    m_probeSeconds = 0;
    m_current = 0;
    if (!source.isDescribed() || source.duration <= 0) {
        m_starts.clear();
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("the source's duration is unknown")); },
                                  Qt::QueuedConnection);
        return;
    }
    m_starts = SampleStarts(source.duration);
    m_folder = std::make_unique<QTemporaryDir>();
    if (m_starts.size() == 1) {
        nextStep();
        return;
    }
    // One ffprobe reads the source as the converter would, for the converters of all the
    // samples (which read it back rather than probing again), and from the index, nothing
    // decoded: every packet from the key frame before each sample's start to as far as
    // the sample could move forward and still be whole, which tells the key frames near
    // it and how busy it is; and the first packets at places spread over the source,
    // which tell where its key frames lie in the file, and so how busy each stretch of it
    // is. Probed here, the first sample's timing holds no more than the others'.
    std::map<double, QString> intervals;
    for (int i = 0; i < m_starts.size(); ++i) {
        // An end given as an offset would count from the key frame the read starts at.
        const double end = m_starts.at(i) + MostMovedForward + PastKeyFrame + SampleLength(i, source.duration) + 0.5;
        intervals[m_starts.at(i)] = QStringLiteral("%1%%2").arg(m_starts.at(i), 0, 'f', 3).arg(end, 0, 'f', 3);
    }
    for (int place = 0; place < PlacesLookedUp; ++place) {
        const double time = source.duration * place / PlacesLookedUp;
        intervals.emplace(time, QString::number(time, 'f', 3) + QStringLiteral("%+#8"));
    }
    QStringList reads;
    for (const auto &[time, interval] : intervals)
        reads << interval;
    QStringList arguments;
    for (const std::string &argument : ::ProbeArguments(source.file.toStdString()))
        arguments << QString::fromStdString(argument);
    arguments.insert(arguments.size() - 1, QStringLiteral("-show_entries"));
    arguments.insert(arguments.size() - 1, QStringLiteral("packet=stream_index,pts_time,size,pos,flags"));
    arguments.insert(arguments.size() - 1, QStringLiteral("-read_intervals"));
    arguments.insert(arguments.size() - 1, reads.join(u','));
    m_clock.start();
    run(QStringLiteral("ffprobe"), arguments, &SampleEstimator::probeDone);
}

double SampleEstimator::keyFrameSeconds() const
{
    if (IsSoundOnlyExtension(u'.' + QFileInfo(m_samplePath).suffix()))
        return 0;
    for (const StreamDescription &stream : m_source.streams) {
        if (stream.kind == StreamDescription::Kind::Video && !stream.attachedPicture)
            return KeyFrameFrames / (stream.frameRate > 0 ? stream.frameRate : 30);
    }
    return 0;
}

void SampleEstimator::probeDone()
{
    // Without key frames (a sound file, an index ffprobe cannot read) the samples stay
    // where they were and the converter decodes its way to them; without a reading, the
    // first converter probes the source itself.
    if (m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0) {
        // The conversion reads the source as this did, before it converts anything.
        m_probeSeconds = m_clock.elapsed() / 1000.0;
        const QByteArray output = m_process->readAllStandardOutput();
        int videoIndex = -1;
        for (const StreamDescription &stream : std::as_const(m_source.streams)) {
            if (stream.kind == StreamDescription::Kind::Video && !stream.attachedPicture) {
                videoIndex = stream.index;
                break;
            }
        }
        QByteArray reading;
        const QList<ProbedPacket> packets = ProbedPackets(output, &reading);
        m_starts = KeyFrameStarts(m_starts, m_source.duration, KeyFrameTimes(packets, videoIndex));
        m_weights = ComplexityWeights(packets, videoIndex, m_starts, m_source.duration,
                                      QFileInfo(m_source.file).size());
        QFile kept(keptProbePath());
        if (reading.contains("streams.stream.") && kept.open(QIODevice::WriteOnly))
            kept.write(reading);
    }
    m_process.release()->deleteLater(); // it is the sender of the signal being handled
    nextStep();
}

QString SampleEstimator::keptProbePath() const
{
    return m_folder->filePath(QStringLiteral("source-probe"));
}

void SampleEstimator::cancel()
{
    abandon(m_process, this);
    abandon(m_outputProbe, this);
    m_unprobed.clear();
    m_folder.reset();
}

void SampleEstimator::run(const QString &program, const QStringList &arguments, void (SampleEstimator::*then)(),
                          const QProcessEnvironment &environment)
{
    m_process = startProcess(program, arguments, then, environment, MeasureNiceness);
}

std::unique_ptr<QProcess> SampleEstimator::startProcess(const QString &program, const QStringList &arguments,
                                                        void (SampleEstimator::*then)(),
                                                        const QProcessEnvironment &environment, int niceness)
{
    auto process = std::make_unique<QProcess>();
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // The measure is background work while the window waits for its user: a converter's
    // many threads at the window's own priority kept it from answering for up to 14 ms
    // at a time on two processors. Below it, they wait only while it has something to do.
    process->setChildProcessModifier([niceness] {
        if (::nice(niceness) == -1) {
            // Not lowered: the measure runs as it would have.
        }
    });
    connect(process.get(), &QProcess::finished, this, then);
    QProcess *started = process.get();
    connect(started, &QProcess::errorOccurred, this, [this, program, started](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("cannot run %1: %2").arg(program, started->errorString()));
    });
    process->start(program, arguments);
    return process;
}

void SampleEstimator::nextStep()
{
    if (m_current == m_starts.size()) {
        // The outputs' packets still to be read come first; their reading calls back.
        if (m_outputProbe || !m_unprobed.isEmpty())
            return;
        if (m_result.measured.size() == SampleCount && takeWholeInterval())
            return;
        cancel();
        m_result.samples = int(m_result.measured.size());
        // A picture copied as it is weighs what it weighs in the source; each sample of it
        // starts with a whole key frame, which short samples would count many times over.
        // A share of the source that spends more bytes is also longer to decode and to
        // encode: each sample's pace counts its weight, as its size does.
        QList<SamplePoint> sizes;
        QList<SamplePoint> timings;
        bool warmed = !m_result.measured.isEmpty();
        // The sound's bytes a second, where the warmed samples' packets told them.
        double otherBytes = 0;
        double otherSeconds = 0;
        for (const MeasuredEstimate::Sample &sample : std::as_const(m_result.measured)) {
            m_result.sampledSeconds += sample.sourceSeconds;
            sizes.append({sample.sourceSeconds, double(sample.bytes), sample.weight});
            // The run converted the warm-up too, as the start-up's run did not.
            timings.append({sample.sourceSeconds + sample.warmUpSeconds, sample.encodeSeconds, sample.weight});
            warmed = warmed && sample.warmUpSeconds > 0;
            if (sample.otherStreamBytes >= 0) {
                otherBytes += double(sample.otherStreamBytes);
                otherSeconds += sample.sourceSeconds;
            }
        }
        const double otherFlow = otherSeconds > 0 ? otherBytes / otherSeconds : 0;
        if (m_ceiling.first > 0) {
            for (SamplePoint &point : sizes)
                point.weight = WeightWithinCeiling(point, double(m_ceiling.first) / 8 + otherFlow);
        }
        // A whole interval holds nearly all the seconds sampled; the shortest sample, a
        // few frames longer than the start-up, has a pace that is mostly chance.
        if (m_wholeInterval)
            timings.remove(0, timings.size() - 1);
        if (m_videoCopied && m_source.size > 0 && m_starts.size() > 1) {
            m_result.bytes = m_source.size;
        } else if (m_wholeInterval) {
            // A whole interval holds its key frame once, as every interval of the output
            // does; the share of the source it stands for is not weighed, which for such
            // a picture would follow the source's key frames rather than the output's.
            m_result.bytes = qint64(Extrapolate({sizes.last()}, m_source.duration));
        } else {
            // A warmed sample's key frame is one of the output's; the few frames of the
            // start-up hold a first one, which an encoder that has just started makes
            // smaller or larger than it makes the others.
            const MeasuredEstimate::Sample &once = warmed ? m_result.keyFrame : m_result.startUp;
            m_result.bytes = qint64(ExtrapolateBytes(sizes, {once.sourceSeconds, double(once.bytes)},
                                                     m_source.duration, keyFrameSeconds()));
        }
        if (!m_videoCopied)
            m_result.bytes = qint64(WithinCeiling(double(m_result.bytes), m_source.duration, m_ceiling.first,
                                                  m_ceiling.second, otherFlow));
        m_result.seconds = ExtrapolateSeconds(timings, {m_result.startUp.sourceSeconds, m_result.startUp.encodeSeconds},
                                              m_source.duration)
                           + m_probeSeconds;
        emit finished(m_result);
        return;
    }
    if (m_starts.size() == 1) {
        // A short source is converted whole, as it is.
        convertSample(0, m_source.duration, QStringLiteral("whole"));
        return;
    }
    if (measuringStartUp()) {
        // Where the first sample starts: the same seek, the same key frame decoded.
        convertSample(m_starts.first(), StartUpLength, QStringLiteral("start-up"));
        return;
    }
    // Half a frame short of the interval: the frame at its end would be the next key frame.
    const double frameSeconds = keyFrameSeconds() / KeyFrameFrames;
    // Sound, and a picture copied as it is, have no key frame to warm up to.
    const double warmUp = keyFrameSeconds() > 0 && !m_videoCopied ? WarmUpLength : 0.0;
    // Each sample has a file of its own: the one before may still be read.
    convertSample(m_starts.at(m_current),
                  m_wholeInterval ? keyFrameSeconds() - frameSeconds / 2 : SampleLength(m_current, m_source.duration),
                  m_wholeInterval ? QStringLiteral("interval.src") : QStringLiteral("sample-%1.src").arg(m_current),
                  warmUp);
}

void SampleEstimator::convertSample(double start, double length, const QString &title, double warmUp)
{
    m_warmUp = warmUp;
    m_sampleDuration = warmUp + length;
    WindowChoices choices = m_choices;
    choices.sourceFile = m_source.file;
    choices.destFolder = m_folder->path() + u'/';
    choices.fileTitle = title;
    JobOptions options;
    if (!AssembleRequest(choices.format, choices, options)) {
        fail(QStringLiteral("no such format"));
        return;
    }
    QStringList command = SplitCommandLine(ComposeCommandLine(ShortPath(m_converter), options, true));
    const QString program = command.takeFirst();
    if (m_starts.size() > 1) {
        // The converter seeks to the stretch and decodes from the key frame before it,
        // but encodes only the stretch itself: what is measured is what was asked for,
        // however far apart the source's key frames are.
        command.insert(0, QString::number(start, 'f', 3));
        command.insert(0, QStringLiteral("-ss"));
        command.insert(4, QStringLiteral("-t"));
        command.insert(5, QString::number(warmUp + length, 'f', 3));
        if (warmUp > 0) {
            command.insert(6, QStringLiteral("-force_key_frames"));
            command.insert(7, QString::number(warmUp, 'f', 3));
        }
        // Under a ceiling, a sample starts with its buffer as a long conversion keeps it,
        // not as full as the conversion starts it; the few frames told the ceiling.
        if (!measuringStartUp() && m_ceiling.second > 0) {
            command.insert(6, QStringLiteral("-rc_init_occupancy"));
            command.insert(7, QString::number(qint64(m_ceiling.second * BufferFillShare)));
        }
    }
    m_samplePath = options.text(JobField::DestFile);
    // Every sample reads the same source: the converter probes it once, for all of them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(protocol::ProbeKeptInVariable), keptProbePath());
    m_clock.start();
    run(program, command, &SampleEstimator::convertDone, environment);
}

void SampleEstimator::convertDone()
{
    const double seconds = m_clock.elapsed() / 1000.0;
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0) {
        fail(QStringLiteral("the converter refused a sample: %1").arg(lastLine(m_process->readAllStandardError())));
        return;
    }
    ConverterOutput told;
    const QByteArray output = m_process->readAllStandardError() + m_process->readAllStandardOutput();
    told.feed(output.constData(), output.size());
    told.finish();
    if (told.durationUs() > 0)
        m_sampleDuration = double(told.durationUs()) / 1e6;
    m_process.release()->deleteLater(); // it is the sender of the signal being handled
    const qint64 bytes = QFileInfo(m_samplePath).size();
    // A picture copied as it is has no key frame to warm up to; the few frames tell.
    if (told.copied().contains(QLatin1String("video")))
        m_videoCopied = true;
    if (measuringStartUp()) {
        m_result.startUp = {m_sampleDuration, bytes, seconds};
        nextStep();
        return;
    }
    const double weight = m_wholeInterval ? 1.0 : m_weights.value(m_current, 1.0);
    if (told.videoCeiling().first > 0)
        m_ceiling = told.videoCeiling();
    m_result.measured.append({m_sampleDuration, bytes, seconds, weight});
    // Where the warm-up ended, and what it wrote, only the output's packets tell; they are
    // read while the next sample converts.
    if (m_warmUp > 0 && !m_videoCopied) {
        m_unprobed.append({int(m_result.measured.size()) - 1, m_samplePath, m_warmUp});
        probeNextOutput();
    }
    ++m_current;
    nextStep();
}

void SampleEstimator::probeNextOutput()
{
    if (m_outputProbe || m_unprobed.isEmpty())
        return;
    m_probing = m_unprobed.takeFirst();
    // Below the converters: on two processors a reading at their priority held the sample
    // converting beside it up.
    m_outputProbe = startProcess(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                  QStringLiteral("packet=stream_index,pts_time,size,flags:stream=index,codec_type"),
                                  QStringLiteral("-of"), QStringLiteral("flat"), QStringLiteral("file:") + m_probing.path},
                                 &SampleEstimator::outputProbed, {}, OutputProbeNiceness);
}

void SampleEstimator::outputProbed()
{
    if (m_outputProbe->exitStatus() == QProcess::NormalExit && m_outputProbe->exitCode() == 0
        && m_probing.index < m_result.measured.size()) {
        MeasuredEstimate::Sample &sample = m_result.measured[m_probing.index];
        QByteArray streams;
        const QList<ProbedPacket> packets = ProbedPackets(m_outputProbe->readAllStandardOutput(), &streams);
        const WarmedBytes warmed = BytesAfterWarmUp(packets, videoStreamOf(streams), m_probing.warmUp, sample.bytes);
        if (warmed.isValid() && warmed.from < sample.sourceSeconds) {
            sample.warmUpSeconds = warmed.from;
            sample.sourceSeconds -= warmed.from;
            sample.bytes = warmed.bytes;
            sample.otherStreamBytes = warmed.otherStreams;
            if (m_probing.index == 0)
                m_result.keyFrame = {keyFrameSeconds() / KeyFrameFrames, warmed.keyFrame + warmed.container, -1};
        }
    }
    // Unread, the run counts whole, as a sample of its whole length.
    m_outputProbe.release()->deleteLater(); // it is the sender of the signal being handled
    probeNextOutput();
    if (!m_process)
        nextStep();
    else if (m_probing.index == 0 && m_result.measured.size() == 1)
        takeWholeInterval();
}

bool SampleEstimator::takeWholeInterval()
{
    // The shortest sample tells whether the key frames are most of the output; if so, a
    // whole interval in the middle of the source takes the other sample's place. Its
    // output is read while the other converts, which is then stopped.
    if (m_wholeInterval || m_starts.size() != SampleCount || m_result.measured.isEmpty() || m_videoCopied)
        return false;
    const MeasuredEstimate::Sample &shortest = m_result.measured.first();
    const MeasuredEstimate::Sample &once = shortest.warmUpSeconds > 0 ? m_result.keyFrame : m_result.startUp;
    if (!WantsWholeInterval(double(once.bytes), double(shortest.bytes), keyFrameSeconds(), m_source.duration))
        return false;
    abandon(m_process, this);
    m_wholeInterval = true;
    m_result.measured.resize(1);
    m_unprobed.clear();
    m_current = 1;
    nextStep();
    return true;
}

void SampleEstimator::fail(const QString &reason)
{
    cancel();
    MeasuredEstimate failed;
    failed.reason = reason;
    emit finished(failed);
}

MeasuredEstimate SampleEstimator::MeasureBlocking(const WindowChoices &choices, const MediaDescription &source,
                                                  const QString &converterFile)
{
    SampleEstimator estimator;
    MeasuredEstimate result;
    QEventLoop loop;
    connect(&estimator, &SampleEstimator::finished, &loop, [&](const MeasuredEstimate &estimate) {
        result = estimate;
        loop.quit();
    });
    estimator.start(choices, source, converterFile);
    loop.exec();
    return result;
}

} // namespace velmora
