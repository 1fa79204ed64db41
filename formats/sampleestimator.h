#pragma once

#include "mediadescription.h"
#include "requestassembly.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velmora {

/// A measured estimate: what the output will weigh and how long its conversion will take.
struct MeasuredEstimate
{
    /// Bytes and seconds; negative when the measure failed (`reason` says why).
    qint64 bytes = -1;
    double seconds = -1;
    /// How many samples were encoded, and how many seconds of the source they held.
    int samples = 0;
    double sampledSeconds = 0;
    /// Each sample as measured: seconds of source, bytes written, seconds taken.
    struct Sample
    {
        double sourceSeconds = 0;
        qint64 bytes = 0;
        double encodeSeconds = 0;
        /// How busy the part of the source the sample stands for is against the sample
        /// itself, by the source's own bytes a second; its size counts that many times.
        double weight = 1;
        /// The seconds converted before the sample, whose bytes are not counted (0: none).
        /// The run took `encodeSeconds` for them and the sample together.
        double warmUpSeconds = 0;
        /// Of `bytes`, those of the streams besides the picture; negative where not read.
        qint64 otherStreamBytes = -1;
    };
    QList<Sample> measured;
    /// A stretch of a few frames, converted to measure what every conversion pays
    /// whatever its length (starting the converter, seeking, setting the encoders up,
    /// closing the file); no bytes and negative seconds when the source was converted whole.
    Sample startUp{0, 0, -1};
    /// What each sample after a warm-up paid once, from its first sample: its forced key
    /// frame and the file's headers, over one frame; no bytes without warm-ups.
    Sample keyFrame;
    QString reason;

    bool isValid() const { return bytes >= 0; }
};

