/*
 * Runs the converter program on small clips and tracks made with FFmpeg, then reads the results
 * back with ffprobe and FFmpeg to check codecs, sizes, tags, copied packets, refusals and progress
 * lines. initTestCase fills one temporary folder with sources before the tests start, and the
 * tests find them there by name. In the table-driven tests a _data method supplies the rows and
 * its partner handles one row at a time. Tests also write into that folder, so convert() clears
 * its destination first: a leftover would pass for fresh output.
 */
#include "converterlock.h"
#include "converterprotocol.h"
#include "mediatools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using MediaTools::RunTool;
using MediaTools::ToolRun;

// Returns ffprobe's JSON report. Output that is not JSON gives an empty object, so later checks
// meet missing values and empty lists. Counting packets makes ffprobe read the file through and
// fills nb_read_packets, which video() compares.
QJsonObject probe(const QString &file)
{
    const ToolRun run = RunTool("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                                            "-count_packets", file});
    return QJsonDocument::fromJson(run.output).object();
}

// Keeps the streams of one codec_type in file order. A cover picture is found under "video",
// because ffprobe lists an attached picture as a video stream.
QJsonArray streamsOf(const QJsonObject &probed, const QString &type)
{
    QJsonArray found;
    for (const auto &value : probed.value("streams").toArray()) {
        if (value.toObject().value("codec_type").toString() == type)
            found.append(value);
    }
    return found;
}

/// The MD5 of each stream's packets, which a copy leaves as they were.
QStringList streamHashes(const QString &file, const QString &streams)
{
    // "-c copy" hands the packets on undecoded, so equal hashes mean equal encoded data. The map
    // argument picks the streams: "0" takes the whole file, "0:v" its pictures.
    const ToolRun run = RunTool("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-map", streams, "-c", "copy",
                                           "-f", "streamhash", "-hash", "md5", "-"});
    QStringList hashes;
    for (const QByteArray &line : run.output.split('\n')) {
        // A line reads like "0,v,MD5=...". Cutting through the first comma leaves "v,MD5=...", so
        // the stream's type still counts in the comparison but its number does not. The split also
        // yields an empty piece after the last newline, which is skipped.
        if (!line.isEmpty())
            hashes << QString::fromLatin1(line.mid(line.indexOf(',') + 1));
    }
    return hashes;
}

/// A tag of the file, whichever case and level (format or first audio stream) the container keeps it in.
QString tag(const QJsonObject &probed, const QString &name)
{
    // The file's own tags come first, so they win over a stream's tag of the same name. Ogg files
    // are reported with their tags on the audio stream, which is why the streams are searched as
    // well.
    QList<QJsonObject> places{probed.value("format").toObject().value("tags").toObject()};
    for (const auto &stream : streamsOf(probed, "audio"))
        places << stream.toObject().value("tags").toObject();
    for (const QJsonObject &tags : places) {
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            // Names can come back in capitals, such as TITLE from a FLAC file. The first match is
            // returned; an absent tag gives an empty string.
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        }
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and pairs a test with its rows
// through the _data suffix, so the two names must change together.
class TestRecipesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void video_data();
    void video();
    void audioKeepsTagsAndCover_data();
    void audioKeepsTagsAndCover();
    void copiesAreExact_data();
    void copiesAreExact();
    void refusedLeavesNothing_data();
    void refusedLeavesNothing();
    void sizeLimitHeld();
    void convertsAStretch_data();
    void convertsAStretch();
    void probesOnceForSeveralStretches();
    void passFolderOnlyWhileNeeded_data();
    void passFolderOnlyWhileNeeded();

private:
    // Builds the path without looking for the file; refusedLeavesNothing relies on that for a
    // source that does not exist.
    QString source(const QString &name) const { return m_dir.filePath(name); }
    /// Runs the converter as Velmora does for a preset of today's group.
    ToolRun convert(const QString &from, const QString &recipe, const QString &to);
    // This helper and ffmpeg() check their own result with QVERIFY2, which records the failure
    // against the running test and returns from the helper.
    void make(const QString &name, const MediaTools::ClipSpec &clip);
    void ffmpeg(const QStringList &arguments);

    // Declared before the folder, so it is constructed first and destroyed last: the folder is
    // removed while this object still exists.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_dir;
};

