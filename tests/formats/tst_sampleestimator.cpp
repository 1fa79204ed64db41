// The measured estimate of quality-bound formats: where samples are taken, how their
// timings extrapolate, and the estimator against real conversions of made sources.
#include "commandline.h"
#include "converterlock.h"
#include "mediatools.h"
#include "sampleestimator.h"
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/resource.h>

using velmora::MeasuredEstimate;
using velmora::MediaDescription;
using velmora::MediaReader;
using velmora::SampleEstimator;
using Points = QList<SampleEstimator::SamplePoint>;

class tst_SampleEstimator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleStarts_data();
    void sampleStarts();
    void keyFrameStarts_data();
    void keyFrameStarts();
    void complexityWeights_data();
    void complexityWeights();
    void extrapolate_data();
    void extrapolate();
    void extrapolateSeconds_data();
    void extrapolateSeconds();
    void extrapolateBytes_data();
    void extrapolateBytes();
    void bytesAfterWarmUp_data();
    void bytesAfterWarmUp();
    void weightWithinCeiling_data();
    void weightWithinCeiling();
    void wantsWholeInterval_data();
    void wantsWholeInterval();
    void measuredAgainstTheRealConversion_data();
    void measuredAgainstTheRealConversion();
    void unreadableSourceGivesAReason();
    void measureRunsBelowTheCallersPriority();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<ConverterProcessesLock> m_lock;
};

void tst_SampleEstimator::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_lock = std::make_unique<ConverterProcessesLock>();
    struct Source
    {
        const char *name;
        const char *videoCodec;
        const char *audioCodec;
        int seconds;
    };
    // The phone's clip has the picture the H.264 preset writes, so that it is copied.
    for (const Source &source : {Source{"clip5.avi", "mpeg4", "mp3", 5}, Source{"clip24.avi", "mpeg4", "mp3", 24},
                                 Source{"phone24.mp4", "libx264", "aac", 24}}) {
        MediaTools::ClipSpec clip;
        clip.videoSize = QSize(320, 240);
        clip.videoCodec = QLatin1String(source.videoCodec);
        clip.pixelFormat = QStringLiteral("yuv420p");
        clip.audioCodec = QLatin1String(source.audioCodec);
        clip.grain = 20;
        clip.seconds = source.seconds;
        const MediaTools::ToolRun made = MediaTools::MakeClip(m_folder.filePath(QLatin1String(source.name)), clip);
        QVERIFY2(made.succeeded, made.errors.constData());
    }
    // A picture that barely moves, every frame detailed: its output is mostly key frames.
    const MediaTools::ToolRun made = MediaTools::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sierpinski=s=320x180:r=30:seed=7"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=330"), QStringLiteral("-t"), QStringLiteral("90"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-qp"), QStringLiteral("0"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         m_folder.filePath(QStringLiteral("fractal90.mp4"))});
    QVERIFY2(made.succeeded, made.errors.constData());
}

void tst_SampleEstimator::sampleStarts_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("starts");

    // 2 % of the source, at least 2 s and at most 15 s, in lengths of 1 and 2 parts, each
    // in the middle of its half.
    QTest::newRow("short: the whole source") << 7.9 << QList<double>{0};
    QTest::newRow("half a minute: 2 s") << 30.0 << QList<double>{7.5 - 1.0 / 3, 22.5 - 2.0 / 3};
    QTest::newRow("five minutes: 6 s") << 300.0 << QList<double>{74, 223};
    QTest::newRow("an hour: 15 s") << 3600.0 << QList<double>{897.5, 2695};
}

