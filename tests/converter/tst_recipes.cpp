/*
 * Checks how ffprobe's flat output becomes MediaFacts, and how PlanRecipe() turns such facts into
 * FFmpeg argument lists or a refusal. The helpers build streams by hand, so the planning tests
 * need neither media files nor a running FFmpeg. Most checks work on text: joined() makes one line
 * of each pass, and the data rows name pieces that the line must or must not contain. The
 * size-limited recipes also get their bitrates read back out of that line and checked against the
 * limit.
 */
#include "mediaprobe.h"
#include "recipes.h"

#include <QStringList>
#include <QTest>

namespace {

// The defaults describe an ordinary 8-bit 1080p H.264 clip at 30 frames a second, so a row spells
// out only what makes its source special.
MediaStream video(int index, const char *codec, const char *pixelFormat = "yuv420p", const char *profile = "High",
                  int width = 1920, int height = 1080, double rate = 30)
{
    MediaStream stream;
    stream.index = index;
    stream.type = "video";
    stream.codec = codec;
    stream.pixelFormat = pixelFormat;
    stream.profile = profile;
    stream.width = width;
    stream.height = height;
    stream.frameRate = rate;
    // The depth follows from the format's name: "yuv420p10le" contains "10" and gives 10,
    // "yuv420p" gives 8.
    stream.bitDepth = QByteArray(pixelFormat).contains("10") ? 10 : 8;
    return stream;
}

MediaStream audio(int index, const char *codec, int channels = 2, const char *profile = "LC")
{
    MediaStream stream;
    stream.index = index;
    stream.type = "audio";
    stream.codec = codec;
    stream.channels = channels;
    stream.profile = profile;
    return stream;
}

MediaStream subtitle(int index, const char *codec)
{
    MediaStream stream;
    stream.index = index;
    stream.type = "subtitle";
    stream.codec = codec;
    return stream;
}

// A cover has the type "video" like a real picture; attachedPicture is what tells them apart. Rows
// with a cover therefore also check that it is not taken for the film.
MediaStream cover(int index, const char *codec = "mjpeg")
{
    MediaStream stream = video(index, codec, "yuvj420p", "", 600, 600, 0);
    stream.attachedPicture = true;
    return stream;
}

// A negative duration stands for an unknown one, as ParseProbe() reports it for "N/A".
MediaFacts facts(std::vector<MediaStream> streams, double duration = 60)
{
    MediaFacts media;
    media.container = "matroska,webm";
    media.duration = duration;
    media.streams = std::move(streams);
    return media;
}

// Arguments are joined with single spaces, so one expected piece such as "-c:v copy" also proves
// that the two words are neighbours. The search is for plain text and knows no word ends: "-map
// 0:1" would be found in "-map 0:10" too.
QStringList joined(const RecipePlan &plan)
{
    QStringList passes;
    for (const auto &pass : plan.passes) {
        QStringList words;
        for (const auto &word : pass.arguments)
            words << QString::fromStdString(word);
        passes << words.join(u' ');
    }
    return passes;
}

QString notes(const RecipePlan &plan)
{
    QStringList lines;
    for (const auto &note : plan.notes)
        lines << QString::fromStdString(note);
    return lines.join(u'\n');
}

} // namespace

// Lets addColumn() and QFETCH carry MediaFacts in the test data. The macro specialises a Qt
// template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(MediaFacts)

class TestRecipes : public QObject
{
    Q_OBJECT

private slots:
    void probeOutput();
    void probeError();
    void plans_data();
    void plans();
    void refusals_data();
    void refusals();
    void sizeLimitedBudget_data();
    void sizeLimitedBudget();
    void destinationAlwaysLast();
};

