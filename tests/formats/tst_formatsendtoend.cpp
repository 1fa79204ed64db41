/*
 * Runs whole conversions of small generated clips and probes the files that come out. The window's
 * choices go through AssembleRequest to give the JobOptions a test checks against, and through
 * ConvertWithPreset to start the same job on an AVC. That AVC is given a folder where the
 * converter has been copied as avformat.dll. The test then turns the event loop until Complete or
 * ErrorEvent arrives. One data-driven test takes each preset with one plain clip, the other pairs
 * awkward sources with chosen presets. Both need initTestCase to have filled the shared folder,
 * converter copy, encoder list and clip.
 */
#include "avc.h"
#include "commandline.h"
#include "converterlock.h"
#include "encoderset.h"
#include "joboptions.h"
#include "mediatools.h"
#include "optioncatalogues.h"
#include "presettable.h"
#include "requestassembly.h"
#include "translatearguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

// A QTest data column keeps its values as QVariant, so WindowChoices must be a known metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(WindowChoices)

namespace {

// A conversion of the tiny clip takes well under a second; this only stops a
// hung converter from holding the whole run.
constexpr int ConversionGuardMs = 60000;

// What the converter says it writes for a request: the codec of each encoder it
// hands to FFmpeg, and its notes, which document every name it changed.
struct Intended
{
    // A codec name, not an encoder name, so that it can be compared with what a probe reports.
    // Stays empty when the translated arguments hold no -c:v.
    QString videoCodec;
    QString audioCodec;
    QStringList notes;
};

// Runs the converter's translation inside the test process: the request is composed into a command
// line, split into words again and translated with the given encoders. The expectation therefore
// follows the translation code, and no second table of codec names has to be kept here.
Intended intendedBy(const JobOptions &asked, const EncoderSet &encoders)
{
    // The first word is the program, avformat.dll, and not an argument, so the loop below starts
    // at 1.
    const QStringList words = SplitCommandLine(ComposeCommandLine(QStringLiteral("avformat.dll"), asked, true));
    std::vector<std::string> legacy;
    for (qsizetype i = 1; i < words.size(); ++i)
        legacy.push_back(words.at(i).toStdString());
    const Translation translation = TranslateArguments(legacy, encoders);

    Intended intended;
    // The bound i + 1 keeps the option's value within reach. It also holds for an empty list,
    // where size() - 1 would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < translation.arguments.size(); ++i) {
        const std::string &option = translation.arguments[i];
        if (option != "-c:v" && option != "-c:a")
            continue;
        const std::string &encoder = translation.arguments[i + 1];
        // A probe names codecs, not encoders: a stream made by libx264 is reported as h264. An
        // encoder the set does not know keeps its own name. If an option occurs twice, the later
        // value replaces the earlier one.
        const QString codec = QString::fromStdString(encoders.codecOf(encoder).value_or(encoder));
        (option == "-c:v" ? intended.videoCodec : intended.audioCodec) = codec;
    }
    for (const std::string &note : translation.notes)
        intended.notes << QString::fromStdString(note);
    return intended;
}

// The codec found must be the one asked, or the converter's substitute for it,
// and a substitute must be one the converter reported.
bool codecMatches(const QString &found, const QString &asked, const QString &intended, const QString &legacySwitch,
                  const QStringList &notes)
{
    // Comes first so that a file which differs from the translation fails even when it holds the
    // codec that was asked.
    if (found != intended)
        return false;
    if (found == asked)
        return true;
    // A note is recognised by its start, for example "-vcodec mpeg4 -> ". What follows the arrow
    // is not read, because the substitute itself has already been compared with `intended`.
    const QString noted = legacySwitch + u' ' + asked + QStringLiteral(" -> ");
    for (const QString &note : notes)
        if (note.startsWith(noted))
            return true;
    return false;
}

