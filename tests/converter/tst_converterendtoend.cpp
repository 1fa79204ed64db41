/*
 * Converts small generated clips with the real converter and a real FFmpeg, then checks the
 * results and what is left behind after failures and stops. initTestCase makes one clip with video
 * and one with sound alone, which later tests read as sources. The table-driven format tests fill
 * a JobOptions, and convertAndCheck composes the command line from it, runs the converter and
 * compares a probe of the result with expectedFor. The other tests write the converter's arguments
 * by hand and look at its exit status, its output, the destination and the hidden files beside it.
 * Everything lives in one temporary folder, so a test must use file names of its own and leave no
 * hidden file there.
 */
#include "commandline.h"
#include "converterlock.h"
#include "testfiles.h"
#include "joboptions.h"
#include "mediatools.h"
#include "presettable.h"
#include "processstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <unistd.h>

namespace {

// The clips are made with these values and expectedFor falls back on them when a job leaves a
// field empty, so changing one here changes both sides together.
constexpr int SourceWidth = 320;
constexpr int SourceHeight = 240;
constexpr int SourceSampleRate = 44100;
constexpr int SourceChannels = 2;

/// What ffprobe should find in a converted file.
struct Expected
{
    // The demuxer's name, which for some containers is a list: a ".mp4" and a ".mov" both give
    // "mov,mp4,m4a,3gp,3g2,mj2".
    QString formatName;
    /// The major brand of the ISO family (".mov", ".3gp"...), whose files all
    /// share one format name; empty for the others.
    QString brand;
    /// Empty when the file must hold no video.
    QString videoCodec;
    // Written as "320x240". It is filled only together with a video stream and stays empty for
    // audio-only results.
    QString frameSize;
    QString audioCodec;
    // Kept as text, like the job's own fields, so that the probed number is turned into text
    // before the comparison.
    QString sampleRate;
    QString channels;
};

// Takes the part after the last dot, in lower case and with the dot put back, to match the keys of
// the tables below: "/tmp/converted 3.AVI" gives ".avi".
QString extensionOf(const QString &path)
{
    return '.' + QFileInfo(path).suffix().toLower();
}

/// The codec each legacy codec name writes.
QString writtenCodec(const QString &legacy)
{
    // A name that is not listed is its own answer: "xvid" becomes "mpeg4", while "wmv1" stays
    // "wmv1".
    static const QHash<QString, QString> written = {
        {"xvid", "mpeg4"}, {"h264", "h264"}, {"mp3", "mp3"}, {"amr_nb", "amr_nb"},
    };
    return written.value(legacy, legacy);
}

/// What the converter documents it writes instead when the destination's
/// container cannot hold the requested codec.
QString substituteFor(const QString &extension, const QString &codec)
{
    // The key is the extension, one space and the codec as writtenCodec returns it. An "xvid" job
    // for ".flv" is thus looked up as ".flv mpeg4" and gives "flv1"; a pair that is not listed
    // keeps its codec.
    static const QHash<QString, QString> substitutes = {
        {".flv h263", "flv1"}, {".flv mpeg4", "flv1"}, {".flv ac3", "mp3"},
        {".mpg aac", "mp2"},   {".mpg pcm_s16le", "mp2"}, {".3gp mp3", "aac"},
    };
    return substitutes.value(extension + ' ' + codec, codec);
}

// Works out the probe result from the job alone, without looking at the converter's output. The
// job must already have its DestFile, because the extension picks the container and the default
// codecs.
Expected expectedFor(const JobOptions &job, bool sourceHasVideo)
{
    // Maps the extension to the format name and major brand. A brand has four characters, so the
    // two spaces after "qt" belong to it. An extension that is missing here yields an empty format
    // name, so a new container needs a row before it can be tested.
    static const QHash<QString, QPair<QString, QString>> containers = {
        {".avi", {"avi", ""}},   {".mpg", {"mpeg", ""}},     {".mp3", {"mp3", ""}},
        {".wmv", {"asf", ""}},   {".rm", {"rm", ""}},         {".flv", {"flv", ""}},
        {".wav", {"wav", ""}},   {".mov", {"mov,mp4,m4a,3gp,3g2,mj2", "qt  "}},
        {".3gp", {"mov,mp4,m4a,3gp,3g2,mj2", "3gp4"}},       {".3g2", {"mov,mp4,m4a,3gp,3g2,mj2", "3g2a"}},
        {".mp4", {"mov,mp4,m4a,3gp,3g2,mj2", "isom"}},
    };
    // What FFmpeg writes when the line names no codec.
    static const QHash<QString, QString> defaultVideo = {{".mov", "h264"}};
    // No entry exists for ".mp3" or ".wav", so a job for those has to name its audio codec, or the
    // expected codec would be empty.
    static const QHash<QString, QString> defaultAudio = {
        {".avi", "mp3"}, {".mpg", "mp2"}, {".wmv", "wmav2"}, {".rm", "ac3"}};

    // Read from the destination and not from the preset, so the expectation follows the file that
    // is really written.
    const QString extension = extensionOf(job.text(JobField::DestFile));
    Expected expected;
    expected.formatName = containers.value(extension).first;
    expected.brand = containers.value(extension).second;
    // These two hold sound alone, so a source with video still has to come out without a video
    // stream.
    const bool audioOnlyContainer = extension == ".mp3" || extension == ".wav";
    if (sourceHasVideo && !audioOnlyContainer) {
        const QString codec = job.text(JobField::VideoCodec);
        // An empty result means "no video stream" to convertAndCheck. A job without a video codec
        // therefore needs an entry in defaultVideo if its container is to hold video.
        expected.videoCodec = codec.isEmpty() ? defaultVideo.value(extension)
                                              : substituteFor(extension, writtenCodec(codec));
        // With no size in the job the frame must keep the source's 320x240. A requested size is
        // expected to the pixel, with no rounding.
        expected.frameSize = job.text(JobField::VideoSize).isEmpty()
                                 ? QStringLiteral("%1x%2").arg(SourceWidth).arg(SourceHeight)
                                 : job.text(JobField::VideoSize);
    }
    const QString audio = job.text(JobField::AudioCodec);
    expected.audioCodec = audio.isEmpty() ? defaultAudio.value(extension) : substituteFor(extension, writtenCodec(audio));
    // An empty field means the source's rate has to survive: 44100 here, and likewise two channels
    // below.
    expected.sampleRate = job.text(JobField::AudioSamples).isEmpty() ? QString::number(SourceSampleRate)
                                                                     : job.text(JobField::AudioSamples);
    expected.channels = job.text(JobField::AudioChannels).isEmpty() ? QString::number(SourceChannels)
                                                                    : job.text(JobField::AudioChannels);
    return expected;
}

// Asks the kernel for the direct children of the process's main thread. The list is empty both
// when there are none and when the process is gone, so a caller that needs a child has to check
// the size.
QList<qint64> childrenOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> children;
    if (file.open(QIODevice::ReadOnly)) {
        // The kernel ends the list with a space, which leaves an empty last word: "812 " splits
        // into "812" and "". Without the test below it would count as a child with id 0.
        for (const auto &word : file.readAll().split(' '))
            if (!word.trimmed().isEmpty())
                children << word.trimmed().toLongLong();
    }
    return children;
}