// The raw string keeps backslashes as they are, so the parser meets \" and \n as two characters
// each and has to decode them itself. Several fields compete or are missing on purpose: two frame
// rates differ, and bits_per_raw_sample is "N/A", so the depth of 10 must come from elsewhere.
void TestRecipes::probeOutput()
{
    // As ffprobe -print_format flat writes it, hostile tag included.
    const std::string flat = R"(streams.stream.0.index=0
streams.stream.0.codec_name="h264"
streams.stream.0.profile="High 10"
streams.stream.0.codec_type="video"
streams.stream.0.width=1080
streams.stream.0.height=1920
streams.stream.0.pix_fmt="yuv420p10le"
streams.stream.0.r_frame_rate="30/1"
streams.stream.0.avg_frame_rate="30000/1001"
streams.stream.0.bits_per_raw_sample="N/A"
streams.stream.0.disposition.attached_pic=0
streams.stream.0.tags.title="a \"quoted\" \\ name\nwith a line"
streams.stream.0.side_data_list.side_data.0.side_data_type="Display Matrix"
streams.stream.0.side_data_list.side_data.0.displaymatrix="\n00000000:            0       65536           0\n"
streams.stream.0.side_data_list.side_data.0.rotation=-90
streams.stream.1.index=1
streams.stream.1.codec_name="aac"
streams.stream.1.codec_type="audio"
streams.stream.1.sample_rate="48000"
streams.stream.1.channels=6
streams.stream.1.tags.language="spa"
streams.stream.2.index=2
streams.stream.2.codec_name="png"
streams.stream.2.codec_type="video"
streams.stream.2.disposition.attached_pic=1
format.format_name="mov,mp4,m4a,3gp,3g2,mj2"
format.duration="12.500000"
format.size="123456"
)";
    const MediaFacts media = ParseProbe(flat);
    QVERIFY(media.error.empty());
    QCOMPARE(media.duration, 12.5);
    QCOMPARE(media.size, 123456);
    QCOMPARE(media.streams.size(), std::size_t(3));
    const MediaStream &picture = media.streams[0];
    QCOMPARE(picture.profile, std::string("High 10"));
    QCOMPARE(picture.bitDepth, 10);
    QCOMPARE(picture.rotation, -90);
    // 30000/1001 is about 29.970, within the tolerance; the 30/1 of r_frame_rate would be off by
    // 0.03 and fail. This pins the average rate as the source.
    QVERIFY(qAbs(picture.frameRate - 29.97) < 0.01);
    QCOMPARE(picture.title, std::string("a \"quoted\" \\ name\nwith a line"));
    QCOMPARE(media.streams[1].channels, 6);
    QCOMPARE(media.streams[1].sampleRate, 48000);
    QCOMPARE(media.streams[1].language, std::string("spa"));
    // Addresses are compared, not contents: cover() and first() point into media.streams, so their
    // results are valid only while that vector lives unchanged.
    QVERIFY(media.cover() == &media.streams[2]);
    // Two streams have the codec type "video", but the attached PNG is not counted.
    QCOMPARE(media.all("video").size(), std::size_t(1));
    QVERIFY(media.first("video") == &media.streams[0]);
}

void TestRecipes::probeError()
{
    const MediaFacts broken = ParseProbe("error.code=-1094995529\nerror.string=\"Invalid data found when processing input\"\n");
    QCOMPARE(broken.error, std::string("Invalid data found when processing input"));
    // A failed probe may be passed on to the planner, which has to answer with a refusal.
    QVERIFY(!PlanRecipe("mp4-h264", "/in", "/out.mp4", broken, "/tmp/p").refusal.empty());
    // No output at all is an error too, not a file without streams.
    QVERIFY(!ParseProbe("").error.empty());
    // A source without a duration (a live capture) is read, with the duration unknown.
    const MediaFacts live = ParseProbe("streams.stream.0.codec_type=\"video\"\nformat.format_name=\"mpegts\"\nformat.duration=\"N/A\"\n");
    QVERIFY(live.error.empty());
    QVERIFY(live.duration < 0);
}