/// Clips shaped like files from other encoders: phones, old cameras, rips.
const QHash<QString, MediaTools::ClipSpec> &realWorldClips()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys double as file names in realWorldSource and as the source column of
    // realWorldSources_data, so a renamed key must be changed there too.
    static const QHash<QString, MediaTools::ClipSpec> clips = [] {
        QHash<QString, MediaTools::ClipSpec> made;
        MediaTools::ClipSpec phone; // odd height, as a cropped H.264 stream decodes
        phone.videoSize = QSize(720, 405);
        phone.frameRate = 30;
        phone.videoCodec = QStringLiteral("libx264");
        // 4:2:0 video has one chroma line for two picture lines, and libx264 refuses an odd height
        // with it. 4:4:4 has no such limit, which lets 405 lines be encoded.
        phone.pixelFormat = QStringLiteral("yuv444p");
        phone.audioCodec = QStringLiteral("aac");
        made.insert(QStringLiteral("phone 720x405.mp4"), phone);

        MediaTools::ClipSpec camera; // Motion JPEG and PCM sound
        camera.videoSize = QSize(640, 465);
        camera.videoCodec = QStringLiteral("mjpeg");
        // 4:2:2 halves the chroma across but not down, so the odd height of 465 is no obstacle
        // while the width stays even.
        camera.pixelFormat = QStringLiteral("yuvj422p");
        camera.audioCodec = QStringLiteral("pcm_s16le");
        camera.sampleRate = 22050;
        camera.channels = 1;
        made.insert(QStringLiteral("camera 640x465.avi"), camera);

        MediaTools::ClipSpec silent;
        silent.videoSize = QSize(320, 240);
        silent.videoCodec = QStringLiteral("mpeg4");
        // realWorldSources reads this flag again when it decides how many audio streams the result
        // must have.
        silent.audio = false;
        made.insert(QStringLiteral("no audio track.mkv"), silent);

        MediaTools::ClipSpec surround;
        surround.videoSize = QSize(320, 240);
        surround.videoCodec = QStringLiteral("mpeg4");
        surround.audioCodec = QStringLiteral("ac3");
        surround.sampleRate = 48000;
        surround.channels = 6;
        made.insert(QStringLiteral("5.1 sound.mkv"), surround);

        MediaTools::ClipSpec variable;
        variable.videoSize = QSize(320, 240);
        variable.videoCodec = QStringLiteral("libx264");
        variable.variableFrameRate = true;
        variable.audioCodec = QStringLiteral("aac");
        made.insert(QStringLiteral("variable frame rate.mp4"), variable);

        // Grain at a constant high quality: frames far over what some muxers take.
        MediaTools::ClipSpec grainy;
        grainy.videoSize = QSize(320, 240);
        grainy.videoCodec = QStringLiteral("mpeg4");
        grainy.grain = 60;
        grainy.audioCodec = QStringLiteral("aac");
        made.insert(QStringLiteral("grainy 320x240.mp4"), grainy);
        return made;
    }();
    return clips;
}

} // namespace

// Each data row gets an AVC and a destination folder of its own, so one conversion's output cannot
// be taken for another's. The rows share the converter copy, the encoder list and the sources.
class TestFormatsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void realWorldSources_data();
    void realWorldSources();

private:
    /// The source `name` of realWorldClips(), made on first use.
    QString realWorldSource(const QString &name);

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Holds everything the tests write, and is deleted with its contents when the test object
    // goes.
    QTemporaryDir m_work;
    QString m_applicationFolder;
    QString m_sourceFile;
    // What the installed ffmpeg can encode. Stays default-constructed until initTestCase has run
    // ffmpeg.
    EncoderSet m_encoders;
};

// Qt Test calls this once before the tests, and a failed check here keeps them from running.
void TestFormatsEndToEnd::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_applicationFolder = m_work.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_applicationFolder));
    const QString converter = QStringLiteral(VELMORA_CONVERTER_FILE);
    QVERIFY2(QFileInfo::exists(converter), qPrintable(converter + QStringLiteral(" has not been built")));
    // The same program name that intendedBy puts at the head of its command line.
    const QString installed = m_applicationFolder + QStringLiteral("/avformat.dll");
    QVERIFY(QFile::copy(converter, installed));
    // On Unix a copy without the executable bit could not be started.
    QVERIFY(QFile::setPermissions(installed, QFile::permissions(converter)));

    const MediaTools::ToolRun encoderList =
        MediaTools::RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    QVERIFY2(encoderList.succeeded, encoderList.errors.constData());
    m_encoders = EncoderSet(ParseEncoderList(encoderList.output.toStdString()));

    // Two seconds of a small picture with a tone: the smallest clip that still
    // exercises scaling, frame-rate change and resampling in every preset.
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("source"))));
    m_sourceFile = m_work.filePath(QStringLiteral("source/clip.mp4"));
    // The size and rate differ from what the custom video rows ask, 320x240 or 352x288 at 25
    // frames, so those rows do have to scale and change the rate.
    MediaTools::ClipSpec clip;
    clip.videoSize = QSize(176, 144);
    clip.frameRate = 15;
    clip.videoCodec = QStringLiteral("mpeg4");
    clip.audioCodec = QStringLiteral("aac");
    const MediaTools::ToolRun made = MediaTools::MakeClip(m_sourceFile, clip);
    QVERIFY2(made.succeeded, made.errors.constData());
}