void tst_SampleEstimator::sampleStarts()
{
    QFETCH(double, duration);
    QFETCH(QList<double>, starts);
    const QList<double> computed = SampleEstimator::SampleStarts(duration);
    QCOMPARE(computed.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(qAbs(computed.at(i) - starts.at(i)) < 1e-9, qPrintable(QString::number(computed.at(i))));
    for (int i = 0; i < starts.size() && starts.size() > 1; ++i)
        QVERIFY(starts.at(i) + SampleEstimator::SampleLength(i, duration) <= duration);
}

namespace {

/// ffprobe's flat lines for packets of the video stream 0, each "time,flags".
QByteArray videoPackets(const QList<QByteArray> &packets)
{
    QByteArray flat;
    for (int i = 0; i < packets.size(); ++i) {
        const QList<QByteArray> fields = packets.at(i).split(',');
        const QByteArray prefix = "packets.packet." + QByteArray::number(i) + '.';
        flat += prefix + "stream_index=0\n" + prefix + "pts_time=\"" + fields.at(0) + "\"\n" + prefix + "flags=\""
                + fields.value(1) + "\"\n";
    }
    return flat;
}

} // namespace

void tst_SampleEstimator::keyFrameStarts_data()
{
    QTest::addColumn<QByteArray>("probed");
    QTest::addColumn<QList<double>>("starts");

    // Half a minute: samples of 2/3 and 4/3 s wanted at 7.17 and 21.83 s, moved to 0.14 s
    // past their nearest key frames, those after them at most 5 s on.
    const double first = 7.5 - 1.0 / 3;
    const double second = 22.5 - 2.0 / 3;
    QTest::newRow("key frames before the starts are nearer")
        << videoPackets({"0.000000,K_", "6.000000,K_", "20.000000,K_"}) << QList<double>{6.14, 20.14};
    QTest::newRow("a key frame at the start itself, printed rounded")
        << videoPackets({"7.166700,K_", "21.000000,K_"}) << QList<double>{7.3067, 21.14};
    QTest::newRow("key frames just after the starts are nearer")
        << videoPackets({"0.000000,K_", "8.000000,K_", "15.000000,K_", "23.000000,K_"})
        << QList<double>{8.14, 23.14};
    // 29 s would leave no room for the last 4/3 s: the key frame before is taken.
    QTest::newRow("none after a start fits in the source")
        << videoPackets({"20.000000,K_", "29.000000,K_"}) << QList<double>{first, 20.14};
    // Moving back would make two samples one: the later one stays and is decoded to.
    QTest::newRow("key frames 25 s apart") << videoPackets({"0.000000,K_", "0.000000,K_", "0.000000,K_"})
                                           << QList<double>{0.14, second};
    // As ffprobe prints a seek's first packets: the sound's among the picture's, and the
    // picture's that follow its key frame. Only the picture's key frames count.
    QTest::newRow("sound and later frames among them")
        << QByteArray("packets.packet.0.stream_index=1\npackets.packet.0.pts_time=\"4.500000\"\n"
                      "packets.packet.0.flags=\"K_\"\n"
                      "packets.packet.1.stream_index=0\npackets.packet.1.pts_time=\"3.000000\"\n"
                      "packets.packet.1.flags=\"K_\"\n"
                      "packets.packet.2.stream_index=0\npackets.packet.2.pts_time=\"3.033000\"\n"
                      "packets.packet.2.flags=\"__\"\n"
                      "streams.stream.0.index=0\nformat.duration=\"30.000000\"\n")
        << QList<double>{3.14, second};
    const QList<double> unmoved{first, second};
    QTest::newRow("a sound file: none") << QByteArray() << unmoved;
    QTest::newRow("no times") << videoPackets({"N/A,K_", "", "garbage"}) << unmoved;
    QTest::newRow("no key frames") << videoPackets({"4.000000,__", "14.000000,__"}) << unmoved;
}

void tst_SampleEstimator::keyFrameStarts()
{
    QFETCH(QByteArray, probed);
    QFETCH(QList<double>, starts);
    const QList<double> wanted = SampleEstimator::SampleStarts(30);
    const QList<double> moved =
        SampleEstimator::KeyFrameStarts(wanted, 30, SampleEstimator::KeyFrameTimes(SampleEstimator::ProbedPackets(probed), 0));
    QCOMPARE(moved.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(qAbs(moved.at(i) - starts.at(i)) < 1e-9, qPrintable(QString::number(moved.at(i))));
}

namespace {

/// ffprobe's flat lines for a 30 s source as it reads it at `times`: a picture of 10
/// frames a second in groups of `group` seconds, each key frame 5 times the size of the
/// other frames, which weigh `busy(t)` kB; a sound packet of 100 bytes with every frame.
/// `placed`: whether ffprobe prints where the packets lie.
template<typename Busy>
QByteArray readSource(Busy busy, const QList<std::pair<double, double>> &times, double group = 2, bool placed = true)
{
    struct Written
    {
        int stream;
        double time;
        qint64 size;
        qint64 pos;
        bool key;
    };
    QList<Written> file;
    qint64 pos = 4000;
    for (int frame = 0; frame < 300; ++frame) {
        const double time = frame / 10.0;
        const bool key = std::fmod(time + 1e-9, group) < 1e-6;
        file.append({1, time, 100, pos, true});
        pos += 100;
        const qint64 size = qint64(busy(time) * 1000 * (key ? 5 : 1));
        file.append({0, time, size, pos, key});
        pos += size;
    }
    QByteArray flat;
    int number = 0;
    for (const auto &[from, to] : times) {
        // A read starts at the key frame at or before its time.
        double start = 0;
        for (const Written &packet : std::as_const(file)) {
            if (packet.stream == 0 && packet.key && packet.time <= from + 1e-9)
                start = packet.time;
        }
        // A read of a few packets: those of its key frame's first few tenths of a second.
        const double end = to < 0 ? start + 0.3 : to;
        for (const Written &packet : std::as_const(file)) {
            if (packet.time < start - 1e-9 || packet.time > end)
                continue;
            const QByteArray prefix = "packets.packet." + QByteArray::number(number++) + '.';
            flat += prefix + "stream_index=" + QByteArray::number(packet.stream) + '\n';
            flat += prefix + "pts_time=\"" + QByteArray::number(packet.time, 'f', 6) + "\"\n";
            flat += prefix + "size=\"" + QByteArray::number(packet.size) + "\"\n";
            flat += prefix + "pos=\"" + (placed ? QByteArray::number(packet.pos) : QByteArray("N/A")) + "\"\n";
            flat += prefix + "flags=\"" + (packet.key ? "K_" : "__") + "\"\n";
        }
    }
    return flat + "format.size=\"" + QByteArray::number(pos) + "\"\n";
}

/// As the estimator reads a 30 s source: its samples' stretches and 24 places, 1.25 s apart.
QList<std::pair<double, double>> estimatorsReads()
{
    QList<std::pair<double, double>> reads{{7.17, 13.47}, {21.83, 28.81}};
    for (int place = 0; place < 24; ++place)
        reads.append({place * 1.25, -1});
    return reads;
}

qint64 fileSizeOf(const QByteArray &flat)
{
    const int at = flat.lastIndexOf("format.size=\"");
    return flat.mid(at + 13).chopped(2).toLongLong();
}

} // namespace

void tst_SampleEstimator::complexityWeights_data()
{
    QTest::addColumn<QByteArray>("probed");
    QTest::addColumn<QList<double>>("weights");

    // Samples of 2/3 and 4/3 s just after the key frames at 8 and 22 s, standing for 0-15
    // and 15-30 s.
    const auto steady = [](double) { return 1.0; };
    const QList<double> even{1, 1};
    QTest::newRow("steady: each as it is") << readSource(steady, estimatorsReads()) << even;
    // Key frames five times the others' size every second weigh more of the source's
    // bytes than every 2 s; the samples' own groups count them alike.
    QTest::newRow("steady, key frames every second") << readSource(steady, estimatorsReads(), 1) << even;
    // The first share is four times as busy over a third of it, away from its sample: its
    // 395 kB over 15 s against its sample's group, 26 kB over 2 s. The other is as its
    // sample.
    const auto busyEnds = [](double t) { return t < 2.5 || (t >= 10 && t < 12.5) ? 4.0 : 1.0; };
    const QList<double> busyFirst{395.0 / 15 / 13, 1};
    QTest::newRow("busy away from the first sample") << readSource(busyEnds, estimatorsReads()) << busyFirst;
    // Ever busier: each sample, in the middle of its share, stands for it.
    const auto rising = [](double t) { return 1 + t / 10; };
    QTest::newRow("ever busier") << readSource(rising, estimatorsReads()) << even;
    // A still picture where the sound is all: nothing to weigh.
    const auto still = [](double) { return 0.01; };
    QTest::newRow("a still picture and its sound") << readSource(still, estimatorsReads()) << even;
    const auto quietFirst = [](double t) { return t < 14 && (t < 8 || t >= 10) ? 100.0 : 1.0; };
    QTest::newRow("far busier than its sample: bounded") << readSource(quietFirst, estimatorsReads())
                                                         << QList<double>{SampleEstimator::MostWeighed, 1};
    QTest::newRow("no places printed") << readSource(busyEnds, estimatorsReads(), 2, false) << even;
    // The first sample's frames partly read, at a place: they tell as much.
    QTest::newRow("the samples' stretches partly read")
        << readSource(busyEnds, estimatorsReads().mid(2)) << busyFirst;
    const QList<std::pair<double, double>> farPlaces{{0, -1}, {10, -1}, {20, -1}, {29, -1}};
    QTest::newRow("the samples' stretches not read") << readSource(busyEnds, farPlaces) << even;
    QTest::newRow("nothing read") << QByteArray() << even;
}

void tst_SampleEstimator::complexityWeights()
{
    QFETCH(QByteArray, probed);
    QFETCH(QList<double>, weights);
    const QList<double> starts{8.14, 22.14};
    const QList<double> computed = SampleEstimator::ComplexityWeights(SampleEstimator::ProbedPackets(probed), 0, starts,
                                                                      30, probed.isEmpty() ? -1 : fileSizeOf(probed));
    QCOMPARE(computed.size(), weights.size());
    // Within a few per cent: a sample's frames are not all of its group's.
    for (int i = 0; i < weights.size(); ++i)
        QVERIFY2(qAbs(computed.at(i) - weights.at(i)) < 0.06 * weights.at(i),
                 qPrintable(QStringLiteral("sample %1: %2").arg(i).arg(computed.at(i))));
}

void tst_SampleEstimator::extrapolate_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("value");

    QTest::newRow("start-up paid once") << Points{{1, 1.5}, {2, 2}, {3, 2.5}} << 30.0 << 16.0;
    QTest::newRow("no start-up") << Points{{1, 0.25}, {2, 0.5}, {3, 0.75}} << 100.0 << 25.0;
    // Short samples of a still picture: each starts with a key frame of 13 kB.
    QTest::newRow("bytes: a first key frame counted once")
        << Points{{1.5, 42842}, {3, 70468}, {4.5, 100817}} << 300.0 << 5810900.666666667;
    // Samples of a third of a second: still three lengths, still a line.
    QTest::newRow("short samples") << Points{{1.0 / 3, 1.4}, {2.0 / 3, 1.7}, {1, 2.0}} << 60.0 << 1.1 + 0.9 * 60;
    QTest::newRow("equal samples: in proportion") << Points{{2, 1}, {2, 1.2}, {2, 0.8}} << 60.0 << 30.0;
    QTest::newRow("a line below zero: in proportion") << Points{{1, 0.1}, {2, 1.1}, {3, 2.1}} << 60.0 << 33.0;
    QTest::newRow("one sample, the whole source") << Points{{5, 2}} << 5.0 << 2.0;
    QTest::newRow("none") << Points{} << 5.0 << -1.0;
}

void tst_SampleEstimator::extrapolate()
{
    QFETCH(Points, points);
    QFETCH(double, duration);
    QFETCH(double, value);
    const double extrapolated = SampleEstimator::Extrapolate(points, duration);
    QVERIFY2(qAbs(extrapolated - value) < 1e-6 * qMax(1.0, value), qPrintable(QString::number(extrapolated, 'f', 3)));
}

void tst_SampleEstimator::extrapolateSeconds_data()
{
    QTest::addColumn<Points>("timings");
    QTest::addColumn<SampleEstimator::SamplePoint>("startUp");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("seconds");

    // Paces of 0.5, 2 and 1 s a second against a start-up of 1 s for 0.1 s: 1.17 s a
    // second, and 0.88 s paid once. The slope through the samples, 1.2, is above the
    // mean: what raised it can only be the samples' places.
    QTest::newRow("slope above the paces' mean: the mean")
        << Points{{0.5, 1.2}, {1, 2.8}, {1.5, 2.4}} << SampleEstimator::SamplePoint{0.1, 1.0} << 60.0
        << 1.0 - 0.1 * 3.5 / 3 + 3.5 / 3 * 60;
    // 2 s a second, and each sample waits 0.2 s more for the encoder's look-ahead: against
    // the start-up, the paces would say 2.29 s a second; the slope says 2.
    QTest::newRow("samples that each wait for the look-ahead: the slope")
        << Points{{0.5, 1.5}, {1, 2.5}, {1.5, 3.5}} << SampleEstimator::SamplePoint{0.1, 0.5} << 60.0
        << 0.5 - 0.1 * 2 + 2.0 * 60;
    // Paces of 2.5, 1.33 and 0.93 (mean 1.59); the slope, 0.3, is the places' doing: no
    // lower than 0.8 of the mean, 1.27 s a second.
    QTest::newRow("slope far below the paces: bounded")
        << Points{{0.5, 2.0}, {1, 2.2}, {1.5, 2.3}} << SampleEstimator::SamplePoint{0.1, 1.0} << 60.0
        << 1.0 - 0.1 * (0.8 * (2.5 + 1.2 / 0.9 + 1.3 / 1.4) / 3) + 0.8 * (2.5 + 1.2 / 0.9 + 1.3 / 1.4) / 3 * 60;
    // The same samples, the first standing for a share of the source twice as busy as
    // itself: its pace counts twice, and the mean is 2.42; the slope is bounded by it.
    QTest::newRow("a sample of a busier share: its pace weighed")
        << Points{{0.5, 2.0, 2}, {1, 2.2}, {1.5, 2.3}} << SampleEstimator::SamplePoint{0.1, 1.0} << 60.0
        << 1.0 - 0.1 * (0.8 * (5 + 1.2 / 0.9 + 1.3 / 1.4) / 3) + 0.8 * (5 + 1.2 / 0.9 + 1.3 / 1.4) / 3 * 60;
    // A start-up held up by the machine (1.095 s, slower than the 0.6 s sample): the line
    // through the samples, 0.4157 + 0.3783 s a second, says 0.4535 s for its 0.1 s; the
    // paces against that, weighed, are 0.445, 0.337 and 0.406, their mean 0.396, and the
    // slope, 0.378, is within 0.8 of it. Against the 1.095 s, the paces were below zero,
    // and the whole took 1.3 s for 120 s of source.
    QTest::newRow("a start-up slower than the shortest sample: from the line")
        << Points{{0.6, 0.668, 1.038}, {1.2, 0.819, 1.013}, {1.8, 1.122, 1.032}}
        << SampleEstimator::SamplePoint{0.1, 1.095} << 120.0 << 0.4156667 + 0.3783333 * 120;
    // A whole interval between key frames, measured alone: its pace, with no slope.
    QTest::newRow("one whole interval: its pace")
        << Points{{8.317, 5.454}} << SampleEstimator::SamplePoint{0.1, 0.515} << 90.0
        << 0.515 + (5.454 - 0.515) / 8.217 * (90 - 0.1);
    // Copying 40 s of picture and sound: the samples take what the few frames take, and so
    // does the whole (0.6 s here, where in proportion to the samples it would be 6.8 s).
    QTest::newRow("samples no slower than the start-up: what starting takes")
        << Points{{0.5, 0.163}, {1, 0.145}, {1.5, 0.205}} << SampleEstimator::SamplePoint{0.1, 0.184} << 40.0
        << 0.184;
    QTest::newRow("no start-up measured: a line through the samples")
        << Points{{1, 1.5}, {2, 2}, {3, 2.5}} << SampleEstimator::SamplePoint{0, -1} << 30.0 << 16.0;
    QTest::newRow("the source converted whole") << Points{{5, 2}} << SampleEstimator::SamplePoint{0, -1} << 5.0 << 2.0;
}

void tst_SampleEstimator::extrapolateSeconds()
{
    QFETCH(Points, timings);
    QFETCH(SampleEstimator::SamplePoint, startUp);
    QFETCH(double, duration);
    QFETCH(double, seconds);
    const double extrapolated = SampleEstimator::ExtrapolateSeconds(timings, startUp, duration);
    QVERIFY2(qAbs(extrapolated - seconds) < 1e-6 * qMax(1.0, seconds), qPrintable(QString::number(extrapolated, 'f', 3)));
}

void tst_SampleEstimator::extrapolateBytes_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<QList<double>>("startUp"); // seconds and bytes, or none
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("keyFrameSeconds");
    QTest::addColumn<double>("bytes");

    const QList<double> none;
    // A cellular automaton scrolling by: a detailed key frame of 294 kB, then cheap
    // pictures at 46 kB/s; 150 s with key frames every 250 frames at 30 fps hold 18 of them.
    const Points automaton{{0.75, 322132}, {1.5, 374106}, {2.25, 390537}};
    QTest::newRow("key frames paid again") << automaton << none << 150.0 << 250.0 / 30 << 12129860.0;
    QTest::newRow("sound: paid once") << automaton << none << 150.0 << 0.0 << 7134353.3;
    QTest::newRow("shorter than a key frame's distance: once") << automaton << none << 5.0 << 250.0 / 30 << 521870.0;
    // No line: each sample's rate (1400, 600 and 433 bytes a second) for a third of 90 s.
    const Points noLine{{0.5, 700}, {1, 600}, {1.5, 650}};
    QTest::newRow("no line: each sample for its share") << noLine << none << 90.0 << 250.0 / 30 << 73000.0;
    QTest::newRow("no line, weighed: 2, 1 and 1 times") << Points{{0.5, 700, 2}, {1, 600}, {1.5, 650}} << none << 90.0
                                                       << 250.0 / 30 << 115000.0;
    // Cellular life thins out along the source: the samples' sizes tell their places, not
    // their lengths. A line through them would take nearly all for key frames; in
    // proportion to their lengths, the last and sparsest would count three times the first.
    const Points life{{0.5, 696765}, {1, 633258}, {1.5, 710789}};
    QTest::newRow("samples far from a line: each for its share") << life << none << 90.0 << 250.0 / 30 << 75019420.0;

    // The start-up's few frames, the automaton's key frame and 4.6 kB of its flow, are
    // most of its shortest sample: the line through the samples, 294 kB 18 times over
    // 150 s, and 46 kB/s.
    const QList<double> automatonStart{0.1, 298600};
    const Points automatonSamples{{0.75, 328500}, {1.5, 363000}, {2.25, 397500}};
    QTest::newRow("start-up: key frames paid again") << automatonSamples << automatonStart << 150.0 << 250.0 / 30
                                                     << 12192000.0;
    QTest::newRow("start-up, sound: paid once") << automatonSamples << automatonStart << 150.0 << 0.0 << 7194000.0;
    // Life's few frames are no dearer than its others: no key frame to speak of, however
    // the samples lie.
    QTest::newRow("start-up: life, each sample's flow for its share")
        << life << QList<double>{0.1, 140000} << 90.0 << 250.0 / 30 << 71097335.2;
    QTest::newRow("start-up: weighed flows")
        << Points{{0.5, 221892, 0.987}, {1, 1985982, 0.595}, {1.5, 3424488, 0.809}} << QList<double>{0.1, 30000} << 60.0
        << 250.0 / 30 << 74562881.6;
    // As much a key frame, but the samples on no line: the flow against the few frames of
    // the longest sample, 107 kB/s (their mean, 147 kB/s, would be 3.7 MB more).
    QTest::newRow("start-up: a key frame most of the samples, no line: the longest's flow")
        << Points{{0.5, 400000}, {1, 380000}, {1.5, 450000}} << QList<double>{0.1, 300000} << 90.0 << 250.0 / 30
        << 12767142.9;
    QTest::newRow("start-up: the same, the longest weighed")
        << Points{{1.5, 450000, 0.5}, {0.5, 400000}, {1, 380000}} << QList<double>{0.1, 300000} << 90.0 << 250.0 / 30
        << (300000 - 0.1 * 150000 / 1.4 * 0.5) * 10.8 + 150000 / 1.4 * 0.5 * 90;
    QTest::newRow("a start-up as long as a sample: as without") << noLine << QList<double>{0.5, 100} << 90.0
                                                               << 250.0 / 30 << 73000.0;
}