void TestRecipes::plans_data()
{
    // The texts in "present" and "absent" are looked up in the last pass only, the one that writes
    // the destination. With no audio in the source, audioCopied is false.
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<MediaFacts>("media");
    QTest::addColumn<bool>("videoCopied");
    QTest::addColumn<bool>("audioCopied");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("passes");

    QTest::newRow("phone H.264 and AAC are copied into the MP4")
        << "mp4-h264" << facts({video(0, "h264"), audio(1, "aac")}) << true << true
        << QStringList{"-c:v copy", "-c:a:0 copy", "+faststart", "-map_metadata 0"} << QStringList{"libx264"} << 1;
    QTest::newRow("10-bit H.264 is re-encoded to 8-bit for players")
        << "mp4-h264" << facts({video(0, "h264", "yuv420p10le", "High 10"), audio(1, "aac")}) << false << true
        << QStringList{"-c:v libx264", "-pix_fmt yuv420p", "-crf 24", "-fps_mode vfr", "-maxrate:v 20000k -bufsize:v 25000k"}
        << QStringList{"-c:v copy"} << 1;
    // The height of 405 becomes trunc(405/2)*2 = 404, while 720 stays; yuv420p stores colour for
    // blocks of two by two pixels, so libx264 needs even sides. The source has no sound, hence no
    // second map.
    QTest::newRow("odd picture is rounded to even sides")
        << "mp4-h264" << facts({video(0, "mpeg4", "yuv420p", "Simple", 720, 405)}) << false << false
        << QStringList{"scale=trunc(iw/2)*2:trunc(ih/2)*2"} << QStringList{"-map 0:1"} << 1;
    QTest::newRow("5.1 sound is mixed to stereo AAC")
        << "mp4-h264" << facts({video(0, "h264"), audio(1, "ac3", 6)}) << true << false
        << QStringList{"-c:a:0 aac", "-b:a:0 160k", "-ac:a:0 2"} << QStringList{} << 1;
    QTest::newRow("HE-AAC is re-encoded")
        << "mp4-h264" << facts({video(0, "h264"), audio(1, "aac", 2, "HE-AAC")}) << true << false
        << QStringList{"-c:a:0 aac"} << QStringList{"-c:a:0 copy"} << 1;
    // Output numbers count within a kind: input stream 2 is the second audio track, so its codec
    // option is -c:a:1. One copied track is enough for audioCopied to be true, although the Vorbis
    // track is encoded.
    QTest::newRow("two audio tracks and a subtitle are all kept")
        << "mp4-h264"
        << facts({video(0, "h264"), audio(1, "vorbis"), audio(2, "aac"), subtitle(3, "subrip")}) << true << true
        << QStringList{"-map 0:1", "-map 0:2", "-c:a:0 aac", "-c:a:1 copy", "-map 0:3 -c:s:0 mov_text"}
        << QStringList{} << 1;
    QTest::newRow("a bitmap subtitle is left out of MP4")
        << "mp4-h264" << facts({video(0, "h264"), subtitle(1, "hdmv_pgs_subtitle")}) << true << false
        << QStringList{} << QStringList{"-map 0:1"} << 1;
    QTest::newRow("H.265 is tagged for phones")
        << "mp4-h265" << facts({video(0, "hevc", "yuv420p10le", "Main 10")}) << true << false
        << QStringList{"-c:v copy", "-tag:v hvc1"} << QStringList{} << 1;
    QTest::newRow("10-bit source stays 10-bit in H.265")
        << "mp4-h265" << facts({video(0, "h264", "yuv420p10le", "High 10")}) << false << false
        << QStringList{"-c:v libx265", "-pix_fmt yuv420p10le"} << QStringList{} << 1;
    // The helper has no parameter for rotation, so a lambda called on the spot sets it. The codec
    // alone would allow a copy; the turn of 90 degrees is what forces encoding, and the Opus sound
    // is still copied.
    QTest::newRow("a turned VP9 picture is re-encoded upright, in two passes")
        << "webm-vp9" << [] { auto v = video(0, "vp9", "yuv420p", "Profile 0"); v.rotation = 90; return facts({v, audio(1, "opus")}); }()
        << false << true << QStringList{"-c:v libvpx-vp9", "-c:a:0 copy", "-passlogfile /tmp/p -pass 2"}
        << QStringList{"-c:v copy"} << 2;
    QTest::newRow("VP9 that fits is copied in one pass")
        << "webm-vp9" << facts({video(0, "vp9", "yuv420p", "Profile 0"), audio(1, "aac")}) << true << false
        << QStringList{"-c:v copy", "-c:a:0 libopus"} << QStringList{"-pass"} << 1;
    // All six channels are kept: the filter offers a list of layouts that includes 5.1, and the
    // missing -ac shows that nothing is mixed down.
    QTest::newRow("AV1 with Opus")
        << "mkv-av1" << facts({video(0, "h264"), audio(1, "aac", 6)}) << false << false
        << QStringList{"-c:v libsvtav1", "-c:a:0 libopus", "-b:a:0 160k", "-filter:a:0 aformat=channel_layouts=7.1|6.1|5.1"}
        << QStringList{"-ac:a:0"} << 1;
    // A single -c copy covers all four mapped streams, so the bitmap subtitle needs no codec
    // option of its own.
    QTest::newRow("MKV copy keeps everything")
        << "mkv-copy"
        << facts({video(0, "mpeg2video"), audio(1, "pcm_s24le"), audio(2, "ac3"), subtitle(3, "dvd_subtitle")})
        << true << true << QStringList{"-map 0:0 -map 0:1 -map 0:2 -map 0:3 -c copy"} << QStringList{"-c:s"} << 1;
    QTest::newRow("MKV copy turns MP4's subtitles into SRT")
        << "mkv-copy" << facts({video(0, "h264"), subtitle(1, "mov_text")}) << true << false
        << QStringList{"-c:s:0 srt"} << QStringList{} << 1;
    // -c copy applies to all streams, and the more specific -c:s:0 then replaces it for the
    // subtitle alone.
    QTest::newRow("MP4 copy converts text subtitles and tags HEVC")
        << "mp4-copy" << facts({video(0, "hevc"), audio(1, "aac"), subtitle(2, "ass")}) << true << true
        << QStringList{"-c copy", "-tag:v:0 hvc1", "-c:s:0 mov_text", "+faststart"} << QStringList{} << 1;
    // The cover is copied with -c:v copy, yet videoCopied stays false: the flag speaks of a real
    // picture, not of cover art.
    QTest::newRow("FLAC with its cover to MP3")
        << "mp3-vbr" << facts({audio(0, "flac"), cover(1)}) << false << false
        << QStringList{"-c:a libmp3lame", "-q:a 2", "-map 0:1 -c:v copy -disposition:v:0 attached_pic", "-id3v2_version 3"}
        << QStringList{"-vn"} << 1;
    QTest::newRow("Opus keeps the tags, not the cover")
        << "opus" << facts({audio(0, "flac"), cover(1)}) << false << false
        << QStringList{"-c:a libopus", "-vn", "-map_metadata 0"} << QStringList{"-map 0:1"} << 1;
    QTest::newRow("an MP3 stays as it is")
        << "mp3-vbr" << facts({audio(0, "mp3")}) << false << true << QStringList{"-c:a copy"} << QStringList{} << 1;
    QTest::newRow("5.1 to MP3 is mixed to stereo")
        << "mp3-vbr" << facts({audio(0, "flac", 6)}) << false << false << QStringList{"-ac 2"} << QStringList{} << 1;
    // The first audio track is input stream 1, because the picture is 0; -vn keeps the picture
    // out.
    QTest::newRow("audio from a video takes the first track")
        << "flac" << facts({video(0, "h264"), audio(1, "aac"), audio(2, "aac")}) << false << false
        << QStringList{"-map 0:1 -c:a flac", "-compression_level 8", "-vn"} << QStringList{"-map 0:2"} << 1;
}