/// Measures a quality-bound format on the source itself: two short stretches spread over
/// it (the whole source when it is short) are converted with the same options, by the same
/// converter, into a temporary folder; their size and their encoding time per second of
/// source are extrapolated to the whole duration. The stretches together hold about 2 % of
/// the source, so that the measure costs a small share of the conversion. Every converter
/// run first pays FFmpeg's own start (a fifth of a second here), whatever its length: a
/// third stretch cost more of the measure than it added to its accuracy, which the weights
/// of ComplexityWeights carry over the whole source anyway. For a picture
/// that is mostly key frames, the shortest stretch and a whole interval between key frames
/// (WantsWholeInterval). Each stretch of a picture follows a warm-up (WarmUpLength) that
/// ends in a key frame forced where the stretch starts: an encoder that has just started
/// spends less on its first interval between key frames than it does later on some
/// pictures, and every short stretch converted alone is such a first interval. Stretches of
/// 1.5 % would have won back what the warm-ups cost, but on many processors the conversion
/// time told from them swung by a fifth between runs of the same measures. Where the
/// converter holds the picture under a ceiling, the size stays within it (WithinCeiling).
/// Runs in the background; a new start() or cancel() abandons a measure in progress.
class SampleEstimator : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleCount = 2;
    /// The share of the source the samples hold together, and its bounds in seconds.
    static constexpr double SampledShare = 0.02;
    static constexpr double LeastSampled = 2;
    static constexpr double MostSampled = 15;

    explicit SampleEstimator(QObject *parent = nullptr);
    ~SampleEstimator() override;

    /// Starts measuring `choices` on `source` (described) with the converter program
    /// `converterFile`; finished() follows.
    void start(const WindowChoices &choices, const MediaDescription &source, const QString &converterFile);
    void cancel();
    bool isRunning() const { return m_process != nullptr || m_outputProbe != nullptr; }

    /// Where the samples start for a source of `duration` seconds: evenly spread, each
    /// in the middle of its share; a single 0 when the source is too short to sample.
    static QList<double> SampleStarts(double duration);

    /// How long sample number `index` of a source of `duration` seconds is, in seconds.
    static double SampleLength(int index, double duration);

    /// Where the samples start once moved to just after the key frame nearest to them
    /// (`keyFrames`, in seconds, in any order): a converter that seeks decodes from the key
    /// frame before its stretch, which for far-apart key frames costs more than the
    /// stretch itself. The key frame after a start is taken when it is nearer and at most
    /// MostMovedForward away: always moving back would take every sample up to a whole
    /// key-frame interval early, and a source whose picture changes along it would be
    /// measured where it was simpler or busier. FFmpeg seeks a little before the time asked
    /// for (3/23 s, for streams with B-frames), so a sample starts PastKeyFrame after its
    /// key frame, or the seek would land on the key frame before that. A sample stays where
    /// it was when no key frame is near it, or when its key frame lies before the end of
    /// the sample before it.
    static constexpr double PastKeyFrame = 0.14;
    static constexpr double MostMovedForward = 5;
    static QList<double> KeyFrameStarts(const QList<double> &starts, double duration, const QList<double> &keyFrames);

    /// A packet as ffprobe printed it in its "flat" format ("packets.packet.N.pts_time=..."):
    /// its stream, time, size and place in the file (negative where not printed). `rest`,
    /// when given, gets the lines that are not packets' (the streams and the format).
    struct ProbedPacket
    {
        int stream = -1;
        std::optional<double> time;
        qint64 size = -1;
        qint64 pos = -1;
        bool key = false;
    };
    static QList<ProbedPacket> ProbedPackets(const QByteArray &flat, QByteArray *rest = nullptr);

    /// The times of the key frames of stream `streamIndex` among the packets ffprobe
    /// printed; packets without a time are left out.
    static QList<double> KeyFrameTimes(const QList<ProbedPacket> &packets, int streamIndex);

    /// How many times each sample's size counts, from the source's own bytes: a source
    /// stored at a steady quality spends bytes where its picture is busy, and so will the
    /// output. Each sample (placed at `starts`, of SampleLength) stands for its share of
    /// the source; the weight is the source's bytes a second over that share against those
    /// over the sample's own group of pictures, its non-key frames as busy as the sample's.
    /// The bytes over a share come from where the key frames of stream `videoStream` lie
    /// in the file (`packets`, and `fileSize` at the end); a sample's from its packets.
    /// A picture that grows ever busier along the source is thus not measured at two
    /// points alone. 1 where the packets do not tell; within [1/MostWeighed, MostWeighed].
    static QList<double> ComplexityWeights(const QList<ProbedPacket> &packets, int videoStream,
                                           const QList<double> &starts, double duration, qint64 fileSize);
    static constexpr double MostWeighed = 4;
    /// Where the source's key frames are looked up, besides around each sample: that many
    /// places spread evenly over it.
    static constexpr int PlacesLookedUp = 24;

    /// One measure of a converted sample: how much of the source it held, and what it
    /// cost (the seconds it took, or the bytes it wrote).
    struct SamplePoint
    {
        double sourceSeconds = 0;
        double value = 0;
        /// How many times the point counts for the share of the source it stands for.
        double weight = 1;
    };
    /// What converting `duration` seconds of source costs, from the samples' measures: a
    /// cost paid once (the converter's start-up; the headers and first key frame of a
    /// file) plus a rate, when the samples tell them apart; else in proportion. Negative
    /// without measures.
    static double Extrapolate(const QList<SamplePoint> &points, double duration);

    /// How long converting `duration` seconds of source takes, from the samples' timings
    /// and that of a stretch of a few frames (`startUp`): against it, each sample's extra
    /// seconds over its extra length give its pace, which stands for its share of the
    /// source, counted `weight` times, and what every conversion pays once is what the
    /// few frames took less their own encoding; in proportion, a copy's start-up would
    /// count once for every sample's length in the source. Each sample also waits for the
    /// encoder's look-ahead, which the whole conversion waits for once, so the paces run
    /// high: the slope through the samples, which leaves that wait out, is taken when it
    /// is lower. It comes from stretches that differ in place as much as in length, so it
    /// is believed down to LeastPaceShare of the paces' mean only. A start-up slower than
    /// the shortest sample, where the samples lie on a line, is taken from the line.
    /// Without a start-up measure, Extrapolate.
    static double ExtrapolateSeconds(const QList<SamplePoint> &timings, const SamplePoint &startUp, double duration);
    static constexpr double LeastPaceShare = 0.8;
    /// The length of the stretch that measures the start-up.
    static constexpr double StartUpLength = 0.1;

    /// The bytes of `duration` seconds of output, from the samples' sizes: what each sample
    /// paid once is, for a picture, mostly its first key frame, and the whole output pays
    /// it again at every key frame, `keyFrameSeconds` apart (0: once, as sound does).
    /// Samples that lie on no line tell a picture that changes along the source: each then
    /// stands for its own share of it, however long it is, or the longest (the last)
    /// would weigh more than the first by its length. The points' weights count either way.
    static double ExtrapolateBytes(const QList<SamplePoint> &points, double duration, double keyFrameSeconds);
    /// The same, with what the few frames of the start-up wrote (`startUp`): the headers
    /// and a key frame, which the output pays again at every key frame. Against it, each
    /// sample's extra bytes over its extra length are the flow of its share of the source,
    /// counted `weight` times; the flows' mean over the duration and the key frames give
    /// the size. A line through the samples alone would take for key frames what a
    /// picture that changes along the source spends at their places. Where the few frames
    /// weigh more than KeyFrameMost of the shortest sample, the key frame is most of what
    /// the samples hold, and the line through them, which has it as they encoded it, is
    /// taken when there is one; else the longest sample's flow, the least off by what the
    /// few frames miss of that key frame.
    static double ExtrapolateBytes(const QList<SamplePoint> &points, const SamplePoint &startUp, double duration,
                                   double keyFrameSeconds);
    static constexpr double KeyFrameMost = 0.5;
    /// The encoders' own distance between key frames, in frames.
    static constexpr double KeyFrameFrames = 250;

    /// Whether the samples after the shortest give way to one stretch of a whole interval
    /// between key frames (`keyFrameSeconds`): where the few frames of the start-up weigh
    /// more than KeyFrameMost of the shortest sample (`startUpBytes`, `shortestBytes`),
    /// the output is mostly key frames and what follows each, and how an encoder shares
    /// the bytes between the two over a whole interval is not what it does over a second
    /// or two: such samples' sizes were off by half or more, one way or the other, where
    /// a whole interval came within a fifth. Only where the interval is at most
    /// MostIntervalShare of the source (`duration`), which the stretch's conversion costs.
    static bool WantsWholeInterval(double startUpBytes, double shortestBytes, double keyFrameSeconds,
                                   double duration);
    static constexpr double MostIntervalShare = 0.1;
    /// The most `bytes` of output over `duration` seconds can weigh where the converter
    /// holds the picture's encoder under `bitsPerSecond` on average with a buffer of
    /// `bufferBits` (0: no ceiling), the other streams spending `otherBytesPerSecond`.
    /// A short sample starts with that buffer full, and may spend it on top of the rate,
    /// as the whole conversion can only once: a busy picture near the ceiling measured
    /// half again what the conversion then wrote.
    static double WithinCeiling(double bytes, double duration, qint64 bitsPerSecond, qint64 bufferBits,
                                double otherBytesPerSecond);
    /// The weight (ComplexityWeights) of a sample's size under a ceiling of
    /// `ceilingBytesPerSecond` (0: none): a share of the source busier than its sample
    /// raises the output's flow there only up to the ceiling, however many more bytes the
    /// source spends on it. A 1080p picture that grew ever more detailed was estimated at
    /// the ceiling, 22 % over its output, with the weights as the source had them.
    static double WeightWithinCeiling(const SamplePoint &point, double ceilingBytesPerSecond);
    /// How full the encoder's buffer is as each sample starts under a ceiling. Samples of a
    /// busy 1080p picture near the ceiling spent a fifth more a second than its conversion
    /// (up to 37 % more) when they started with it as full as a conversion starts it (nine
    /// tenths), a quarter less with a tenth, and 8 % less with half.
    static constexpr double BufferFillShare = 0.5;

    /// The seconds converted before each sample of a picture, which end in a key frame
    /// forced where the sample starts; the sample's bytes are counted from that key frame.
    /// With half a second (15 frames), a noisy 1080p picture's sample spent what the
    /// whole conversion spends over the same stretch, where without it it spent a fifth
    /// less; 0.1 s and 0.3 s did not bring it there.
    static constexpr double WarmUpLength = 0.5;

    /// What a sample converted after a warm-up wrote, from the converted file's packets
    /// as ffprobe printed them (`packets`, the picture's being stream `videoStream`) and
    /// the file's size: `bytes` counts from the key frame forced at `warmUp` seconds on,
    /// container included; `keyFrame` is that frame's size, `container` what the file
    /// holds besides packets, and `from` the frame's time. Invalid where the encoder made
    /// no key frame there (a frame flagged as one, or the stretch's largest): such a run
    /// counts whole, as a sample of its whole length.
    struct WarmedBytes
    {
        qint64 bytes = -1;
        qint64 keyFrame = 0;
        qint64 container = 0;
        double from = 0;
        /// The bytes of the other streams' packets from the key frame on (the sound's).
        qint64 otherStreams = 0;

        bool isValid() const { return bytes >= 0; }
    };
    static WarmedBytes BytesAfterWarmUp(const QList<ProbedPacket> &packets, int videoStream, double warmUp,
                                        qint64 fileSize);

    /// How far below the caller's priority the measure's prober and converters run.
    static constexpr int MeasureNiceness = 10;
    /// The reading of a converted sample's packets runs beside the next sample's
    /// conversion, as far below the caller as a process can go: below the converter.
    static constexpr int OutputProbeNiceness = 19;

    /// Measures and waits, for the command line.
    static MeasuredEstimate MeasureBlocking(const WindowChoices &choices, const MediaDescription &source,
                                            const QString &converterFile);