// The rows leave the source and destination fields unset, as conversion() fills them in for each
// row.
void TestFormatsEndToEnd::conversion_data()
{
    QTest::addColumn<WindowChoices>("choices");

    // Walks the table itself, so a preset added there is tested without a change here. newRow
    // copies its tag, so the temporary behind qPrintable may go.
    for (const Preset &preset : PresetTable::rows()) {
        WindowChoices choices;
        choices.format = preset.name;
        QTest::newRow(qPrintable(preset.name)) << choices;
    }

    WindowChoices mp4;
    mp4.format = OptionCatalogues::CustomFormat;
    mp4.videoCodec = QStringLiteral("mpeg4");
    mp4.videoBitrate = QStringLiteral("512");
    mp4.frameRate = QStringLiteral("25");
    mp4.frameSize = QStringLiteral("320x240");
    mp4.extension = QStringLiteral(".mp4");
    mp4.audioCodec = QStringLiteral("aac");
    mp4.audioBitrate = QStringLiteral("128");
    mp4.audioSamples = QStringLiteral("44100");
    // Both flags are set, so the row does not depend on their defaults.
    mp4.mono = true;
    mp4.stereo = false;
    QTest::newRow("custom: MPEG-4 and mono AAC in .mp4") << mp4;

    WindowChoices mpeg2;
    mpeg2.format = OptionCatalogues::CustomFormat;
    mpeg2.videoCodec = QStringLiteral("mpeg2video");
    mpeg2.videoBitrate = QStringLiteral("1000");
    mpeg2.frameRate = QStringLiteral("25");
    mpeg2.frameSize = QStringLiteral("352x288");
    mpeg2.extension = QStringLiteral(".mpg");
    mpeg2.audioCodec = QStringLiteral("mp2");
    mpeg2.audioBitrate = QStringLiteral("192");
    mpeg2.audioSamples = QStringLiteral("48000");
    mpeg2.sameQuality = true;
    mpeg2.deinterlace = true;
    QTest::newRow("custom: MPEG-2 with both switches in .mpg") << mpeg2;

    // Sets no video field. conversion() looks for a picture only if the assembled request names a
    // video codec or size.
    WindowChoices wave;
    wave.format = OptionCatalogues::CustomFormat;
    wave.extension = QStringLiteral(".wav");
    wave.audioCodec = QStringLiteral("pcm_s16le");
    wave.audioSamples = QStringLiteral("22050");
    QTest::newRow("custom: sound only in .wav, video lists empty") << wave;
}

void TestFormatsEndToEnd::conversion()
{
    QFETCH(WindowChoices, choices);
    // The tag may contain a slash, as "RM (RealONE/RealPlayer)" does. That makes two nested
    // folders, which mkpath creates together.
    const QString destFolder = m_work.filePath(QStringLiteral("out/%1/").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(destFolder));
    choices.sourceFile = m_sourceFile;
    choices.fileTitle = QFileInfo(m_sourceFile).fileName();
    choices.destFolder = destFolder;

    // What the request asks of the converter, for checking the result.
    JobOptions asked;
    QVERIFY(AssembleRequest(choices.format, choices, asked));
    const QString destFile = asked.text(JobField::DestFile);
    // QFileInfo::path() drops the final slash, so it is put back before the comparison.
    QCOMPARE(QFileInfo(destFile).path() + u'/', destFolder);
    // Only the base name is fixed: clip.mp4 keeps "clip." while the extension follows the format.
    QVERIFY(QFileInfo(destFile).fileName().startsWith(QStringLiteral("clip.")));

    // The job is given this timer's address, so the timer is declared first and is destroyed after
    // the job.
    QTimer poll;
    AVC job(&poll, m_applicationFolder);
    QSignalSpy completions(&job, &AVC::Complete);
    // QSignalSpy cannot hold the message, which the event passes by reference.
    QStringList errors;
    connect(&job, &AVC::ErrorEvent, this, [&errors](QString &message) { errors << message; });

    QCOMPARE(ConvertWithPreset(choices.format, choices, job), RequestOutcome::Started);
    // Started only means that the job is under way. The result arrives through the event loop,
    // which this wait keeps turning. Waiting for either signal lets a failed conversion end the
    // wait at once, not after the full guard time.
    QTRY_VERIFY_WITH_TIMEOUT(!completions.isEmpty() || !errors.isEmpty(), ConversionGuardMs);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(completions.size(), 1);

    QVERIFY2(QFileInfo(destFile).isFile(), qPrintable(destFile));
    const MediaTools::Probe probe = MediaTools::ProbeFile(destFile);
    QVERIFY2(probe.readable, qPrintable(destFile + u'\n' + QString::fromLocal8Bit(probe.errors)));

    const Intended intended = intendedBy(asked, m_encoders);
    // Returns the bytes by value. The temporary lives until the end of the check that uses it, so
    // constData() stays valid there.
    const auto describe = [&](const QString &found) {
        return QStringLiteral("found %1; converter notes: %2").arg(found, intended.notes.join(u"; ")).toLocal8Bit();
    };

    // A size without a codec still asks for a picture. When both are empty, nothing is claimed
    // about video in the result.
    const bool wantsVideo = !asked.text(JobField::VideoCodec).isEmpty() || !asked.text(JobField::VideoSize).isEmpty();
    if (wantsVideo) {
        const std::optional<MediaTools::ProbedStream> video = probe.first(QStringLiteral("video"));
        QVERIFY2(video.has_value(), "no video stream");
        if (const QString codec = asked.text(JobField::VideoCodec); !codec.isEmpty())
            QVERIFY2(codecMatches(video->codec, codec, intended.videoCodec, QStringLiteral("-vcodec"), intended.notes),
                     describe(video->codec).constData());
        if (const QString size = asked.text(JobField::VideoSize); !size.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(video->width).arg(video->height), size);
    }

    // Sound is demanded for each row, because the source clip carries a tone and no row asks for
    // silence.
    const std::optional<MediaTools::ProbedStream> audio = probe.first(QStringLiteral("audio"));
    QVERIFY2(audio.has_value(), "no audio stream");
    if (const QString codec = asked.text(JobField::AudioCodec); !codec.isEmpty())
        QVERIFY2(codecMatches(audio->codec, codec, intended.audioCodec, QStringLiteral("-acodec"), intended.notes),
                 describe(audio->codec).constData());
    // The field is text, so a probed count of 1 is compared as "1". Empty means the request names
    // no channel count.
    if (const QString channels = asked.text(JobField::AudioChannels); !channels.isEmpty())
        QCOMPARE(QString::number(audio->channels), channels);
}