void tst_SampleEstimator::extrapolateBytes()
{
    QFETCH(Points, points);
    QFETCH(QList<double>, startUp);
    QFETCH(double, duration);
    QFETCH(double, keyFrameSeconds);
    QFETCH(double, bytes);
    const double extrapolated =
        startUp.isEmpty() ? SampleEstimator::ExtrapolateBytes(points, duration, keyFrameSeconds)
                          : SampleEstimator::ExtrapolateBytes(points, {startUp.at(0), startUp.at(1)}, duration,
                                                              keyFrameSeconds);
    QVERIFY2(qAbs(extrapolated - bytes) < 1, qPrintable(QString::number(extrapolated, 'f', 1)));
}

namespace {

/// A warmed run's packets as ffprobe prints them: a picture (stream 0) at 10 frames a second
/// whose frames weigh `frames` bytes each, key frames flagged as `keyAt` says, and its
/// sound (stream 1) in packets of 100 bytes every 0.05 s.
QList<SampleEstimator::ProbedPacket> warmedRun(const QList<qint64> &frames, const QList<int> &keyAt)
{
    QList<SampleEstimator::ProbedPacket> packets;
    for (int i = 0; i < frames.size(); ++i) {
        packets.append({0, i / 10.0, frames.at(i), -1, keyAt.contains(i)});
        packets.append({1, i / 10.0, 100, -1, true});
        packets.append({1, i / 10.0 + 0.05, 100, -1, true});
    }
    return packets;
}

} // namespace