ToolRun TestRecipesEndToEnd::convert(const QString &from, const QString &recipe, const QString &to)
{
    // Without this, a file from an earlier conversion would satisfy the checks after a run that
    // wrote nothing. Removing a missing file just returns false.
    QFile::remove(to);
    // One thread: the tests share a small machine.
    return RunTool(AVFORMAT_DLL_PATH, {"-i", from, "-y", "-target", recipe, "-threads", "1", to}, 300000);
}

void TestRecipesEndToEnd::make(const QString &name, const MediaTools::ClipSpec &clip)
{
    const ToolRun made = MediaTools::MakeClip(source(name), clip);
    QVERIFY2(made.succeeded, made.errors.constData());
}

void TestRecipesEndToEnd::ffmpeg(const QStringList &arguments)
{
    // "-nostdin" keeps FFmpeg from reading the terminal, "-y" lets it overwrite, and "-v error"
    // leaves the error text alone for the failure message.
    const ToolRun run = RunTool("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    QVERIFY2(run.succeeded, run.errors.constData());
}

// Qt Test calls this once before the tests and runs none of them if it fails, so they can take the
// sources as present.
void TestRecipesEndToEnd::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("ffmpeg").isEmpty() && !QStandardPaths::findExecutable("ffprobe").isEmpty(),
             "ffmpeg and ffprobe are needed on the PATH");
    QVERIFY(m_dir.isValid());
    // Describes one clip to make. The members with defaults stand last so that a row can stop
    // early: "surround.mkv" names its 6 channels and leaves the variable frame rate off.
    struct Source
    {
        const char *name;
        QSize size;
        const char *videoCodec;
        const char *pixelFormat;
        const char *audioCodec; ///< empty: no sound
        int channels = 2;
        bool variableFrameRate = false;
    };
    // The phone's clip is H.264 and AAC in MP4, as phones record.
    const Source sources[] = {
        {"odd 720x405.mp4", {720, 405}, "mpeg4", "yuv420p", "aac"},
        {"ten bit.mkv", {320, 240}, "libx264", "yuv420p10le", "aac"},
        {"surround.mkv", {320, 240}, "libx264", "yuv420p", "ac3", 6},
        {"silent.mp4", {320, 240}, "libx264", "yuv420p", ""},
        {"variable.mkv", {320, 240}, "mpeg4", "", "aac", 2, true},
        {"phone.mp4", {320, 240}, "libx264", "yuv420p", "aac"},
    };
    for (const Source &made : sources) {
        MediaTools::ClipSpec clip;
        clip.videoSize = made.size;
        clip.videoCodec = made.videoCodec;
        clip.pixelFormat = made.pixelFormat;
        // The first character of an empty C string is its terminating zero, so the "silent.mp4"
        // row turns the sound off here.
        clip.audio = *made.audioCodec != 0;
        clip.audioCodec = made.audioCodec;
        clip.channels = made.channels;
        // The six-channel clip is made at 48000 Hz and the two-channel ones at 44100 Hz.
        clip.sampleRate = made.channels > 2 ? 48000 : 44100;
        clip.variableFrameRate = made.variableFrameRate;
        // convertsAStretch takes 1.5 s starting 1 s into "variable.mkv", so that clip must last at
        // least 2.5 s; the 2 s of the others would be too short.
        clip.seconds = made.variableFrameRate ? 4 : 2;
        make(made.name, clip);
    }
    // Recorded upright on its side.
    ffmpeg({"-i", source("phone.mp4"), "-c", "copy", "-metadata", "creation_time=2026-05-01T10:00:00Z",
            "-metadata:s:v:0", "rotate=90", source("portrait.mp4")});

    // An album track with its cover and tags.
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=2", "-f", "lavfi", "-i",
            "testsrc=size=200x200:duration=1", "-map", "0:a", "-map", "1:v", "-frames:v", "1", "-c:v", "mjpeg",
            "-disposition:v", "attached_pic", "-c:a", "flac", "-metadata", "title=Canción", "-metadata",
            "artist=Grupo", "-metadata", "album=Disco", "-metadata", "track=3", "-metadata", "date=2024",
            source("track.flac")});

    // Two languages of sound and a subtitle, as films come.
    QFile subtitles(source("subtitles.srt"));
    // This file serves twice: as the film's subtitle input below, and by itself in
    // refusedLeavesNothing_data as a source without video.
    QVERIFY(subtitles.open(QIODevice::WriteOnly));
    subtitles.write("1\n00:00:00,000 --> 00:00:01,500\nHola\n");
    // Closing writes out the buffered text before FFmpeg, a separate process, opens the file.
    subtitles.close();
    // The order of the "-map" options fixes the stream numbers: 0 picture, 1 Spanish, 2 English, 3
    // subtitle. A refusal expected later names stream #0:1 as the Vorbis one, so reordering breaks
    // it. Each sine source is mono, hence "aac 1" in video_data. The picture is already H.264 in
    // yuv420p, which lets copiesAreExact_data expect it copied.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:duration=2", "-f", "lavfi", "-i", "sine=frequency=300:duration=2",
            "-f", "lavfi", "-i", "sine=frequency=600:duration=2", "-i", source("subtitles.srt"), "-map", "0:v",
            "-map", "1:a", "-map", "2:a", "-map", "3:s", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-c:s", "srt",
            "-metadata:s:a:0", "language=spa", "-metadata:s:a:1", "language=eng", "-threads", "1",
            source("film.mkv")});
}