/// A small tmpfs mounted over a fresh folder for as long as the object lives,
/// for a full disk or a read-only folder; only root may mount one.
class ScratchMount
{
public:
    // A failed mount is not reported here. The folder exists either way, so callers must ask
    // isMounted() before they rely on the size limit.
    ScratchMount(const QString &folder, const QString &size)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        // The user id is tested first, so the mount tool is not even started for an ordinary user.
        m_mounted = ::geteuid() == 0
                    && MediaTools::RunTool("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}, 30000)
                           .succeeded;
    }
    ~ScratchMount()
    {
        // "-l" detaches the folder at once even if some process still has a file open in it. It
        // has to happen before the temporary folder around it is deleted, which holds because the
        // tests keep this object as a local while the folder is a member of the test class.
        if (m_mounted)
            MediaTools::RunTool("umount", {"-l", m_folder}, 30000);
    }
    // A copy would unmount the same folder a second time.
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Remounting keeps the files already on the tmpfs, so a test can first write the user's file
    // and then lock the folder.
    bool makeReadOnly() const
    {
        return MediaTools::RunTool("mount", {"-o", "remount,ro", m_folder}, 30000).succeeded;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

// The marker "(missing)" keeps a file that cannot be opened apart from one that is empty, and
// shows plainly in a failed comparison.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// QDir::Hidden adds the hidden files to the visible ones, so the names are filtered for a leading
// dot afterwards.
QStringList hiddenFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

// A carriage return ends a line too, since FFmpeg rewrites its status line with one. Empty parts
// are dropped, so "\r\n" does not produce a blank line between two real ones.
QStringList outputLines(const QByteArray &output)
{
    return QString::fromUtf8(output).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls each "_data" slot to
// fill the table for its namesake. The object lives through the whole run, so its folder and
// sources carry over from test to test.
class TestConverterEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void presets_data();
    void presets();
    void customFormats_data();
    void customFormats();
    void audioOnlySource_data();
    void audioOnlySource();
    void failures_data();
    void failures();
    void reasons_data();
    void reasons();
    void progressOfRealConversion();
    void stopKeepsDestination();
    void fullDisk();
    void sigkillLeavesNoFfmpeg();

private:
    // The job is taken by value because the source and destination are filled into it here. The
    // extension carries its dot, as in ".avi".
    void convertAndCheck(JobOptions job, const QString &source, const QString &extension, bool sourceHasVideo);

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Declared after the lock, so it is destroyed first: the folder is removed while the lock is
    // still held.
    QTemporaryDir m_dir;
    QString m_videoSource;
    QString m_audioSource;
    // Kept so that sigkillLeavesNoFfmpeg can recognise the FFmpeg process by the file it runs.
    QString m_ffmpeg;
    // Raised before each conversion, so the first file is "converted 1" and no conversion finds
    // the output of an earlier one in its way.
    int m_outputs = 0;
};

// Qt Test runs this before the other slots. If a check fails here, none of the tests run, so they
// may take the tools and both sources for granted.
void TestConverterEndToEnd::initTestCase()
{
    m_ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!m_ffmpeg.isEmpty() && !QStandardPaths::findExecutable("ffprobe").isEmpty(),
             "ffmpeg and ffprobe are needed on the PATH");
    QVERIFY(m_dir.isValid());

    // Spaces in the names: the line goes through quoting and splitting.
    MediaTools::ClipSpec clip;
    // Size, rate and channels come from the constants that expectedFor uses for empty fields.
    clip.videoSize = QSize(SourceWidth, SourceHeight);
    clip.videoCodec = "mpeg4";
    clip.audioCodec = "aac";
    clip.sampleRate = SourceSampleRate;
    clip.channels = SourceChannels;
    m_videoSource = m_dir.filePath("source clip.mp4");
    const MediaTools::ToolRun video = MediaTools::MakeClip(m_videoSource, clip);
    QVERIFY2(video.succeeded, video.errors.constData());

    // The same specification serves for the second clip with the size and the codec taken out. The
    // sample rate and the channels stay, so the defaults in expectedFor hold for both sources.
    clip.videoSize = QSize();
    clip.audioCodec.clear();
    m_audioSource = m_dir.filePath("source tone.wav");
    const MediaTools::ToolRun tone = MediaTools::MakeClip(m_audioSource, clip);
    QVERIFY2(tone.succeeded, tone.errors.constData());
}

// A failed check leaves only this function and not the test that called it, which is why the
// callers make this their last step.
void TestConverterEndToEnd::convertAndCheck(JobOptions job, const QString &source, const QString &extension,
                                            bool sourceHasVideo)
{
    // The name holds a space on purpose, as the sources' names do.
    const QString destination = m_dir.filePath(QStringLiteral("converted %1%2").arg(++m_outputs).arg(extension));
    job.setText(JobField::SourceFile, source);
    job.setText(JobField::DestFile, destination);

    // The line exactly as Velmora composes it, split as the converter receives it.
    QStringList arguments = SplitCommandLine(ComposeCommandLine(ShortPath(AVFORMAT_DLL_PATH), job, true)).mid(1);
    // last() below needs at least one element. The program's own name was already dropped by
    // mid(1).
    QVERIFY(!arguments.isEmpty());
    // The path must come back as one argument, space included. If quoting and splitting disagreed,
    // only a piece such as "1.avi" would stand here.
    QCOMPARE(arguments.last(), destination);
    // A user-typed modern option keeps the test within its share of the machine.
    arguments.insert(arguments.size() - 1, "-threads");
    // The list has grown by one since the last insertion, so this lands behind "-threads" and
    // still before the destination: "... -threads 1 <destination>".
    arguments.insert(arguments.size() - 1, "1");

    QProcess converter;
    // Both streams end up in one log in the order they were written, so the excerpt shown on a
    // failure has FFmpeg's messages in context.
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(AVFORMAT_DLL_PATH, arguments);
    // False as well when the program could not be started, so a separate check for the start is
    // not needed.
    QVERIFY(converter.waitForFinished(120000));
    const QByteArray log = converter.readAll();
    // After a crash the exit code means nothing, so the text says which of the two endings it was.
    const QString ending = converter.exitStatus() == QProcess::CrashExit
                               ? QStringLiteral("killed by a signal")
                               : QStringLiteral("exit status %1").arg(converter.exitCode());
    // The last 1500 bytes are enough for the closing messages and keep a failure readable.
    QVERIFY2(converter.exitStatus() == QProcess::NormalExit && converter.exitCode() == 0,
             qPrintable(ending + '\n' + arguments.join(' ') + '\n' + QString::fromUtf8(log.right(1500))));

    const MediaTools::Probe probe = MediaTools::ProbeFile(destination);
    QVERIFY2(probe.readable, probe.errors.constData());
    // Uses the local copy of the job, which by now holds the destination that expectedFor reads
    // the extension from.
    const Expected expected = expectedFor(job, sourceHasVideo);

    QCOMPARE(probe.formatName, expected.formatName);
    if (!expected.brand.isEmpty())
        QCOMPARE(probe.majorBrand, expected.brand);

    // Counts the streams as well as naming them, so a stray second video stream fails, and so does
    // video in a file that should hold sound alone.
    QCOMPARE(probe.count("video"), expected.videoCodec.isEmpty() ? 0 : 1);
    if (!expected.videoCodec.isEmpty()) {
        // The probe's answer is dereferenced without a test of its own, which is why the count is
        // checked first.
        const MediaTools::ProbedStream video = *probe.first("video");
        QCOMPARE(video.codec, expected.videoCodec);
        QCOMPARE(QStringLiteral("%1x%2").arg(video.width).arg(video.height), expected.frameSize);
    }
    // Sound is required in every case, because both sources have it and each container used here
    // can hold it.
    QCOMPARE(probe.count("audio"), 1);
    const MediaTools::ProbedStream audio = *probe.first("audio");
    QCOMPARE(audio.codec, expected.audioCodec);
    QCOMPARE(QString::number(audio.sampleRate), expected.sampleRate);
    QCOMPARE(QString::number(audio.channels), expected.channels);
}

// Makes one row per device preset, so a failure names the preset and a preset added within that
// range is tested without a change here.
void TestConverterEndToEnd::presets_data()
{
    QTest::addColumn<QString>("name");
    // Today's targets have their own test, which knows what their recipes write.
    for (const auto &preset : PresetTable::rows().first(PresetTable::DevicePresetCount))
        QTest::newRow(qPrintable(preset.name)) << preset.name;
}

void TestConverterEndToEnd::presets()
{
    QFETCH(QString, name);
    JobOptions job;
    // ApplyPreset fills the job and returns the extension that goes with it. The result is checked
    // before it is dereferenced, so a name the table does not know fails the test cleanly.
    const auto extension = PresetTable::ApplyPreset(name, job);
    QVERIFY(extension);
    convertAndCheck(job, m_videoSource, *extension, true);
}

// The columns are text, as the job stores them. The values of a row must follow the order of the
// columns, since most have the same type and a swap would still compile.
void TestConverterEndToEnd::customFormats_data()
{
    // The custom panels' lists, as "Formato Personalizado" assigns them.
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("videoBitrate");
    QTest::addColumn<QString>("frameRate");
    QTest::addColumn<QString>("frameSize");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("audioBitrate");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<bool>("switches");

    QTest::newRow("mpeg4 aac mp4") << "mpeg4" << "1000" << "25" << "640x480" << ".mp4" << "aac" << "128" << "48000"
                                   << "2" << false;
    // Here both codecs change on the way: h263 and ac3 in ".flv" are expected as flv1 and mp3.
    QTest::newRow("h263 ac3 flv, both substituted") << "h263" << "360" << "25" << "352x288" << ".flv" << "ac3"
                                                    << "64" << "22050" << "1" << false;
    // The codec is expected as mpeg4, the name ffprobe gives to what xvid writes. The frame size
    // equals the source's, while the sound goes from two channels to one.
    QTest::newRow("xvid mp2 avi, switches on") << "xvid" << "512" << "29.97" << "320x240" << ".avi" << "mp2" << "128"
                                               << "44100" << "1" << true;
    QTest::newRow("mpeg2video ac3 mpg") << "mpeg2video" << "1500" << "25" << "704x576" << ".mpg" << "ac3" << "192"
                                        << "48000" << "2" << false;
    QTest::newRow("wmv1 wmav1 wmv") << "wmv1" << "768" << "30" << "320x240" << ".wmv" << "wmav1" << "128" << "44100"
                                    << "2" << false;
    QTest::newRow("h264 mp3 mov, switches on") << "h264" << "1000" << "24" << "640x480" << ".mov" << "mp3" << "128"
                                               << "44100" << "2" << true;
    // The container cannot hold the requested mp3, so aac is expected, under the brand "3gp4".
    QTest::newRow("mpeg4 mp3 3gp") << "mpeg4" << "216" << "11" << "176x144" << ".3gp" << "mp3" << "64" << "22050"
                                   << "1" << false;
    // Only the sound is replaced here, pcm_s16le by mp2; mpeg1video has no substitute for ".mpg"
    // and must arrive as asked.
    QTest::newRow("mpeg1video pcm_s16le mpg") << "mpeg1video" << "1200" << "25" << "352x288" << ".mpg" << "pcm_s16le"
                                              << "128" << "44100" << "2" << false;
}

// The bitrates and the frame rate have no counterpart in Expected. They show that the converter
// accepts them in the line, not that the result meets them.
void TestConverterEndToEnd::customFormats()
{
    QFETCH(QString, videoCodec);
    QFETCH(QString, videoBitrate);
    QFETCH(QString, frameRate);
    QFETCH(QString, frameSize);
    QFETCH(QString, extension);
    QFETCH(QString, audioCodec);
    QFETCH(QString, audioBitrate);
    QFETCH(QString, sampleRate);
    QFETCH(QString, channels);
    QFETCH(bool, switches);

    JobOptions job;
    job.setText(JobField::VideoSize, frameSize);
    job.setText(JobField::VideoFrameRate, frameRate);
    job.setText(JobField::VideoBitrate, videoBitrate);
    job.setText(JobField::VideoCodec, videoCodec);
    job.setText(JobField::AudioCodec, audioCodec);
    job.setText(JobField::AudioChannels, channels);
    job.setText(JobField::AudioBitrate, audioBitrate);
    job.setText(JobField::AudioSamples, sampleRate);
    // One column drives both switches, so they are tested together on or together off.
    job.setSwitch(JobSwitch::SameQuality, switches);
    job.setSwitch(JobSwitch::DeInterlace, switches);
    convertAndCheck(job, m_videoSource, extension, true);
}

void TestConverterEndToEnd::audioOnlySource_data()
{
    QTest::addColumn<QString>("name");
    // Video options, filters and quality switches with no video to apply them to.
    for (const auto *name : {"AVI (MPEG4-DivX-Compatible)", "iPOD Video (320x240) MPEG4", "QuickTime MOV",
                             "FLV (Flash Live Video)", "3GP (for Mobile)", "WAVE Sound (WAV)", "MP3 Sound (MP3)"})
        QTest::newRow(name) << QString(name);
}

// The job still carries the preset's video settings, but passing false makes expectedFor leave the
// video codec empty, and the result must then have no video stream at all.
void TestConverterEndToEnd::audioOnlySource()
{
    QFETCH(QString, name);
    JobOptions job;
    const auto extension = PresetTable::ApplyPreset(name, job);
    QVERIFY(extension);
    convertAndCheck(job, m_audioSource, *extension, false);
}

// An empty source stands for the good clip, so that the destination is the only thing wrong in
// that row. The third column is the path the message has to begin with.
void TestConverterEndToEnd::failures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("named");