void TestRecipes::plans()
{
    QFETCH(QString, recipe);
    QFETCH(MediaFacts, media);
    QFETCH(bool, videoCopied);
    QFETCH(bool, audioCopied);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(int, passes);
    const RecipePlan plan = PlanRecipe(recipe.toStdString(), "/in/clip.mkv", "/out/clip.x", media, "/tmp/p");
    QVERIFY2(plan.refusal.empty(), plan.refusal.c_str());
    QCOMPARE(plan.passes.size(), std::size_t(passes));
    // A first pass only analyses the picture: the same encoder, no sound, no output.
    if (passes == 2) {
        const QString first = joined(plan).first();
        for (const char *words : {"-c:v libvpx-vp9 -crf", "-passlogfile /tmp/p -pass 1 -an -sn", "-f null -"})
            QVERIFY2(first.contains(QLatin1String(words)), qPrintable(first));
    }
    // With two passes the last one is the real encode; with one pass it is the only one.
    const QString line = joined(plan).last();
    QVERIFY(line.startsWith(QStringLiteral("-i /in/clip.mkv ")));
    QCOMPARE(plan.videoCopied, videoCopied);
    QCOMPARE(plan.audioCopied, audioCopied);
    for (const QString &words : present)
        QVERIFY2(line.contains(words), qPrintable(words + u'\n' + line));
    for (const QString &words : absent)
        QVERIFY2(!line.contains(words), qPrintable(words + u'\n' + line));
    // Every copy is told to the user.
    if (videoCopied)
        QVERIFY2(notes(plan).contains(QStringLiteral("copied")), qPrintable(notes(plan)));
}