void tst_SampleEstimator::bytesAfterWarmUp_data()
{
    QTest::addColumn<QList<qint64>>("frames");
    QTest::addColumn<QList<int>>("keyAt");
    QTest::addColumn<double>("warmUp");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("keyFrame");

    // A warm-up of 0.5 s: five frames, then the forced key frame and four more. The file
    // holds 1000 bytes besides its packets; the warm-up's packets, 5 frames and 10 sound
    // packets, are what is not counted.
    const QList<qint64> frames{3000, 500, 500, 500, 500, 4000, 600, 600, 600, 600};
    QTest::newRow("key frame flagged") << frames << QList<int>{0, 5} << 0.5 << qint64(1000 + 6400 + 1000) << qint64(4000);
    // As one encoder makes it, a picture of its own that is not flagged.
    QTest::newRow("a picture of its own, not flagged") << frames << QList<int>{0} << 0.5 << qint64(8400) << qint64(4000);
    // Between two frames, the key frame is the one after.
    QTest::newRow("asked between two frames") << frames << QList<int>{0, 5} << 0.45 << qint64(8400) << qint64(4000);
    // An encoder that ignores the request makes an ordinary frame there.
    QList<qint64> ignored = frames;
    ignored[5] = 600;
    ignored[7] = 900;
    QTest::newRow("request ignored") << ignored << QList<int>{0} << 0.5 << qint64(-1) << qint64(0);
    QTest::newRow("run shorter than its warm-up") << frames.mid(0, 4) << QList<int>{0} << 0.5 << qint64(-1)
                                                  << qint64(0);
}