// A clip named by several rows, such as "5.1 sound.mkv", is made once and reused. QVERIFY cannot
// be used here, since it returns without a value, so a failure is only logged and the caller
// checks that the file exists. A name absent from realWorldClips() would give a default ClipSpec,
// not an error.
QString TestFormatsEndToEnd::realWorldSource(const QString &name)
{
    const QString path = m_work.filePath(QStringLiteral("source/") + name);
    if (!QFileInfo::exists(path)) {
        const MediaTools::ToolRun made = MediaTools::MakeClip(path, realWorldClips().value(name));
        if (!made.succeeded)
            qWarning("%s: %s", qPrintable(name), made.errors.constData());
    }
    return path;
}

void TestFormatsEndToEnd::realWorldSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("failure"); // empty: the conversion must succeed

    // A few pairs where a source's shape meets a preset's limits, not every pair.
    QTest::newRow("RM, odd height") << "phone 720x405.mp4" << "RM (RealONE/RealPlayer)" << "";
    QTest::newRow("RM, odd height, camera") << "camera 640x465.avi" << "RM (RealONE/RealPlayer)" << "";
    QTest::newRow("RM, frames over 64 kB") << "grainy 320x240.mp4" << "RM (RealONE/RealPlayer)" << "";
    QTest::newRow("MPEG-1, odd height kept") << "phone 720x405.mp4" << "MPEG (Max Compatible)" << "";
    QTest::newRow("WMV, odd height kept") << "camera 640x465.avi" << "WMV(WindowsMedia-Compatible)" << "";
    QTest::newRow("iPod, variable frame rate") << "variable frame rate.mp4" << "iPOD Video (320x240) MPEG4" << "";
    QTest::newRow("AVI, no audio track") << "no audio track.mkv" << "AVI (MPEG4-DivX-Compatible)" << "";
    QTest::newRow("3GP, 5.1 to mono") << "5.1 sound.mkv" << "3GP (for Mobile)" << "";
    QTest::newRow("PSP AVC, 5.1 to stereo") << "5.1 sound.mkv" << "Sony PSP (PSP AVC)" << "";
    QTest::newRow("MP3, 5.1 to stereo") << "5.1 sound.mkv" << "MP3 Sound (MP3)" << "";
    // Sound-only presets have nothing to take from a silent clip, so this row and the two after it
    // expect an error. The AVI row above still has a picture and must succeed.
    QTest::newRow("MP3, no audio track") << "no audio track.mkv" << "MP3 Sound (MP3)"
                                         << "The source has no audio stream";
    QTest::newRow("iPod Nano, no audio track") << "no audio track.mkv" << "iPOD Nano (MP3)"
                                               << "The source has no audio stream";
    QTest::newRow("WAVE, no audio track") << "no audio track.mkv" << "WAVE Sound (WAV)"
                                          << "The source has no audio stream";
}