void TestRecipes::refusals_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<MediaFacts>("media");
    QTest::addColumn<QString>("reason");

    QTest::newRow("audio format, silent video")
        << "m4a-aac" << facts({video(0, "h264")}) << "no audio stream";
    // The single stream has the type "video", so the reason must be the missing sound.
    QTest::newRow("audio format, only a cover")
        << "opus" << facts({cover(0)}) << "no audio stream";
    // The cover must not satisfy a recipe that needs a picture.
    QTest::newRow("video format, sound only")
        << "mp4-h264" << facts({audio(0, "mp3"), cover(1)}) << "no video stream";
    // The reason names the stream by its input number, as FFmpeg does, so the expected text
    // depends on the index given to audio().
    QTest::newRow("MP4 copy of Vorbis")
        << "mp4-copy" << facts({video(0, "h264"), audio(1, "vorbis")}) << "stream #0:1 (audio, vorbis) cannot be stored in MP4";
    QTest::newRow("MP4 copy of a bitmap subtitle")
        << "mp4-copy" << facts({video(0, "h264"), subtitle(1, "hdmv_pgs_subtitle")})
        << "stream #0:1 (subtitle, hdmv_pgs_subtitle) cannot be stored in MP4";
    QTest::newRow("MP4 copy of VP8")
        << "mp4-copy" << facts({video(0, "vp8")}) << "stream #0:0 (video, vp8) cannot be stored in MP4";
    QTest::newRow("MKV copy of a turned phone clip")
        << "mkv-copy" << [] { auto v = video(0, "h264"); v.rotation = 90; return facts({v}); }() << "MP4 copy keeps it";
    QTest::newRow("nothing to copy")
        << "mkv-copy" << facts({subtitle(0, "subrip")}) << "no video or audio stream";
    // Ten million bytes are 80 million bits, which over 3600 s leaves about 22 kbit/s.
    // sizeLimitedBudget() wants at least 150 kbit/s for the picture alone.
    QTest::newRow("10 MB for an hour")
        << "mp4-10mb" << facts({video(0, "h264"), audio(1, "aac")}, 3600) << "too long for 10 MB";
    // A bitrate is the size divided by the duration, so without a duration there is no budget to
    // work out.
    QTest::newRow("size limit without a duration")
        << "mp4-25mb" << facts({video(0, "h264")}, -1) << "does not say how long";
    QTest::newRow("unknown recipe") << "mp5" << facts({video(0, "h264")}) << "no such format";
}

void TestRecipes::refusals()
{
    QFETCH(QString, recipe);
    QFETCH(MediaFacts, media);
    QFETCH(QString, reason);
    const RecipePlan plan = PlanRecipe(recipe.toStdString(), "/in/a.mkv", "/out/a.x", media, "/tmp/p");
    QVERIFY2(QString::fromStdString(plan.refusal).contains(reason), plan.refusal.c_str());
    // A refusal comes without passes, so a caller has nothing it could run by mistake.
    QVERIFY(plan.passes.empty());
}

void TestRecipes::sizeLimitedBudget_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("hasAudio");
    QTest::addColumn<QString>("scale");

    // Taking a MB as a million bytes, 200 million bits over 60 s allow about 3.3 Mbit/s, enough
    // for 1080 lines but not for the source's 2160.
    QTest::newRow("25 MB, 1 min of 4K") << "mp4-25mb" << 60.0 << 2160 << true << "min(1080,";
    // The same size over 300 s allows about 667 kbit/s, and so does 10 MB over 120 s in the next
    // row; both come down to 480 lines.
    QTest::newRow("25 MB, 5 min") << "mp4-25mb" << 300.0 << 1080 << true << "min(480,";
    QTest::newRow("10 MB, 2 min") << "mp4-10mb" << 120.0 << 1080 << true << "min(480,";
    // 80 million bits over 300 s allow about 267 kbit/s, and even without sound the picture drops
    // to 360 lines.
    QTest::newRow("10 MB, 5 min, no sound") << "mp4-10mb" << 300.0 << 1080 << false << "min(360,";
    // About 2.7 Mbit/s would carry a larger picture, but the source has 360 lines and is not
    // enlarged.
    QTest::newRow("10 MB, 30 s of 360p") << "mp4-10mb" << 30.0 << 360 << true << "min(360,";
}