void tst_SampleEstimator::bytesAfterWarmUp()
{
    QFETCH(QList<qint64>, frames);
    QFETCH(QList<int>, keyAt);
    QFETCH(double, warmUp);
    QFETCH(qint64, bytes);
    QFETCH(qint64, keyFrame);
    const QList<SampleEstimator::ProbedPacket> packets = warmedRun(frames, keyAt);
    qint64 packetBytes = 0;
    for (const SampleEstimator::ProbedPacket &packet : packets)
        packetBytes += packet.size;
    const SampleEstimator::WarmedBytes warmed =
        SampleEstimator::BytesAfterWarmUp(packets, 0, warmUp, packetBytes + 1000);
    QCOMPARE(warmed.bytes, bytes);
    if (!warmed.isValid())
        return;
    QCOMPARE(warmed.keyFrame, keyFrame);
    QCOMPARE(warmed.container, qint64(1000));
    QCOMPARE(warmed.from, 0.5);
}

void tst_SampleEstimator::weightWithinCeiling_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("ceiling");
    QTest::addColumn<double>("within");

    // A sample of 1 s; the ceiling in bytes a second.
    QTest::newRow("no ceiling") << 2e6 << 1.8 << 0.0 << 1.8;
    QTest::newRow("far under it") << 1e5 << 1.8 << 2.5e6 << 1.8;
    QTest::newRow("raised up to it") << 2e6 << 1.8 << 2.5e6 << 1.25;
    // A sample over it spent its buffer; a quieter share lowers it as it did.
    QTest::newRow("the sample over it") << 3e6 << 1.4 << 2.5e6 << 1.0;
    QTest::newRow("a quieter share") << 3e6 << 0.7 << 2.5e6 << 0.7;
}