void TestRecipesEndToEnd::video_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("audio"); ///< codec and channels of each audio stream
    QTest::addColumn<int>("subtitles");

    // 4:2:0 colour needs even sides, so 405 lines come down to 404 while the width of 720 stays.
    QTest::newRow("odd size to H.264") << "odd 720x405.mp4" << "mp4-h264" << ".mp4" << "h264" << "yuv420p"
                                       << QSize(720, 404) << QStringList{"aac 2"} << 0;
    QTest::newRow("10-bit to H.264 for players") << "ten bit.mkv" << "mp4-h264" << ".mp4" << "h264" << "yuv420p"
                                                 << QSize(320, 240) << QStringList{"aac 2"} << 0;
    // Two rows share the six-channel source: AAC for players comes out with 2 channels, Opus in
    // the next row keeps all 6.
    QTest::newRow("5.1 to H.264 and stereo AAC") << "surround.mkv" << "mp4-h264" << ".mp4" << "h264" << "yuv420p"
                                                 << QSize(320, 240) << QStringList{"aac 2"} << 0;
    QTest::newRow("5.1 to VP9 and 5.1 Opus") << "surround.mkv" << "webm-vp9" << ".webm" << "vp9" << "yuv420p"
                                             << QSize(320, 240) << QStringList{"opus 6"} << 0;
    QTest::newRow("no sound to H.265") << "silent.mp4" << "mp4-h265" << ".mp4" << "hevc" << "yuv420p"
                                       << QSize(320, 240) << QStringList{} << 0;
    // The source stores 320x240 with a quarter turn beside it. Expecting 240x320 means the pixels
    // themselves must be turned.
    QTest::newRow("portrait to AV1 stands upright") << "portrait.mp4" << "mkv-av1" << ".mkv" << "av1" << "yuv420p"
                                                     << QSize(240, 320) << QStringList{"opus 2"} << 0;
    // A language follows the channel count when the stream has one, as in "aac 1 spa". The order
    // of the entries is checked too.
    QTest::newRow("film to H.264 keeps both languages and the subtitle")
        << "film.mkv" << "mp4-h264" << ".mp4" << "h264" << "yuv420p" << QSize(320, 240)
        << QStringList{"aac 1 spa", "aac 1 eng"} << 1;
    // Here the packet count compared in video() matters most: forcing a constant rate would repeat
    // or drop frames.
    QTest::newRow("variable frame rate to H.264") << "variable.mkv" << "mp4-h264" << ".mp4" << "h264" << "yuv420p"
                                                  << QSize(320, 240) << QStringList{"aac 2"} << 0;
}