// The two passes' bitrates add up to at most the limit over the source's duration.
void TestRecipes::sizeLimitedBudget()
{
    QFETCH(QString, recipe);
    QFETCH(double, seconds);
    QFETCH(int, height);
    QFETCH(bool, hasAudio);
    QFETCH(QString, scale);
    // Multiplying comes first on purpose: 1080 * 16 / 9 is 1920, while 16 / 9 in whole numbers
    // would be 1.
    std::vector<MediaStream> streams{video(0, "h264", "yuv420p", "High", height * 16 / 9, height)};
    if (hasAudio)
        streams.push_back(audio(1, "aac"));
    const RecipePlan plan = PlanRecipe(recipe.toStdString(), "/in/a.mp4", "/out/a.mp4", facts(streams, seconds), "/tmp/p/pass");
    QVERIFY2(plan.refusal.empty(), plan.refusal.c_str());
    QCOMPARE(plan.passes.size(), std::size_t(2));
    const QStringList lines = joined(plan);
    QVERIFY(lines[0].contains(QStringLiteral("-pass 1")) && lines[0].endsWith(QStringLiteral("-f null -")));
    // An analysis pass writes no file, so it has no destination to point at.
    QVERIFY(!plan.passes[0].destinationIndex);
    QVERIFY(lines[1].contains(QStringLiteral("-pass 2")));
    // Both passes must name the same log, because the second reads the statistics the first one
    // wrote there.
    QVERIFY(lines[0].contains(QStringLiteral("-passlogfile /tmp/p/pass")) && lines[1].contains(QStringLiteral("-passlogfile /tmp/p/pass")));
    QVERIFY2(lines[1].contains(scale), qPrintable(lines[1]));

    // Reads a bitrate back from the second pass: the word after the option loses its last
    // character, the "k", and is multiplied by 1000, so "128k" gives 128000. An option that is not
    // there gives 0, which the check on hasAudio relies on.
    const auto rate = [&](const QString &option) {
        const QStringList words = lines[1].split(u' ');
        const qsizetype at = words.indexOf(option);
        return at < 0 ? 0.0 : words.at(at + 1).chopped(1).toDouble() * 1000;
    };
    const double video = rate(QStringLiteral("-b:v"));
    const double sound = rate(QStringLiteral("-b:a"));
    QCOMPARE(sound > 0, hasAudio);
    QVERIFY(sound <= 128000);
    QVERIFY(video >= 150000);
    // Bits per second times seconds, divided by 8, is the size in bytes. Three percent of the
    // limit stays free for the container: 25000000 bytes leave 24250000, which over 300 s is about
    // 646 kbit/s for picture and sound together.
    QVERIFY((video + sound) * seconds / 8 <= double(plan.sizeLimit) * 0.97);
    // Another try after a file that came out too big asks for less (short
    // sources get what their picture needs, which is under the budget).
    if (seconds < 60)
        return;
    // The two calls differ only in the final 0.9, so a difference between the command lines can
    // come from nothing else.
    const RecipePlan smaller = PlanRecipe(recipe.toStdString(), "/in/a.mp4", "/out/a.mp4", facts(streams, seconds), "/tmp/p/pass", 0.9);
    QVERIFY(joined(smaller)[1] != lines[1]);
}

void TestRecipes::destinationAlwaysLast()
{
    // Names that look like options or protocols stay file names.
    for (const char *recipe : {"mp4-h264", "mkv-copy", "flac", "mp4-10mb"}) {
        // The input starts with a dash like an option, and both names hold a colon, which FFmpeg
        // would read as the end of a protocol name.
        const RecipePlan plan = PlanRecipe(recipe, "-in:put.mp4", "out:put.x", facts({video(0, "h264"), audio(1, "aac")}), "/tmp/p");
        QVERIFY2(plan.refusal.empty(), plan.refusal.c_str());
        const RecipePass &last = plan.passes.back();
        // The index is optional and is read in the next check, so it is tested first; a failed
        // QVERIFY leaves the function.
        QVERIFY(last.destinationIndex);
        QCOMPARE(*last.destinationIndex + 1, last.arguments.size());
        // The "file:" prefix settles the protocol, so FFmpeg takes the rest, colon included, as
        // the path.
        QCOMPARE(last.arguments.back(), std::string("file:out:put.x"));
        QCOMPARE(last.arguments[1], std::string("file:-in:put.mp4"));
    }
}

// No application object is created, so the tests here must not use Qt features that need one, such
// as an event loop.
QTEST_APPLESS_MAIN(TestRecipes)
#include "tst_recipes.moc"