void tst_SampleEstimator::weightWithinCeiling()
{
    QFETCH(double, bytes);
    QFETCH(double, weight);
    QFETCH(double, ceiling);
    QFETCH(double, within);
    QCOMPARE(SampleEstimator::WeightWithinCeiling({1, bytes, weight}, ceiling), within);
}

void tst_SampleEstimator::wantsWholeInterval_data()
{
    QTest::addColumn<double>("startUpBytes");
    QTest::addColumn<double>("shortestBytes");
    QTest::addColumn<double>("keyFrameSeconds");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("wanted");

    QTest::newRow("the key frame most of the shortest") << 150000.0 << 200000.0 << 250.0 / 30 << 90.0 << true;
    QTest::newRow("the key frame a small part") << 9000.0 << 26000.0 << 250.0 / 30 << 120.0 << false;
    QTest::newRow("an interval too much of the source") << 150000.0 << 200000.0 << 250.0 / 30 << 80.0 << false;
    QTest::newRow("sound alone") << 3000.0 << 4000.0 << 0.0 << 300.0 << false;
}

void tst_SampleEstimator::wantsWholeInterval()
{
    QFETCH(double, startUpBytes);
    QFETCH(double, shortestBytes);
    QFETCH(double, keyFrameSeconds);
    QFETCH(double, duration);
    QFETCH(bool, wanted);
    QCOMPARE(SampleEstimator::WantsWholeInterval(startUpBytes, shortestBytes, keyFrameSeconds, duration), wanted);
}