void TestRecipesEndToEnd::video()
{
    QFETCH(QString, from);
    QFETCH(QString, recipe);
    QFETCH(QString, extension);
    QFETCH(QString, videoCodec);
    QFETCH(QString, pixelFormat);
    QFETCH(QSize, size);
    QFETCH(QStringList, audio);
    QFETCH(int, subtitles);

    // The row's name becomes the file name, so names must differ from one another and must not
    // contain a slash.
    const QString to = m_dir.filePath(QStringLiteral("out/%1%2").arg(QTest::currentDataTag(), extension));
    // FFmpeg does not create missing folders for its output.
    QVERIFY(QDir().mkpath(QFileInfo(to).path()));
    const ToolRun run = convert(source(from), recipe, to);
    QVERIFY2(run.succeeded, (run.errors + run.output).right(2000).constData());

    const QJsonObject probed = probe(to);
    const QJsonArray video = streamsOf(probed, "video");
    // Checked before first() is called, which needs a non-empty array.
    QCOMPARE(video.size(), 1);
    const QJsonObject picture = video.first().toObject();
    QCOMPARE(picture.value("codec_name").toString(), videoCodec);
    QCOMPARE(picture.value("pix_fmt").toString(), pixelFormat);
    QCOMPARE(QSize(picture.value("width").toInt(), picture.value("height").toInt()), size);
    // Upright pictures carry no turn of their own.
    QVERIFY(!QJsonDocument(picture).toJson().contains("\"rotation\""));

    // Rebuilds the table's notation from the report, one text per audio stream, so that a single
    // comparison covers codec, channels, language, order and number of streams.
    QStringList sound;
    for (const auto &value : streamsOf(probed, "audio")) {
        const QJsonObject stream = value.toObject();
        QString line = stream.value("codec_name").toString() + u' ' + QString::number(stream.value("channels").toInt());
        const QString language = stream.value("tags").toObject().value("language").toString();
        // "und" is the standard code for an undetermined language. Some containers store it when
        // none was given, so it counts as no language.
        if (!language.isEmpty() && language != QLatin1String("und"))
            line += u' ' + language;
        sound << line;
    }
    QCOMPARE(sound, audio);
    QCOMPARE(streamsOf(probed, "subtitle").size(), subtitles);

    // The picture keeps the source's length and frames: none padded in, none dropped.
    const QJsonObject original = streamsOf(probe(source(from)), "video").first().toObject();
    // ffprobe writes this count as a JSON string, unlike width and height, so it is compared as
    // text. The durations below are strings too and are converted by way of toString().
    QCOMPARE(picture.value("nb_read_packets").toString(), original.value("nb_read_packets").toString());
    const double length = probed.value("format").toObject().value("duration").toString().toDouble();
    const double sourceLength = probe(source(from)).value("format").toObject().value("duration").toString().toDouble();
    // Audio frames and container timing can move the end a little, so the lengths may differ by
    // less than a quarter of a second.
    QVERIFY2(qAbs(length - sourceLength) < 0.25, qPrintable(QStringLiteral("%1 s against %2 s").arg(length).arg(sourceLength)));
}

