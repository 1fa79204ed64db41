// What an output will weigh, from the format's bitrates and the source's description:
// a table of formats and sources worked out by hand, and the size-limited presets
// held to the converter's own plan for the same sources.
#include "optioncatalogues.h"
#include "outputestimate.h"
#include "recipes.h"

#include <QTest>

using velmora::MediaDescription;
using velmora::OutputEstimate;
using velmora::StreamDescription;
using Basis = OutputEstimate::Basis;

// Holds EstimateOutput to known answers without opening any media file: small builders make the
// window's choices and the source's description, and each test hands both to the estimator. Two
// tests read hand-written tables, one of cases that have a size and one of cases that must give a
// reason instead. The third takes no expected figures: it describes one source twice, as
// MediaFacts for PlanRecipe and as a MediaDescription for the estimator, and compares the results.
// Basis and WindowChoices travel through the tables as QVariants, so both are declared as
// metatypes.
Q_DECLARE_METATYPE(Basis)
Q_DECLARE_METATYPE(WindowChoices)

namespace {

/// A described source: a video stream when `height` is above 0, a sound stream when `channels` is.
MediaDescription source(double duration, int height, int channels, const QString &audioCodec = QStringLiteral("mp3"),
                        qint64 audioBitrate = 0, qint64 videoBitrate = 0)
{
    MediaDescription description;
    description.file = QStringLiteral("source.mkv");
    description.container = QStringLiteral("matroska,webm");
    description.duration = duration;
    // An arbitrary size that matches no bitrate sum below. Only the row that copies the whole
    // source expects it back, so a size taken from here by mistake would show in the others.
    description.size = 123'456'789;
    if (height > 0) {
        StreamDescription video;
        video.kind = StreamDescription::Kind::Video;
        video.index = 0;
        video.codec = QStringLiteral("h264");
        // Integer division: 480 lines give 853, 1080 give 1920. The comparison with PlanRecipe
        // repeats this expression, and the two must stay alike.
        video.width = height * 16 / 9;
        video.height = height;
        video.frameRate = 25;
        // Left at 0, the rate counts as unknown: the row that copies video with this default
        // expects "video bitrate is unknown".
        video.bitRate = videoBitrate;
        description.streams << video;
    }
    if (channels > 0) {
        StreamDescription audio;
        audio.kind = StreamDescription::Kind::Audio;
        // The list's size before appending is the next free index: 1 after a video stream, 0 when
        // the sound is alone.
        audio.index = int(description.streams.size());
        audio.codec = audioCodec;
        audio.sampleRate = 44100;
        audio.channels = channels;
        audio.bitRate = audioBitrate;
        description.streams << audio;
    }
    return description;
}

WindowChoices preset(const QString &name)
{
    WindowChoices choices;
    choices.format = name;
    return choices;
}

// Bitrates are the window's text, in kb/s: "2000" is expected back as 2'000'000 bits a second.
// Rows that need other sound settings change the returned value.
WindowChoices custom(const QString &videoCodec, const QString &videoBitrate, const QString &audioCodec,
                     const QString &audioBitrate, const QString &extension = QStringLiteral(".avi"))
{
    WindowChoices choices;
    choices.format = OptionCatalogues::CustomFormat;
    choices.videoCodec = videoCodec;
    choices.videoBitrate = videoBitrate;
    choices.audioCodec = audioCodec;
    choices.audioBitrate = audioBitrate;
    choices.audioSamples = QStringLiteral("44100");
    choices.frameRate = QStringLiteral("25");
    choices.frameSize = QStringLiteral("640x480");
    choices.extension = extension;
    choices.stereo = true;
    return choices;
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus _data, so the
// names must stay paired.
class tst_OutputEstimate : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void noSize_data();
    void noSize();
    void sizeLimitSpendsWhatTheRecipeSpends_data();
    void sizeLimitSpendsWhatTheRecipeSpends();
};

// Where bitrates decide, bytes are (video + audio) × seconds / 8. The first row: (1'200'000 +
// 80'000) × 60 / 8 = 9'600'000.
void tst_OutputEstimate::arithmetic_data()
{
    QTest::addColumn<WindowChoices>("choices");
    QTest::addColumn<MediaDescription>("source");
    QTest::addColumn<Basis>("basis");
    // Values must have exactly the column's type, in the columns' order, which is why the numbers
    // below end in LL: a plain int would not match qint64.
    QTest::addColumn<qint64>("videoBitrate");
    QTest::addColumn<qint64>("audioBitrate");
    QTest::addColumn<qint64>("bytes");

    const auto rates = Basis::Bitrates;
    QTest::newRow("device preset, picture and sound")
        << preset("iPOD Video2 (640x480) MPEG4") << source(60, 720, 2) << rates << 1'200'000LL << 80'000LL << 9'600'000LL;
    QTest::newRow("device preset on a source without picture")
        << preset("iPOD Video2 (640x480) MPEG4") << source(60, 0, 2) << rates << 0LL << 80'000LL << 600'000LL;
    QTest::newRow("device preset on a source without sound")
        << preset("iPOD Video2 (640x480) MPEG4") << source(60, 720, 0) << rates << 1'200'000LL << 0LL << 9'000'000LL;
    QTest::newRow("MP3 container leaves the picture out, LAME's default 128 kb/s")
        << preset("iPOD Nano (MP3)") << source(60, 720, 2) << rates << 0LL << 128'000LL << 960'000LL;
    // The source's own sound would be 44100 × 16 × 1 = 705'600 bits a second. The row expects
    // 1'312'000, so the rate does not follow the source's. Over 10 s: 1'312'000 × 10 / 8 =
    // 1'640'000 bytes.
    QTest::newRow("PCM takes rate × 16 bits × channels")
        << preset("WAVE Sound (WAV)") << source(10, 0, 1) << rates << 0LL << 1'312'000LL << 1'640'000LL;
    QTest::newRow("AMR tops out at 12.2 kb/s")
        << preset("3GP (for Mobile)") << source(100, 480, 2) << rates << 120'000LL << 12'200LL << 1'652'500LL;
    QTest::newRow("H.264 device preset")
        << preset("Sony PSP (PSP AVC)") << source(8, 480, 2) << rates << 400'000LL << 128'000LL << 528'000LL;
    QTest::newRow("custom format")
        << custom("mpeg4", "2000", "mp3", "192") << source(30, 1080, 2) << rates << 2'000'000LL << 192'000LL << 8'220'000LL;
    // The typed 2000 and 192 must be ignored: (3'000'000 + 160'000) × 60 / 8 = 23'700'000.
    QTest::newRow("custom copy takes the source's rates")
        << custom("copy", "2000", "copy", "192", ".mkv") << source(60, 1080, 2, "aac", 160'000, 3'000'000) << rates
        << 3'000'000LL << 160'000LL << 23'700'000LL;
    // The lambda is called on the spot, to alter the choices inside the row. The source has two
    // channels, so 48000 × 16 × 1 = 768'000 shows that the chosen mono counts, not the source's
    // channels.
    QTest::newRow("custom PCM, mono at 48 kHz") << [] {
        WindowChoices choices = custom("mpeg4", "1000", "pcm_s16le", "128", ".avi");
        choices.audioSamples = QStringLiteral("48000");
        choices.mono = true;
        choices.stereo = false;
        return choices;
    }() << source(4, 480, 2) << rates << 1'000'000LL << 768'000LL << 884'000LL;
    // Under a size limit both rates are expected in whole kilobits, and their sum stays below the
    // limit: (273'000 + 48'000) × 600 / 8 = 24'075'000.
    QTest::newRow("25 MB, ten minutes: the smallest sound, 360 lines")
        << preset("MP4 para compartir (hasta 25 MB)") << source(600, 1080, 2) << Basis::SizeLimit << 273'000LL
        << 48'000LL << 24'075'000LL;
    QTest::newRow("25 MB, half a minute at 1080 lines")
        << preset("MP4 para compartir (hasta 25 MB)") << source(30, 1080, 2) << Basis::SizeLimit << 6'305'000LL
        << 128'000LL << 24'123'750LL;
    QTest::newRow("10 MB, a minute at 720 lines")
        << preset("MP4 para compartir (hasta 10 MB)") << source(60, 720, 2) << Basis::SizeLimit << 1'158'000LL
        << 128'000LL << 9'645'000LL;
    // 25 MB over 5 s would allow about 40 Mb/s; the picture is held to 2'500'000, so the file ends
    // far below the limit.
    QTest::newRow("a short clip spends only what its picture needs")
        << preset("MP4 para compartir (hasta 25 MB)") << source(5, 480, 2) << Basis::SizeLimit << 2'500'000LL
        << 128'000LL << 1'642'500LL;
    // Twice the length of the 60 s row at half its total rate, 643 against 1286 kb/s, hence the
    // same 9'645'000 bytes. With no sound, the picture gets all of it.
    QTest::newRow("size limit without sound")
        << preset("MP4 para compartir (hasta 10 MB)") << source(120, 1080, 0) << Basis::SizeLimit << 643'000LL << 0LL
        << 9'645'000LL;
    // No rates are expected with Basis::Copy: the bytes are the description's size as it stands.
    QTest::newRow("copying keeps the source's size")
        << preset("MKV (copiar sin recodificar)") << source(60, 1080, 2) << Basis::Copy << 0LL << 0LL << 123'456'789LL;
    QTest::newRow("AAC sound") << preset("M4A Audio (AAC)") << source(100, 0, 2) << rates << 0LL << 192'000LL
                               << 2'400'000LL;
    // Unlike the row before, the source is already AAC, so its 128 kb/s replace the preset's 192.
    // Its picture adds nothing.
    QTest::newRow("AAC sound copied") << preset("M4A Audio (AAC)") << source(100, 720, 2, "aac", 128'000) << rates
                                      << 0LL << 128'000LL << 1'600'000LL;
    QTest::newRow("MP3 V2 at its average")
        << preset("MP3 Audio (VBR alta calidad)") << source(40, 0, 2, "flac") << rates << 0LL << 190'000LL << 950'000LL;
}

void tst_OutputEstimate::arithmetic()
{
    QFETCH(WindowChoices, choices);
    QFETCH(MediaDescription, source);
    QFETCH(Basis, basis);
    QFETCH(qint64, videoBitrate);
    QFETCH(qint64, audioBitrate);
    QFETCH(qint64, bytes);

    const OutputEstimate estimate = velmora::EstimateOutput(choices, source);
    // Checked first, so that a case that gets no size fails with the estimator's own words rather
    // than with a mismatched number.
    QVERIFY2(estimate.reason.isEmpty(), qPrintable(estimate.reason));
    QCOMPARE(estimate.basis, basis);
    QCOMPARE(estimate.videoBitrate, videoBitrate);
    QCOMPARE(estimate.audioBitrate, audioBitrate);
    QCOMPARE(estimate.bytes, bytes);
}

void tst_OutputEstimate::noSize_data()
{
    QTest::addColumn<WindowChoices>("choices");
    QTest::addColumn<MediaDescription>("source");
    QTest::addColumn<Basis>("basis");
    // Only a fragment of the message, so the wording around it may change.
    QTest::addColumn<QString>("reason");

    const auto measured = Basis::NeedsSamples;
    QTest::newRow("today's H.264") << preset("MP4 H.264 + AAC (tamaño original)") << source(60, 1080, 2) << measured
                                   << "quality-bound";
    QTest::newRow("today's AV1") << preset("MKV AV1 + Opus (tamaño original)") << source(60, 1080, 2) << measured
                                 << "quality-bound";
    QTest::newRow("a device preset that keeps the quality")
        << preset("MPEG (Best Quality)") << source(60, 1080, 2) << measured << "Misma Calidad";
    // The same bitrates give a size in the table above; sameQuality alone must turn the answer
    // into NeedsSamples.
    QTest::newRow("custom Misma Calidad") << [] {
        WindowChoices choices = custom("mpeg4", "2000", "mp3", "192");
        choices.sameQuality = true;
        return choices;
    }() << source(60, 1080, 2) << measured << "Misma Calidad";
    QTest::newRow("a lossless video codec") << custom("huffyuv", "2000", "mp3", "192") << source(60, 1080, 2)
                                            << measured << "huffyuv does not keep to a bitrate";
    QTest::newRow("lossless sound") << preset("FLAC Audio (sin pérdida)") << source(60, 0, 2) << measured << "lossless";
    // A negative duration stands for an unknown one. Without a length, even fixed bitrates give no
    // size.
    QTest::newRow("a live capture") << preset("iPOD Video2 (640x480) MPEG4") << source(-1, 720, 2) << Basis::None
                                    << "does not say how long";
    QTest::newRow("an unreadable source")
        << preset("iPOD Video2 (640x480) MPEG4")
        << MediaDescription::Failed("x.mp4", velmora::DescriptionFailure::Unreadable, "Invalid data found")
        << Basis::None << "FFmpeg cannot read it: Invalid data found";
    QTest::newRow("sound only from a silent source") << preset("Opus Audio (Opus)") << source(60, 720, 0)
                                                     << Basis::None << "no audio stream";
    // 10 MB over 3600 s leave about 22 kb/s for everything, less than the 48 kb/s that sound alone
    // takes in the ten-minute row.
    QTest::newRow("too long for 10 MB") << preset("MP4 para compartir (hasta 10 MB)") << source(3600, 720, 2)
                                        << Basis::None << "too long for 10 MB";
    QTest::newRow("size limit without picture") << preset("MP4 para compartir (hasta 25 MB)") << source(60, 0, 2)
                                                << Basis::None << "no video stream";
    // Measuring would only have the converter refuse each sample.
    QTest::newRow("today's H.264 on a song") << preset("MP4 H.264 + AAC (tamaño original)") << source(60, 0, 2)
                                             << Basis::None << "the source has no video stream";
    // With sound, this preset asks for samples; the missing stream must be noticed before that.
    QTest::newRow("lossless sound from a silent source") << preset("FLAC Audio (sin pérdida)") << source(60, 720, 0)
                                                         << Basis::None << "the source has no audio stream";
    // The typed 2000 must not stand in for the rate the source does not state.
    QTest::newRow("copied video of unknown rate") << custom("copy", "2000", "mp3", "192", ".mkv") << source(60, 1080, 2)
                                                  << Basis::None << "video bitrate is unknown";
}

void tst_OutputEstimate::noSize()
{
    QFETCH(WindowChoices, choices);
    QFETCH(MediaDescription, source);
    QFETCH(Basis, basis);
    QFETCH(QString, reason);

    const OutputEstimate estimate = velmora::EstimateOutput(choices, source);
    QCOMPARE(estimate.basis, basis);
    // Holds for NeedsSamples as well as None: a format that must be measured has no provisional
    // size.
    QVERIFY(!estimate.hasSize());
    QVERIFY2(estimate.reason.contains(reason), qPrintable(estimate.reason));
}

void tst_OutputEstimate::sizeLimitSpendsWhatTheRecipeSpends_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("sound");

    // 2 recipes × 7 durations × 3 heights × 2 = 84 rows. The durations run from clips with bits to
    // spare to 1400 s, where 10 MB leave about 57 kb/s in all.
    for (const char *recipe : {"mp4-25mb", "mp4-10mb"}) {
        for (const double duration : {3.0, 20.0, 61.5, 150.0, 400.0, 1000.0, 1400.0}) {
            for (const int height : {240, 720, 1080}) {
                for (const bool sound : {true, false}) {
                    QTest::addRow("%s %gs %dp%s", recipe, duration, height, sound ? "" : " silent")
                        << recipe << duration << height << sound;
                }
            }
        }
    }
}

void tst_OutputEstimate::sizeLimitSpendsWhatTheRecipeSpends()
{
    QFETCH(QString, recipe);
    QFETCH(double, duration);
    QFETCH(int, height);
    QFETCH(bool, sound);

    // Must describe the same source as source() does below: same container, codecs, picture size
    // and channels. A difference here would compare plans for two different files.
    MediaFacts facts;
    facts.container = "matroska,webm";
    facts.duration = duration;
    MediaStream video;
    video.index = 0;
    video.type = "video";
    video.codec = "h264";
    video.width = height * 16 / 9;
    video.height = height;
    facts.streams.push_back(video);
    if (sound) {
        MediaStream audio;
        audio.index = 1;
        audio.type = "audio";
        audio.codec = "mp3";
        audio.channels = 2;
        facts.streams.push_back(audio);
    }
    const RecipePlan plan = PlanRecipe(recipe.toStdString(), "in.mkv", "out.mp4", facts, "/tmp/log");

    // Any recipe other than mp4-25mb is taken for the 10 MB preset, so a recipe added to the table
    // needs its name here too.
    const QString name = recipe == QLatin1String("mp4-25mb") ? QStringLiteral("MP4 para compartir (hasta 25 MB)")
                                                             : QStringLiteral("MP4 para compartir (hasta 10 MB)");
    const OutputEstimate estimate = velmora::EstimateOutput(preset(name), source(duration, height, sound ? 2 : 0));
    // Both sides must give up on the same sources. Returning here also keeps the code below from
    // reading the passes of a refused plan.
    if (!plan.refusal.empty()) {
        QCOMPARE(estimate.basis, Basis::None);
        return;
    }
    QCOMPARE(estimate.basis, Basis::SizeLimit);
    const std::vector<std::string> &arguments = plan.passes.back().arguments;
    // Gives the argument after the option's first occurrence, or an empty string when the option
    // is absent or comes last.
    auto valueOf = [&arguments](const std::string &option) {
        const auto found = std::find(arguments.begin(), arguments.end(), option);
        return found == arguments.end() || found + 1 == arguments.end() ? std::string() : *(found + 1);
    };
    // The plan writes kilobits, the estimate holds bits: 273'000 must appear as "273k".
    QCOMPARE(QString::fromStdString(valueOf("-b:v")), QStringLiteral("%1k").arg(estimate.videoBitrate / 1000));
    // For a silent source the option must be absent: valueOf then gives an empty string, which
    // compares equal to a null QString.
    QCOMPARE(QString::fromStdString(valueOf("-b:a")),
             sound ? QStringLiteral("%1k").arg(estimate.audioBitrate / 1000) : QString());
    // No tolerance: the estimate itself must fit under the limit the plan enforces.
    QVERIFY(estimate.bytes <= plan.sizeLimit);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_OutputEstimate)
#include "tst_outputestimate.moc"