void tst_SampleEstimator::measuredAgainstTheRealConversion_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("wholeInterval");
    // Each sample follows a warm-up that ends in a forced key frame; a copied picture has
    // none to force.
    QTest::addColumn<bool>("warmed");
    QTest::addColumn<double>("tolerance");

    // A short source is converted whole, so the estimate is the output's own size.
    QTest::newRow("short, H.264") << "clip5.avi" << "MP4 H.264 + AAC (tamaño original)" << 1 << false << false
                                  << 0.02;
    QTest::newRow("two samples, H.264") << "clip24.avi" << "MP4 H.264 + AAC (tamaño original)" << 2 << false << true
                                        << 0.25;
    QTest::newRow("two samples, VP9") << "clip24.avi" << "WebM VP9 + Opus (tamaño original)" << 2 << false << true
                                      << 0.25;
    // Short samples of a copied picture would each count a whole key frame.
    QTest::newRow("two samples, the picture copied")
        << "phone24.mp4" << "MP4 H.264 + AAC (tamaño original)" << 2 << false << false << 0.15;
    // Samples of a second or two would miss how the encoder shares its bytes over a
    // whole interval between key frames.
    QTest::newRow("mostly key frames: the shortest sample and a whole interval")
        << "fractal90.mp4" << "MP4 H.264 + AAC (tamaño original)" << 2 << true << true << 0.25;
}