void TestRecipesEndToEnd::audioKeepsTagsAndCover_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("cover");

    // The last column tells whether the cover must survive. It is true for the MP3, M4A and FLAC
    // files, and false for the two Ogg ones, where no video stream at all may appear.
    QTest::newRow("MP3") << "mp3-vbr" << ".mp3" << "mp3" << true;
    QTest::newRow("M4A") << "m4a-aac" << ".m4a" << "aac" << true;
    QTest::newRow("FLAC") << "flac" << ".flac" << "flac" << true;
    QTest::newRow("ALAC") << "m4a-alac" << ".m4a" << "alac" << true;
    QTest::newRow("Opus") << "opus" << ".opus" << "opus" << false;
    QTest::newRow("Vorbis") << "ogg-vorbis" << ".ogg" << "vorbis" << false;
}

void TestRecipesEndToEnd::audioKeepsTagsAndCover()
{
    QFETCH(QString, recipe);
    QFETCH(QString, extension);
    QFETCH(QString, codec);
    QFETCH(bool, cover);

    // The recipe is part of the name because two rows end in .m4a: they become "track m4a-aac.m4a"
    // and "track m4a-alac.m4a".
    const QString to = m_dir.filePath("track " + recipe + extension);
    const ToolRun run = convert(source("track.flac"), recipe, to);
    QVERIFY2(run.succeeded, (run.errors + run.output).right(2000).constData());
    const QJsonObject probed = probe(to);
    const QJsonArray sound = streamsOf(probed, "audio");
    QCOMPARE(sound.size(), 1);
    QCOMPARE(sound.first().toObject().value("codec_name").toString(), codec);

    const QJsonArray pictures = streamsOf(probed, "video");
    QCOMPARE(pictures.size(), cover ? 1 : 0);
    // The attached_pic mark is what tells players that the picture is a cover and not a film of
    // one frame.
    if (cover)
        QCOMPARE(pictures.first().toObject().value("disposition").toObject().value("attached_pic").toInt(), 1);
    // The accented letter also checks that the text's encoding survives the change of container.
    QCOMPARE(tag(probed, "title"), QStringLiteral("Canción"));
    QCOMPARE(tag(probed, "artist"), QStringLiteral("Grupo"));
    QCOMPARE(tag(probed, "album"), QStringLiteral("Disco"));
    // A prefix is enough, because a container may add the number of tracks, as in "3/12", or
    // complete the year to a full date.
    QVERIFY2(tag(probed, "track").startsWith(u'3'), qPrintable(tag(probed, "track")));
    QVERIFY2(tag(probed, "date").startsWith(QStringLiteral("2024")), qPrintable(tag(probed, "date")));
}

void TestRecipesEndToEnd::copiesAreExact_data()
{
    // The "streams" column is an FFmpeg stream specifier applied to source and result alike, so it
    // must choose matching streams in both files.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("streams");

    QTest::newRow("film into MKV, every stream") << "film.mkv" << "mkv-copy" << ".mkv" << "0";
    QTest::newRow("phone clip into MKV") << "phone.mp4" << "mkv-copy" << ".mkv" << "0";
    QTest::newRow("portrait clip into MP4 keeps its turn") << "portrait.mp4" << "mp4-copy" << ".mp4" << "0";
    // Already what the preset writes: copied, not encoded again.
    QTest::newRow("phone clip for players is copied") << "phone.mp4" << "mp4-h264" << ".mp4" << "0";
    // The film's Vorbis sound comes out as AAC in this recipe, so its packets cannot match and the
    // comparison is limited to the picture.
    QTest::newRow("film's picture is copied into H.264 MP4") << "film.mkv" << "mp4-h264" << ".mp4" << "0:v";
}