// Follows the steps of conversion(), but a row may also expect a failure, and then the error and
// the absence of the file are what is checked.
void TestFormatsEndToEnd::realWorldSources()
{
    QFETCH(QString, source);
    QFETCH(QString, preset);
    QFETCH(QString, failure);

    const QString sourceFile = realWorldSource(source);
    QVERIFY2(QFileInfo::exists(sourceFile), qPrintable(sourceFile));
    const QString destFolder = m_work.filePath(QStringLiteral("real/%1/").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(destFolder));
    WindowChoices choices;
    choices.format = preset;
    choices.sourceFile = sourceFile;
    choices.fileTitle = QFileInfo(sourceFile).fileName();
    choices.destFolder = destFolder;
    JobOptions asked;
    QVERIFY(AssembleRequest(choices.format, choices, asked));
    const QString destFile = asked.text(JobField::DestFile);

    QTimer poll;
    AVC job(&poll, m_applicationFolder);
    QSignalSpy completions(&job, &AVC::Complete);
    QStringList errors;
    connect(&job, &AVC::ErrorEvent, this, [&errors](QString &message) { errors << message; });
    QCOMPARE(ConvertWithPreset(choices.format, choices, job), RequestOutcome::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!completions.isEmpty() || !errors.isEmpty(), ConversionGuardMs);

    // Whatever the outcome, nothing half-made is left beside the destination.
    const QStringList hidden = QDir(destFolder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    // QDir::Hidden is needed in the listing: on Unix, names that begin with a dot would otherwise
    // be left out and this check could not fail.
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));

    if (!failure.isEmpty()) {
        QCOMPARE(errors.size(), 1);
        // Compares only the end, so the message may put other words before the reason.
        QVERIFY2(errors.first().endsWith(failure), qPrintable(errors.first()));
        QVERIFY(!QFileInfo::exists(destFile));
        return;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    const MediaTools::Probe probe = MediaTools::ProbeFile(destFile);
    QVERIFY2(probe.readable, qPrintable(destFile + u'\n' + QString::fromLocal8Bit(probe.errors)));
    const MediaTools::ClipSpec clip = realWorldClips().value(source);
    // Empty video fields are not taken as proof of a sound-only preset, hence the test of the name
    // as well. MP3 is enough here: the WAVE row expects a failure and has returned above.
    const bool audioOnly = asked.text(JobField::VideoCodec).isEmpty() && asked.text(JobField::VideoSize).isEmpty()
                           && preset.contains(QStringLiteral("MP3"));
    QCOMPARE(probe.count(QStringLiteral("video")), audioOnly ? 0 : 1);
    // Follows the source, not the preset: "no audio track.mkv" turned into AVI must have no audio
    // stream at all.
    QCOMPARE(probe.count(QStringLiteral("audio")), clip.audio ? 1 : 0);
    // Testing clip.audio first also protects the dereference, as first() has no stream to give for
    // a silent result.
    if (const QString channels = asked.text(JobField::AudioChannels); clip.audio && !channels.isEmpty())
        QCOMPARE(QString::number(probe.first(QStringLiteral("audio"))->channels), channels);
    if (preset.startsWith(QStringLiteral("RM"))) {
        const MediaTools::ProbedStream video = *probe.first(QStringLiteral("video"));
        QCOMPARE(video.codec, QStringLiteral("rv20"));
        QVERIFY(video.width % 4 == 0 && video.height % 4 == 0);
        // Rounding down to a multiple of 4 loses at most 3. A height of 405 may become 404 but not
        // 400, and 465 may become 464. Larger sizes are not limited here.
        QVERIFY(video.width > clip.videoSize.width() - 4 && video.height > clip.videoSize.height() - 4);
    }
    // Playable: every packet decodes without a complaint.
    const MediaTools::ToolRun decoded = MediaTools::RunTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-i"), destFile, QStringLiteral("-f"), QStringLiteral("null"),
                                   QStringLiteral("-")});
    // ffmpeg can exit with success after reporting damaged packets, so its error output must be
    // empty too. "-v error" keeps ordinary messages out of it.
    QVERIFY2(decoded.succeeded && decoded.errors.trimmed().isEmpty(), decoded.errors.constData());
}

// Gives main() a QCoreApplication, whose event loop the waits above need, and asks for no display.
QTEST_GUILESS_MAIN(TestFormatsEndToEnd)
#include "tst_formatsendtoend.moc"