void tst_SampleEstimator::measuredAgainstTheRealConversion()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    QFETCH(int, samples);
    QFETCH(bool, wholeInterval);
    QFETCH(bool, warmed);
    QFETCH(double, tolerance);

    const QString path = m_folder.filePath(source);
    const MediaDescription description = MediaReader::ReadBlocking(path);
    QVERIFY(description.isDescribed());
    WindowChoices choices;
    choices.format = format;

    SampleEstimator estimator;
    QSignalSpy spy(&estimator, &SampleEstimator::finished);
    estimator.start(choices, description, QStringLiteral(VELMORA_CONVERTER_FILE));
    QVERIFY(estimator.isRunning());
    QVERIFY(spy.wait(300000));
    const MeasuredEstimate estimate = spy.takeFirst().at(0).value<MeasuredEstimate>();
    QVERIFY2(estimate.isValid(), qPrintable(estimate.reason));
    QCOMPARE(estimate.samples, samples);
    QVERIFY(estimate.seconds > 0);
    QVERIFY(!estimator.isRunning());
    // What was sampled is what the converter said it read: the 2/3 + 4/3 s asked for, less
    // what lies before the first frame at or after the end of each warm-up (here 25 fps).
    if (samples > 1 && !wholeInterval)
        QVERIFY2(qAbs(estimate.sampledSeconds - 2) < 0.1, qPrintable(QString::number(estimate.sampledSeconds)));
    // A whole interval is 250 frames, here 8.33 s; the frame at its end is left out.
    if (wholeInterval) {
        QVERIFY2(qAbs(estimate.measured.last().sourceSeconds - 249.0 / 30) < 0.05,
                 qPrintable(QString::number(estimate.measured.last().sourceSeconds)));
    }
    // The warm-up's key frame is what the samples paid once.
    for (const MeasuredEstimate::Sample &sample : estimate.measured) {
        QVERIFY2(warmed ? qAbs(sample.warmUpSeconds - SampleEstimator::WarmUpLength) < 0.04
                        : sample.warmUpSeconds == 0,
                 qPrintable(QString::number(sample.warmUpSeconds)));
    }
    QCOMPARE(estimate.keyFrame.bytes > 0, warmed);
    // Sampled sources measure the converter's start-up on a few frames; a whole one needs none.
    QCOMPARE(estimate.startUp.encodeSeconds > 0, samples > 1);
    if (samples > 1)
        QVERIFY2(estimate.startUp.sourceSeconds > 0 && estimate.startUp.sourceSeconds < 0.5,
                 qPrintable(QString::number(estimate.startUp.sourceSeconds)));

    // The same conversion of the whole source.
    QTemporaryDir output;
    choices.sourceFile = path;
    choices.destFolder = output.path() + u'/';
    choices.fileTitle = source;
    JobOptions options;
    QVERIFY(AssembleRequest(format, choices, options));
    QStringList command = SplitCommandLine(ComposeCommandLine(QStringLiteral(VELMORA_CONVERTER_FILE), options, true));
    const QString program = command.takeFirst();
    const MediaTools::ToolRun run = MediaTools::RunTool(program, command, 300000);
    QVERIFY2(run.succeeded, run.errors.constData());
    const qint64 actual = QFileInfo(options.text(JobField::DestFile)).size();
    QVERIFY(actual > 0);
    const double error = qAbs(double(estimate.bytes) - double(actual)) / double(actual);
    QVERIFY2(error <= tolerance,
             qPrintable(QStringLiteral("estimated %1 bytes, wrote %2").arg(estimate.bytes).arg(actual)));
}

void tst_SampleEstimator::unreadableSourceGivesAReason()
{
    WindowChoices choices;
    choices.format = QStringLiteral("MP4 H.264 + AAC (tamaño original)");
    const MeasuredEstimate estimate = SampleEstimator::MeasureBlocking(
        choices, MediaDescription::Failed(QStringLiteral("x.avi"), velmora::DescriptionFailure::Missing),
        QStringLiteral(VELMORA_CONVERTER_FILE));
    QVERIFY(!estimate.isValid());
    QVERIFY2(estimate.reason.contains(QLatin1String("duration is unknown")), qPrintable(estimate.reason));
}

void tst_SampleEstimator::measureRunsBelowTheCallersPriority()
{
    // A converter that says at what priority it runs, and refuses the sample.
    QTemporaryDir dir;
    const QString told = dir.filePath(QStringLiteral("niceness"));
    const QString converter = dir.filePath(QStringLiteral("converter"));
    // The 19th field of /proc's stat line is the niceness.
    QVERIFY(writeFile(converter, QStringLiteral("#!/bin/sh\ncut -d' ' -f19 /proc/$$/stat > '%1'\nexit 1\n")
                                     .arg(told)
                                     .toUtf8()));
    QVERIFY(QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const MediaDescription description = MediaReader::ReadBlocking(m_folder.filePath(QStringLiteral("clip5.avi")));
    QVERIFY(description.isDescribed());
    WindowChoices choices;
    choices.format = QStringLiteral("MP4 H.264 + AAC (tamaño original)");
    const MeasuredEstimate estimate = SampleEstimator::MeasureBlocking(choices, description, converter);
    QVERIFY(!estimate.isValid());

    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (own >= 19)
        QSKIP("this test already runs at the lowest priority");
    bool read = false;
    const int converters = readFile(told).trimmed().toInt(&read);
    QVERIFY2(read, "the converter told no priority");
    QVERIFY2(converters > own, qPrintable(QStringLiteral("the converter ran at %1, the caller at %2").arg(converters).arg(own)));
    QCOMPARE(converters, std::min(19, own + SampleEstimator::MeasureNiceness));
}

QTEST_GUILESS_MAIN(tst_SampleEstimator)
#include "tst_sampleestimator.moc"