signals:
    void finished(const velmora::MeasuredEstimate &estimate);

private:
    void probeDone();
    QString keptProbePath() const;
    /// How far apart the output's key frames come: 0 without a picture.
    double keyFrameSeconds() const;
    void nextStep();
    /// Sampled sources first convert a few frames, to measure the start-up.
    bool measuringStartUp() const { return m_starts.size() > 1 && m_result.startUp.encodeSeconds < 0; }
    void convertSample(double start, double length, const QString &title, double warmUp = 0);
    void convertDone();
    /// Reads the next converted sample's packets, if none is being read.
    void probeNextOutput();
    /// Counts the sample just read from its warm-up's key frame on.
    void outputProbed();
    /// Puts a whole interval in the other sample's place where the shortest sample asks
    /// for one (WantsWholeInterval), stopping the other's conversion; false if it does not.
    bool takeWholeInterval();
    void fail(const QString &reason);
    void run(const QString &program, const QStringList &arguments, void (SampleEstimator::*then)(),
             const QProcessEnvironment &environment = {});
    std::unique_ptr<QProcess> startProcess(const QString &program, const QStringList &arguments,
                                           void (SampleEstimator::*then)(), const QProcessEnvironment &environment,
                                           int niceness);

    WindowChoices m_choices;
    MediaDescription m_source;
    QString m_converter;
    QList<double> m_starts;
    int m_current = 0;
    QString m_samplePath;
    double m_sampleDuration = 0;
    double m_warmUp = 0;
    /// A converted sample whose packets are still to be read: its place among the
    /// measured, its file and its warm-up.
    struct Unprobed
    {
        int index = -1;
        QString path;
        double warmUp = 0;
    };
    QList<Unprobed> m_unprobed;
    Unprobed m_probing;
    std::unique_ptr<QProcess> m_outputProbe;
    std::pair<qint64, qint64> m_ceiling{0, 0};
    double m_probeSeconds = 0;
    QList<double> m_weights;
    MeasuredEstimate m_result;
    bool m_videoCopied = false;
    /// The second sample is a whole interval between key frames, and the last.
    bool m_wholeInterval = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    QElapsedTimer m_clock;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::MeasuredEstimate)