void TestRecipesEndToEnd::copiesAreExact()
{
    QFETCH(QString, from);
    QFETCH(QString, recipe);
    QFETCH(QString, extension);
    QFETCH(QString, streams);
    const QString to = m_dir.filePath(QStringLiteral("copy %1%2").arg(QTest::currentDataTag(), extension));
    const ToolRun run = convert(source(from), recipe, to);
    QVERIFY2(run.succeeded, (run.errors + run.output).right(2000).constData());
    const QStringList before = streamHashes(source(from), streams);
    // Two failed hash runs would give two empty lists, which compare as equal; this check rules
    // that out.
    QVERIFY(!before.isEmpty());
    QCOMPARE(streamHashes(to, streams), before);
    // With an ordinary preset the converter has to say that it copied, on either output channel.
    // Recipes ending in "copy" are let through by their name.
    QVERIFY2(run.errors.contains("copiado") || run.output.contains("copiado") || recipe.endsWith(QLatin1String("copy")),
             run.errors.right(2000).constData());

    const QJsonObject probed = probe(to);
    // This source alone was given a turn and a recording time. The first ten characters are the
    // day, so a time written with fractions of a second makes no difference.
    if (from == QLatin1String("portrait.mp4")) {
        QVERIFY(QJsonDocument(probed).toJson().contains("\"rotation\""));
        QCOMPARE(tag(probed, "creation_time").left(10), QStringLiteral("2026-05-01"));
    }
}

void TestRecipesEndToEnd::refusedLeavesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("reason");

    QTest::newRow("sound only from a silent clip") << "silent.mp4" << "m4a-aac" << "no audio stream";
    QTest::newRow("video from an album track") << "track.flac" << "mp4-h264" << "no video stream";
    // The reason names the stream with FFmpeg's numbering: the film's first sound is stream 1,
    // after the picture.
    QTest::newRow("Vorbis copied into MP4") << "film.mkv" << "mp4-copy" << "stream #0:1 (audio, vorbis) cannot be stored in MP4";
    // The refusal also has to point to the recipe that would work; the same clip passes with
    // "mp4-copy" in copiesAreExact_data.
    QTest::newRow("turned clip copied into MKV") << "portrait.mp4" << "mkv-copy" << "MP4 copy keeps it";
    // FFmpeg can open a subtitle file, so the expected complaint is the missing video and not an
    // unreadable source.
    QTest::newRow("not media") << "subtitles.srt" << "mp4-h264" << "no video stream";
    QTest::newRow("missing source") << "nowhere.mp4" << "flac" << "cannot read the source";
}

void TestRecipesEndToEnd::refusedLeavesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, recipe);
    QFETCH(QString, reason);
    // A new folder for each row, so that its whole listing can be compared with an empty one.
    QTemporaryDir out;
    const QString to = out.filePath("refused.out");
    const ToolRun run = convert(source(from), recipe, to);
    QVERIFY(!run.succeeded);
    QVERIFY2(run.errors.contains("@velmora reason ") && QString::fromUtf8(run.errors).contains(reason),
             run.errors.right(2000).constData());
    // Hidden entries are listed too, so a partial or temporary file left beside the destination
    // also fails the test.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestRecipesEndToEnd::sizeLimitHeld()
{
    // Grain spends any budget: the two passes must still land under the limit, and near it.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=60,noise=alls=40:allf=t+u", "-f", "lavfi",
            "-i", "sine=duration=60", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac", "-shortest", "-threads", "1",
            source("grain.mkv")});
    const QString to = m_dir.filePath("shared.mp4");
    const ToolRun run = convert(source("grain.mkv"), "mp4-10mb", to);
    QVERIFY2(run.succeeded, (run.errors + run.output).right(2000).constData());
    // The limit is counted in decimal megabytes: 10,000,000 bytes over 60 s average about 1333
    // kbit/s for picture and sound. The lower bound of 8,500,000 bytes, about 1133 kbit/s, catches
    // a result that stays under the limit by wasting quality.
    const qint64 size = QFileInfo(to).size();
    QVERIFY2(size <= 10'000'000 && size >= 8'500'000, qPrintable(QString::number(size)));
    // Progress over both passes never runs backwards and ends once.
    qint64 last = -1;
    // Starting from -1 lets a first report of 0 pass. A second pass that began again at 0 after
    // the first had reached 30,000,000 would fail here.
    for (const QByteArray &line : run.errors.split('\n')) {
        if (line.startsWith("@velmora progress ")) {
            // The prefix "@velmora progress " is 18 characters long, and the number follows it.
            const qint64 at = line.mid(18).toLongLong();
            QVERIFY2(at >= last, line.constData());
            last = at;
        }
    }
    // Progress is in microseconds: the source lasts 60 s, so the last report must lie beyond 55 s.
    QVERIFY(last > 55'000'000);
    QCOMPARE(run.errors.count("@velmora end"), 1);
}