    QTest::newRow("missing source") << "no such clip.avi" << "out 1.avi" << "no such clip.avi";
    QTest::newRow("source that is no media") << "not media.avi" << "out 2.avi" << "not media.avi";
    QTest::newRow("source that is a folder") << "a folder.avi" << "out 3.avi" << "a folder.avi";
    QTest::newRow("destination in a missing folder") << "" << "missing folder/out.avi" << "missing folder/out.avi";
    // The parent of this destination is a regular file, so the folder can neither be found nor be
    // made.
    QTest::newRow("destination under a file") << "" << "not media.avi/out.avi" << "not media.avi/out.avi";
}

void TestConverterEndToEnd::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, named);

    // Written anew for each row. It serves as the unreadable source in one row and as the false
    // parent folder in another.
    QFile garbage(m_dir.filePath("not media.avi"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("This is a text file, not a video.\n");
    garbage.close();
    // mkpath also succeeds when the folder is already there, so repeating it for each row does no
    // harm.
    QDir(m_dir.path()).mkpath("a folder.avi");

    const QString sourcePath = source.isEmpty() ? m_videoSource : m_dir.filePath(source);
    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(AVFORMAT_DLL_PATH, {"-i", sourcePath, "-y", "-b", "360", "-vcodec", "xvid", "-ab", "64",
                                        "-threads", "1", m_dir.filePath(destination)});
    QVERIFY(converter.waitForFinished(120000));
    // The converter itself must end normally, even when its FFmpeg fails; a crash is not accepted
    // as a failure report.
    QCOMPARE(converter.exitStatus(), QProcess::NormalExit);
    QVERIFY(converter.exitCode() != 0);

    // The last line says which file and why, so Velmora's status line can show it.
    const QStringList lines = QString::fromUtf8(converter.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    const QString reason = lines.last().trimmed();
    // The two added to the size are the colon and the space, so at least one character of
    // explanation has to follow the path.
    QVERIFY2(reason.startsWith(m_dir.filePath(named) + ": ") && reason.size() > m_dir.filePath(named).size() + 2,
             qPrintable(lines.join('\n')));
}

// The options go between "-y" and "-threads 1" in the line. The third column is the complete last
// line, not just its beginning as in failures().
void TestConverterEndToEnd::reasons_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("reason"); // %1: the destination's path

    QTest::newRow("unsupported sample rate") << QStringList{"-acodec", "mp3", "-ar", "41000"} << "rate.mp3"
                                             << "Specified sample rate 41000 is not supported";
    QTest::newRow("catalogue codec without encoder") << QStringList{"-vcodec", "vc9"} << "vc9.avi"
                                                     << "This FFmpeg cannot encode the video codec 'vc9'";
    QTest::newRow("unknown legacy option") << QStringList{"-croptop", "10"} << "crop.avi"
                                           << "Unrecognized option 'croptop'.";
    QTest::newRow("read-only folder") << QStringList{"-vcodec", "mpeg4"} << "rodir/clip.avi"
                                      << "%1: Read-only file system";
}

// Each failure ends on the line that names its cause, and the file that had
// the destination's name stays as it was.
void TestConverterEndToEnd::reasons()
{
    QFETCH(QStringList, options);
    QFETCH(QString, destination);
    QFETCH(QString, reason);

    const QString path = m_dir.filePath(destination);
    const QString folder = QFileInfo(path).path();
    // Filled for the read-only row alone. As a local it unmounts the folder whichever way the test
    // ends, a failed check included.
    std::optional<ScratchMount> readOnly;
    if (destination.startsWith("rodir/")) {
        readOnly.emplace(folder, "1m");
        if (!readOnly->isMounted())
            QSKIP("a read-only folder needs a tmpfs, which only root can mount");
    }
    // The user's file has to be written before the folder becomes read-only, and after the mount,
    // which would otherwise hide it.
    QVERIFY(writeFile(path, "the user's file"));
    if (readOnly)
        QVERIFY(readOnly->makeReadOnly());

    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    // "-y" is given so that the file already there is not what stops the conversion.
    converter.start(AVFORMAT_DLL_PATH, QStringList{"-i", m_videoSource, "-y"} + options + QStringList{"-threads", "1", path});
    QVERIFY(converter.waitForFinished(120000));
    QCOMPARE(converter.exitStatus(), QProcess::NormalExit);
    QVERIFY(converter.exitCode() != 0);

    const QStringList lines = outputLines(converter.readAll());
    // arg() prints a warning when the text has no place marker, so it is applied only to the
    // reason that names the path.
    const QString expected = reason.contains("%1") ? reason.arg(path) : reason;
    // The check on the line before the last reads at(size - 2), which needs two lines.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.last(), expected);
    // The cause appears twice, first on a marked line that a program can pick out and then as
    // plain text at the very end.
    QCOMPARE(lines.at(lines.size() - 2), "@velmora reason " + expected);
    QCOMPARE(contentsOf(path), QByteArray("the user's file"));
    // For most rows this is the shared temporary folder, so a hidden file left by an earlier test
    // would fail this one.
    QVERIFY2(hiddenFilesIn(folder).isEmpty(), qPrintable(hiddenFilesIn(folder).join(' ')));
}

// Checks the marked lines of a real run against each other and against the clip: the duration
// first, then progress that never goes back, then the end.
void TestConverterEndToEnd::progressOfRealConversion()
{
    MediaTools::ClipSpec clip;
    clip.videoSize = QSize(SourceWidth, SourceHeight);
    clip.videoCodec = "mpeg4";
    clip.audioCodec = "aac";
    // Long enough for FFmpeg to report more than once, and a known length: three seconds are
    // 3000000 microseconds.
    clip.seconds = 3;
    const QString source = m_dir.filePath("three seconds.mp4");
    const MediaTools::ToolRun made = MediaTools::MakeClip(source, clip);
    QVERIFY2(made.succeeded, made.errors.constData());

    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(AVFORMAT_DLL_PATH, {"-i", source, "-y", "-vcodec", "mpeg4", "-threads", "1",
                                        m_dir.filePath("three seconds.avi")});
    QVERIFY(converter.waitForFinished(120000));
    QCOMPARE(converter.exitCode(), 0);

    // Drops FFmpeg's own text, so the positions below count the converter's lines only.
    const QStringList own = outputLines(converter.readAll()).filter(QRegularExpression("^@velmora "));
    // The smallest complete report is the duration, one line in between and the end.
    QVERIFY(own.size() >= 3);
    QVERIFY2(own.first().startsWith("@velmora duration "), qPrintable(own.join('\n')));
    // The number starts at index 18, right after "@velmora duration ".
    const qint64 duration = own.first().mid(18).toLongLong();
    // A tenth of a second of slack, because the container's length may differ a little from the
    // one asked for: 2900000 to 3100000 passes.
    QVERIFY2(qAbs(duration - 3000000) <= 100000, qPrintable(own.first()));
    QCOMPARE(own.last(), QString("@velmora end"));
    // Both start below zero so that a first report of 0 passes the comparison.
    qint64 previous = -1;
    qint64 lastSize = -1;
    // Leaves out the duration and the end, which were checked above. What remains may be size and
    // progress lines and nothing else.
    const QStringList between = own.mid(1, own.size() - 2);
    for (qsizetype i = 0; i < between.size(); ++i) {
        const QString &line = between.at(i);
        if (line.startsWith("@velmora size ")) {
            // The bytes written so far, just before the progress line they go with.
            const qint64 size = line.mid(14).toLongLong();
            // Three rules in one: the size never shrinks, it is not the last line, and a progress
            // line follows it directly.
            QVERIFY2(size >= lastSize && i + 1 < between.size() && between.at(i + 1).startsWith("@velmora progress "),
                     qPrintable(own.join('\n')));
            lastSize = size;
            continue;
        }
        QVERIFY2(line.startsWith("@velmora progress "), qPrintable(line));
        const qint64 converted = line.mid(18).toLongLong();
        // Equal values are allowed, since two reports may fall on the same position.
        QVERIFY2(converted >= previous, qPrintable(own.join('\n')));
        previous = converted;
    }
    // The fraction the job derives reaches the end, and the size what the file weighs
    // but its closing index.
    QVERIFY2(previous >= duration * 95 / 100, qPrintable(own.join('\n')));
    // Measured after the converter has ended, when the finished file stands under its final name.
    const qint64 fileSize = QFileInfo(m_dir.filePath("three seconds.avi")).size();
    // If no size line came at all, lastSize is still -1 and fails here.
    QVERIFY2(lastSize > fileSize / 2 && lastSize <= fileSize, qPrintable(QString::number(fileSize)));
}

// A stop at a random moment of a real conversion: FFmpeg killed and reaped by
// the converter, its file removed, the user's file untouched.
void TestConverterEndToEnd::stopKeepsDestination()
{
    const QString destination = m_dir.filePath("stopped.avi");
    QVERIFY(writeFile(destination, "the user's file"));
    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    // "-stream_loop -1" repeats the source without end and "-re" reads it at playing speed, so the
    // conversion cannot finish before the signal arrives.
    converter.start(AVFORMAT_DLL_PATH, {"-stream_loop", "-1", "-re", "-i", m_videoSource, "-y", "-vcodec", "mpeg4",
                                        "-threads", "1", destination});
    QVERIFY(converter.waitForStarted());
    QByteArray output;
    // The expression runs again on each try, and readAll() empties the buffer, so the pieces are
    // collected; a line split between two reads is still found. A progress line proves that FFmpeg
    // is at work.
    QTRY_VERIFY_WITH_TIMEOUT((output += converter.readAll()).contains("@velmora progress "), 30000);
    const qint64 pid = converter.processId();
    // Noted while the converter lives, because its list of children disappears with it.
    const QList<qint64> children = childrenOf(pid);
    QCOMPARE(children.size(), 1);
    // Waits 0 to 399 ms, so repeated runs stop the conversion at different points.
    QTest::qWait(QRandomGenerator::global()->bounded(0, 400));
    // Shows that the hidden file exists before the stop. Without this the last check could pass
    // because there was never anything to remove.
    QVERIFY(!hiddenFilesIn(m_dir.path()).isEmpty());

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QVERIFY(converter.waitForFinished(30000));
    QCOMPARE(converter.exitStatus(), QProcess::NormalExit);
    // 128 + 15 gives 143, the status a shell reports for SIGTERM. Together with the normal exit
    // above it shows that the converter handled the signal and did not die of it.
    QCOMPARE(converter.exitCode(), 128 + SIGTERM);
    // Reaped by its own parent: not even a zombie is left for init.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(children.first())));
    QCOMPARE(contentsOf(destination), QByteArray("the user's file"));
    QVERIFY2(hiddenFilesIn(m_dir.path()).isEmpty(), qPrintable(hiddenFilesIn(m_dir.path()).join(' ')));
}

// Lets the conversion run out of room on a tmpfs of 64 KiB, which the test's own short file shares
// with the output.
void TestConverterEndToEnd::fullDisk()
{
    const QString folder = m_dir.filePath("full");
    ScratchMount disk(folder, "64k");
    if (!disk.isMounted())
        QSKIP("a full disk needs a tmpfs, which only root can mount; the fake FFmpeg's full disk stands in");
    const QString destination = folder + "/clip.avi";
    QVERIFY(writeFile(destination, "the user's file"));

    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(AVFORMAT_DLL_PATH, {"-i", m_videoSource, "-y", "-vcodec", "mpeg4", "-sameq", "-threads", "1",
                                        destination});
    QVERIFY(converter.waitForFinished(120000));
    QCOMPARE(converter.exitStatus(), QProcess::NormalExit);
    // The status has to be 1 whatever FFmpeg itself returned, so a caller cannot take a cut-off
    // file for a success.
    QCOMPARE(converter.exitCode(), 1);
    const QStringList lines = outputLines(converter.readAll());
    QCOMPARE(lines.last(), QString("No space left on device"));
    QCOMPARE(contentsOf(destination), QByteArray("the user's file"));
    // Lists visible and hidden files together: the user's file must be the only one, with no
    // partial output under any name.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.avi"});
}

// SIGKILL cannot be caught, so the converter gets no chance to stop its child. FFmpeg must end all
// the same, and the partial file is expected to stay.
void TestConverterEndToEnd::sigkillLeavesNoFfmpeg()
{
    const QString destination = m_dir.filePath("endless.avi");
    QVERIFY(writeFile(destination, "the user's file"));
    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    // Looped at its own pace, the conversion runs until it is stopped.
    converter.start(AVFORMAT_DLL_PATH, {"-stream_loop", "-1", "-re", "-i", m_videoSource, "-y", "-vcodec", "mpeg4",
                                        "-threads", "1", destination});
    QVERIFY(converter.waitForStarted());
    const qint64 pid = converter.processId();
    // Until its exec the forked child still runs avformat.dll; a loaded machine
    // shows that moment for a while.
    const QString ffmpegFile = QFileInfo(m_ffmpeg).canonicalFilePath();
    // The link in /proc names the real file with symbolic links resolved, so it is compared with
    // the canonical path; a linked "ffmpeg" on the PATH would otherwise never match.
    const auto executableOf = [](qint64 process) {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(process)).symLinkTarget();
    };
    QTRY_VERIFY_WITH_TIMEOUT(childrenOf(pid).size() == 1 && executableOf(childrenOf(pid).first()) == ffmpegFile,
                             30000);
    // Taken before the kill, as the converter's children can no longer be looked up through it
    // afterwards.
    const qint64 ffmpeg = childrenOf(pid).first();

    ::kill(static_cast<pid_t>(pid), SIGKILL);
    QVERIFY(converter.waitForFinished(30000));
    // FFmpeg is not a child of this test, so it cannot be waited for and its end is polled
    // instead.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessHasEnded(ffmpeg), 30000);
    // Nothing could clean up: what is left is hidden, and the user's file whole.
    QCOMPARE(contentsOf(destination), QByteArray("the user's file"));
    const QStringList left = hiddenFilesIn(m_dir.path());
    // Exactly one is allowed, which also shows that the earlier tests left nothing hidden here.
    QCOMPARE(left.size(), 1);
    QVERIFY(left.first().startsWith(".endless.velmora-"));
    // Clears the shared folder again for tests that expect no hidden file in it.
    QFile::remove(m_dir.filePath(left.first()));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after the class because the class is defined in this source file.
QTEST_GUILESS_MAIN(TestConverterEndToEnd)
#include "tst_converterendtoend.moc"