// The three rows cover the ways a recipe runs: a single encoding, two passes, and sound without a
// picture.
void TestRecipesEndToEnd::convertsAStretch_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("extension");
    QTest::newRow("one pass") << "mp4-h264" << ".mp4";
    QTest::newRow("two passes") << "mp4-10mb" << ".mp4";
    QTest::newRow("sound only") << "m4a-aac" << ".m4a";
}

void TestRecipesEndToEnd::convertsAStretch()
{
    // What the estimate's samples ask for: 1.5 s from 1 s into a 4-s source, in every pass,
    // with a key frame 0.5 s in, where a sample starts after its warm-up, and the picture's
    // rate buffer half full.
    QFETCH(QString, recipe);
    QFETCH(QString, extension);
    const QString to = m_dir.filePath("stretch" + extension);
    // Two rows write the same "stretch.mp4", so the earlier result has to go first.
    QFile::remove(to);
    // "-ss" before the input seeks in the source, while "-t" after it limits the output. The key
    // frame's 0.5 counts from the start of the stretch, which is 1.5 s into the source.
    const ToolRun run = RunTool(AVFORMAT_DLL_PATH, {"-ss", "1", "-i", source("variable.mkv"), "-t", "1.5",
                                                    "-force_key_frames", "0.5", "-rc_init_occupancy", "12500000", "-y",
                                                    "-target", recipe, "-threads", "1", to}, 300000);
    QVERIFY2(run.succeeded, (run.errors + run.output).right(2000).constData());
    const double length = probe(to).value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(length - 1.5) < 0.1, qPrintable(QString::number(length)));
    // The progress is a share of the stretch, not of the whole source.
    QVERIFY2(run.errors.contains("@velmora duration 1500000\n"), run.errors.left(500).constData());
    // The sound-only result has no key frames to look for.
    if (extension == ".m4a")
        return;
    const ToolRun frames = RunTool("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                                               "packet=pts_time,flags", "-of", "csv=p=0", to});
    QVERIFY(frames.succeeded);
    QStringList keyTimes;
    // A line reads like "0.500000,K__": the time, then the flags, with K for a key frame. One
    // decimal absorbs the small offset of the nearest frame, so 0.48 still counts as 0.5.
    for (const QByteArray &line : frames.output.split('\n')) {
        if (line.contains(",K"))
            keyTimes << QString::number(line.split(',').first().toDouble(), 'f', 1);
    }
    keyTimes.sort();
    // The comparison is exact: a further key frame within the 1.5 s fails the test just as a
    // missing one does.
    QCOMPARE(keyTimes, (QStringList{"0.0", "0.5"}));
}

void TestRecipesEndToEnd::probesOnceForSeveralStretches()
{
    // The estimate converts three stretches of one source in a row; the first run keeps
    // what the prober said, and the others read it back instead of probing again.
    const QString kept = m_dir.filePath("kept-probe");
    // Set in this process's own environment, so that the converter runs started below can inherit
    // it.
    qputenv(velmora::protocol::ProbeKeptInVariable, kept.toLocal8Bit());
    // A failed check returns from the method at once; the guard still removes the variable, so
    // later tests run without it.
    const auto unset = qScopeGuard([] { qunsetenv(velmora::protocol::ProbeKeptInVariable); });
    const QString to = m_dir.filePath("stretch.m4a");
    // convertsAStretch leaves a "stretch.m4a" in the same folder, which would make the last check
    // of this test fail.
    QFile::remove(to);
    ToolRun run = RunTool(AVFORMAT_DLL_PATH, {"-ss", "0.5", "-i", source("silent.mp4"), "-t", "1", "-y", "-target",
                                              "mp4-h264", "-threads", "1", m_dir.filePath("stretch.mp4")}, 300000);
    QVERIFY2(run.succeeded, run.errors.right(2000).constData());
    QFile probed(kept);
    QVERIFY(probed.open(QIODevice::ReadOnly));
    QVERIFY2(probed.readAll().contains("codec_type=\"video\""), "the prober's words are kept");
    // The kept text must stand under its final name, with no ".partial" file left beside it.
    QVERIFY(!QFile::exists(kept + ".partial"));

    // Read back: the sound file is taken for the silent clip the kept words describe.
    run = RunTool(AVFORMAT_DLL_PATH, {"-ss", "0.5", "-i", source("track.flac"), "-t", "1", "-y", "-target", "m4a-aac",
                                     "-threads", "1", to}, 300000);
    // Probed afresh, the FLAC track would convert, as audioKeepsTagsAndCover shows. The refusal
    // for missing sound therefore proves that the kept description of "silent.mp4" was used.
    QVERIFY(!run.succeeded);
    QVERIFY2(run.errors.contains("no audio stream"), run.errors.right(2000).constData());
    QVERIFY(!QFile::exists(to));
}

void TestRecipesEndToEnd::passFolderOnlyWhileNeeded_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<bool>("folderWhileConverting");
    QTest::newRow("one pass") << "mp4-h264" << false;
    QTest::newRow("two passes") << "mp4-10mb" << true;
}

void TestRecipesEndToEnd::passFolderOnlyWhileNeeded()
{
    // A converter killed outright cannot clean up after itself: a conversion that writes
    // no first-pass analysis must not hold a folder for it while it runs.
    QFETCH(QString, recipe);
    QFETCH(bool, folderWhileConverting);
    // An empty folder handed to the converter as TMPDIR, so that whatever it creates there can be
    // listed. It is declared before the process and therefore outlives it, and its destructor
    // clears what the killed run leaves behind.
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QProcess converter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporary.path());
    converter.setProcessEnvironment(environment);
    // With the channels merged, one read sees the converter's messages whichever of the two
    // outputs they come from.
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(AVFORMAT_DLL_PATH, {"-i", source("variable.mkv"), "-y", "-target", recipe, "-threads", "1",
                                        m_dir.filePath("passes.mp4")});
    // FFmpeg's first words come once the conversion has been planned.
    QByteArray said;
    // The wait returns false on a timeout or once the process has ended, so a converter that says
    // nothing does not hang the test.
    while (!said.contains("@velmora ") && converter.waitForReadyRead(60000))
        said += converter.readAll();
    // Listed before the kill, while the conversion should be under way. The checks wait until the
    // process is gone, because a failing one leaves the method at once.
    const QStringList folders = QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const bool stillRunning = converter.state() == QProcess::Running;
    converter.kill();
    converter.waitForFinished();
    QVERIFY2(said.contains("@velmora "), said.right(1000).constData());
    if (folderWhileConverting) {
        // A two-pass run that has already ended may have removed its folder, so the count is
        // required only if the process still counted as running.
        if (stillRunning)
            QCOMPARE(folders.size(), 1);
    } else {
        QVERIFY2(folders.isEmpty(), qPrintable(folders.join(u' ')));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecipesEndToEnd)
#include "tst_recipesendtoend.moc"
