// What a source holds, as FFmpeg's prober reads it: canned prober output read into
// a description, sources made here with ffmpeg described through the real prober,
// hostile tags made harmless, and a prober that does not answer or cannot start.
#include "mediadescription.h"
#include "mediatools.h"
#include "sourcedescriptiontext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velmora::DescriptionFailure;
using velmora::MediaDescription;
using velmora::MediaReader;
using velmora::StreamDescription;

// Lets the expected failure be a column of the data tables, which hold their values as QVariant.
Q_DECLARE_METATYPE(DescriptionFailure)

namespace {

/// ffprobe's JSON with the given streams and format, as it prints it.
QByteArray probeJson(const QByteArray &streams, const QByteArray &format)
{
    // Adds only the outer frame. Callers write the commas between streams themselves and pass the
    // members of the format without braces of their own.
    return "{\n  \"streams\": [" + streams + "],\n  \"format\": {" + format + "}\n}\n";
}

// Members only, since probeJson adds the braces. Duration, size and bit rate are quoted because
// ffprobe prints them as strings, so the reader has to convert them.
const QByteArray Mp4Format = R"("filename": "a.mp4", "format_name": "mov,mp4,m4a,3gp,3g2,mj2", "duration": "125.400000",
    "size": "48213000", "bit_rate": "3075000", "tags": {"major_brand": "isom", "title": "Fiesta"})";

// The language "und" means undetermined. The tests expect it to be treated as no language: no mark
// in the text and an empty string in the JSON.
const QByteArray H264Stream = R"({"index": 0, "codec_name": "h264", "profile": "High", "codec_type": "video",
    "width": 1920, "height": 1080, "pix_fmt": "yuv420p", "r_frame_rate": "30000/1001", "avg_frame_rate": "30000/1001",
    "bits_per_raw_sample": "8", "bit_rate": "2900000", "disposition": {"default": 1, "attached_pic": 0},
    "tags": {"language": "und"}})";

const QByteArray AacStream = R"({"index": 1, "codec_name": "aac", "profile": "LC", "codec_type": "audio",
    "sample_rate": "48000", "channels": 2, "channel_layout": "stereo", "bit_rate": "160000",
    "disposition": {"default": 1, "attached_pic": 0}, "tags": {"language": "spa"}})";

// Joins the lines into one text, so that a test can search the whole description and also match
// across a line's end.
QString joined(const MediaDescription &description)
{
    return SourceDescriptionLines(description).join(u'\n');
}

} // namespace

// The canned tests and the text tests call the functions directly and start no process. From
// madeSources on, the tests read files that initTestCase left in m_folder. They do not change
// those files, so they do not depend on each other's order.
class tst_MediaDescription : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cannedOutput_data();
    void cannedOutput();
    void cannedFailures_data();
    void cannedFailures();
    void jsonForScripts();
    void sanitisedText_data();
    void sanitisedText();
    void spanishNumbers_data();
    void spanishNumbers();

    void madeSources_data();
    void madeSources();
    void hostileTagIsShownHarmless();
    void readingNeverWaitsAndCanBeAbandoned();
    void silentProberIsStopped();
    void missingProber();

private:
    // Only builds a path and does not look at the disk, so it serves for files that must not exist
    // as well.
    QString made(const QString &name) const { return m_folder.filePath(name); }
    void ffmpeg(const QStringList &arguments);

    QTemporaryDir m_folder;
};

// A failed QVERIFY2 leaves this helper, not its caller: initTestCase goes on with its next
// command, but the failure is recorded and the tests do not run.
void tst_MediaDescription::ffmpeg(const QStringList &arguments)
{
    // "-y" keeps ffmpeg from asking before it overwrites a file, and "-v error" leaves only real
    // complaints in the text shown on failure.
    const MediaTools::ToolRun run =
        MediaTools::RunTool(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    QVERIFY2(run.succeeded, run.errors.constData());
}

// Makes one source for each trait that the later tests look for. The order matters where a command
// reads an earlier result: rotated.mp4 comes from noaudio.mp4, and the subtitle and hostile clips
// need their text files first.
void tst_MediaDescription::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Generated by ffmpeg's lavfi input, so no sample files are needed. These lists describe
    // inputs and must stand before the output options that are appended to them.
    const QStringList picture{"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=2"};
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:duration=2"};
    ffmpeg(picture + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", made("noaudio.mp4")});
    ffmpeg(tone + QStringList{"-c:a", "aac", made("novideo.m4a")});
    // The tone is mono; "-ac 6" spreads it over six channels, which the description is expected to
    // call 5.1.
    ffmpeg(picture + tone + QStringList{"-c:v", "mpeg4", "-c:a", "ac3", "-ac", "6", made("surround.mkv")});
    // A stream copy: the picture data stays as it was and only the rotation is added.
    ffmpeg({"-i", made("noaudio.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", made("rotated.mp4")});
    ffmpeg(picture + QStringList{"-c:v", "ffv1", "-pix_fmt", "yuv420p10le", made("tenbit.mkv")});
    // Without the two "-map" options ffmpeg would keep just one audio stream. Opus does not run at
    // 44.1 kHz, so the tones are resampled and the expected text says 48 kHz.
    ffmpeg(tone + QStringList{"-f", "lavfi", "-i", "sine=frequency=660:duration=2", "-map", "0", "-map", "1",
                              "-c:a", "libopus", "-metadata:s:a:0", "language=spa", "-metadata:s:a:1",
                              "language=eng", "-metadata:s:a:1", "title=Comentarios", made("twoaudio.mkv")});
    QFile subtitles(made("lines.srt"));
    QVERIFY(subtitles.open(QIODevice::WriteOnly));
    subtitles.write("1\n00:00:00,000 --> 00:00:01,000\nHola\n\n");
    // Closing writes out the buffered text, which has to be on disk before ffmpeg opens the file.
    subtitles.close();
    ffmpeg(picture + QStringList{"-i", made("lines.srt"), "-map", "0", "-map", "1", "-c:v", "libx264", "-c:s",
                                 "srt", "-metadata:s:s:0", "language=spa", made("subtitle.mkv")});
    QFile broken(made("broken.mp4"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A run of one letter has no container's signature, so the prober has to reject it in spite of
    // the .mp4 name.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    // Three megabytes of title, with a terminal's escape, other control characters and
    // bytes that are not UTF-8, given to ffmpeg through a metadata file.
    QFile metadata(made("hostile.txt"));
    QVERIFY(metadata.open(QIODevice::WriteOnly));
    // A hex escape takes as many hex digits as follow it. "\x01" ends here because R is not one; a
    // word starting with a to f would be swallowed into the escape.
    metadata.write(";FFMETADATA1\ntitle=\x1b[31m\x01Rojo \xff\xfe" + QByteArray(3'000'000, 'z') + "\n");
    metadata.close();
    // "-map 0" takes the sound from the tone, and "-map_metadata 1" takes the tags from the second
    // input, the text file.
    ffmpeg(tone + QStringList{"-i", made("hostile.txt"), "-map", "0", "-map_metadata", "1", "-c:a", "flac",
                              made("hostile.mkv")});
    // A folder with a video's extension, to show that the name alone does not make it a file to
    // read.
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("folder.mp4")));
}

// Each row has the prober's JSON and both texts made from it: the full lines and the one-line
// summary. The expected numbers use a decimal comma.
void tst_MediaDescription::cannedOutput_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("summary");

    // 125.4 s reads 2:05 and 48213000 bytes read 48,2 MB, in units of a thousand. 30000/1001 is
    // 29.97003, shown as 29,97. "spa" is shown while "und" leaves no mark, and the summary omits
    // size, title and frame rate.
    QTest::newRow("H.264 and AAC in MP4")
        << probeJson(H264Stream + "," + AacStream, Mp4Format) << "a.mp4"
        << QStringList{"Archivo: MP4, 2:05, 48,2 MB", "Título: Fiesta", "Vídeo: H.264, 1920×1080, 29,97 fps, 8 bits",
                       "Audio: AAC, 48 kHz, estéreo, «spa»"}
        << "MP4 · 2:05 · H.264 1920×1080 · AAC estéreo";
    // An average rate of 0/0 is no rate, so 60/1 from r_frame_rate is expected. The format_name is
    // the same as in the MP4 row, so MOV has to come from the brand or the file name. Sizes below
    // 1000 stay in bytes.
    QTest::newRow("portrait 10-bit HEVC from a display matrix")
        << probeJson(R"({"index": 0, "codec_name": "hevc", "codec_type": "video", "width": 3840, "height": 2160,
                        "pix_fmt": "yuv420p10le", "avg_frame_rate": "0/0", "r_frame_rate": "60/1",
                        "side_data_list": [{"side_data_type": "Display Matrix", "rotation": -90}]})",
                     R"("format_name": "mov,mp4,m4a,3gp,3g2,mj2", "duration": "7.2", "size": "950",
                        "tags": {"major_brand": "qt  "})")
        << "clip.mov"
        << QStringList{"Archivo: MOV, 0:07, 950 bytes", "Vídeo: H.265/HEVC, 3840×2160, 60 fps, 10 bits, girado 90°"}
        << "MOV · 0:07 · H.265/HEVC 3840×2160";
    // The text tells a quarter turn but not its direction: 270 here and -90 in the row above both
    // read "girado 90°". 3725 s is 1:02:05. 24000/1001 needs three decimals, 23,976.
    QTest::newRow("older files turn the picture by a tag")
        << probeJson(R"({"index": 0, "codec_name": "mpeg4", "codec_type": "video", "width": 320, "height": 240,
                        "pix_fmt": "yuv420p", "avg_frame_rate": "24000/1001", "tags": {"rotate": "270"}})",
                     R"("format_name": "avi", "duration": "3725", "size": "1300000000")")
        << "old.avi" << QStringList{"Archivo: AVI, 1:02:05, 1,3 GB", "Vídeo: MPEG-4, 320×240, 23,976 fps, 8 bits, girado 90°"}
        << "AVI · 1:02:05 · MPEG-4 320×240";
    // The raw string needs its own delimiter: the layout "5.1(side)" contains a bracket followed
    // by a quote, which would end a plain R"( string. The mjpeg stream is marked attached_pic, so
    // it counts as a cover and not as video, and the summary leaves it out. 59.6 s rounds up to
    // 1:00.
    QTest::newRow("5.1 sound, a cover and subtitles in MKV")
        << probeJson(R"json({"index": 0, "codec_name": "ac3", "codec_type": "audio", "sample_rate": "44100", "channels": 6,
                        "channel_layout": "5.1(side)"},
                       {"index": 1, "codec_name": "mjpeg", "codec_type": "video", "width": 600, "height": 600,
                        "pix_fmt": "yuvj420p", "disposition": {"attached_pic": 1}},
                       {"index": 2, "codec_name": "subrip", "codec_type": "subtitle", "tags": {"language": "spa", "title": "Forzados"}},
                       {"index": 3, "codec_name": "ass", "codec_type": "subtitle"})json",
                     R"("format_name": "matroska,webm", "duration": "59.6")")
        << "disco.mkv"
        << QStringList{"Archivo: MKV, 1:00", "Audio: AC-3, 44,1 kHz, 5.1", "Carátula: JPEG, 600×600",
                       "Subtítulos: SRT, «spa», \"Forzados\"", "Subtítulos: ASS"}
        << "MKV · 1:00 · AC-3 5.1 · 2 subtítulos";
    // A missing duration is named in the full lines but left out of the summary, while a missing
    // size is left out of both. Three channels without a layout fall back to the count. The
    // summary describes the first track and adds the number of tracks.
    QTest::newRow("a live capture has no duration")
        << probeJson(R"({"index": 0, "codec_name": "mp2", "codec_type": "audio", "sample_rate": "22050", "channels": 1},
                       {"index": 1, "codec_name": "mp2", "codec_type": "audio", "sample_rate": "22050", "channels": 3})",
                     R"("format_name": "mpegts")")
        << "live.ts" << QStringList{"Archivo: MPEG-TS, duración desconocida", "Audio: MP2, 22,05 kHz, mono", "Audio: MP2, 22,05 kHz, 3 canales"}
        << "MPEG-TS · MP2 mono (2 pistas)";
    // Names without a known spelling are shown in capitals. A file with streams but neither
    // picture nor sound is still described, not failed, and gets a closing line that says so.
    QTest::newRow("nothing to play")
        << probeJson(R"({"index": 0, "codec_name": "bin_data", "codec_type": "data"})",
                     R"("format_name": "unknown_thing", "duration": "1")")
        << "x.bin" << QStringList{"Archivo: UNKNOWN_THING, 0:01", "Otros datos: BIN_DATA", "Sin vídeo ni audio"}
        << "UNKNOWN_THING · 0:01 · sin vídeo ni audio";
}

void tst_MediaDescription::cannedOutput()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    const MediaDescription description = MediaDescription::FromProbeJson(json, file);
    // Checked before the texts, so that a rejected input shows the parser's own error and not a
    // difference between two lists.
    QVERIFY2(description.isDescribed(), qPrintable(description.error));
    QCOMPARE(SourceDescriptionLines(description), lines);
    QCOMPARE(SourceDescriptionSummary(description), summary);
}

// Two kinds of failure: Unreadable when the prober answered with an error object, ProberFailed
// when its output cannot be used.
void tst_MediaDescription::cannedFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<DescriptionFailure>("failure");
    QTest::addColumn<QString>("line");

    // With both a code and a sentence, the sentence is shown. The next row has only the code,
    // which then appears in its place.
    QTest::newRow("FFmpeg's reason")
        << QByteArray(R"({"error": {"code": -1094995529, "string": "Invalid data found when processing input"}})")
        << DescriptionFailure::Unreadable << "FFmpeg no puede leer f: Invalid data found when processing input";
    QTest::newRow("an error without words") << QByteArray(R"({"error": {"code": -5}})") << DescriptionFailure::Unreadable
                                            << "FFmpeg no puede leer f: error -5";
    // Output made of white space alone counts as nothing printed, not as broken JSON.
    QTest::newRow("nothing printed") << QByteArray("  \n") << DescriptionFailure::ProberFailed
                                     << "ffprobe no pudo leer f: it printed nothing";
    QTest::newRow("cut short") << QByteArray(R"({"streams": [{"index": 0,)") << DescriptionFailure::ProberFailed
                               << "ffprobe no pudo leer f: its output is not a description";
    // Valid JSON, but not an object, so it is refused with the same words as output that was cut
    // short.
    QTest::newRow("an array") << QByteArray("[1, 2]") << DescriptionFailure::ProberFailed
                              << "ffprobe no pudo leer f: its output is not a description";
    // A stream list alone is not enough: without a "format" object the whole result is a failure,
    // even though the JSON is sound.
    QTest::newRow("no container") << QByteArray(R"({"streams": []})") << DescriptionFailure::ProberFailed
                                  << "ffprobe no pudo leer f: it gave no container";
}

void tst_MediaDescription::cannedFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(DescriptionFailure, failure);
    QFETCH(QString, line);
    const MediaDescription description = MediaDescription::FromProbeJson(json, QStringLiteral("f"));
    QCOMPARE(description.failure, failure);
    const QStringList lines = SourceDescriptionLines(description);
    QCOMPARE(lines.size(), 1);
    // The row gives only the beginning of the sentence, so more text may follow it.
    QVERIFY2(lines.constFirst().startsWith(line), qPrintable(lines.constFirst()));
    QCOMPARE(SourceDescriptionSummary(description), lines.constFirst());
    // A failed description must not carry streams, as a caller that loops over them would
    // otherwise show half a result.
    QVERIFY(description.streams.isEmpty());
}

// Checks the JSON by key, because scripts depend on the names and on the difference between an
// unknown value and zero.
void tst_MediaDescription::jsonForScripts()
{
    const MediaDescription description =
        MediaDescription::FromProbeJson(probeJson(H264Stream + "," + AacStream, R"("format_name": "avi")"), "a.avi");
    const QJsonObject object = description.toJson();
    QCOMPARE(object.value("file").toString(), QStringLiteral("a.avi"));
    QCOMPARE(object.value("described").toBool(), true);
    // The canned format has neither duration nor size. isNull() is false for a key that is absent,
    // so this also proves that the key is there with a null value.
    QVERIFY(object.value("duration").isNull());
    QVERIFY(object.value("size").isNull());
    const QJsonArray streams = object.value("streams").toArray();
    QCOMPARE(streams.size(), 2);
    QCOMPARE(streams.at(0).toObject().value("type").toString(), QStringLiteral("video"));
    QCOMPARE(streams.at(0).toObject().value("width").toInt(), 1920);
    // The rate keeps its full precision: QCOMPARE allows doubles only a tiny relative difference,
    // and a rounded 29.97 would fail.
    QCOMPARE(streams.at(0).toObject().value("frameRate").toDouble(), 30000.0 / 1001);
    QCOMPARE(streams.at(0).toObject().value("language").toString(), QString());
    QCOMPARE(streams.at(1).toObject().value("channels").toInt(), 2);
    QCOMPARE(streams.at(1).toObject().value("sampleRate").toInt(), 48000);
    QCOMPARE(streams.at(1).toObject().value("language").toString(), QStringLiteral("spa"));
    QCOMPARE(object.value("lines").toArray().size(), SourceDescriptionLines(description).size());

    const QJsonObject failed = MediaDescription::Failed("gone.mp4", DescriptionFailure::Missing).toJson();
    QCOMPARE(failed.value("described").toBool(), false);
    QCOMPARE(failed.value("error").toString(), QStringLiteral("no such file"));
    // A failure leaves the key out altogether, so a script cannot mistake it for a file with no
    // streams.
    QVERIFY(!failed.contains("streams"));
}

// The rule behind the rows: a dangerous character becomes U+FFFD and is not removed, so the reader
// can see that something stood there.
void tst_MediaDescription::sanitisedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Canción del año" << 200 << "Canción del año";
    // Only the escape character is replaced. Without it, a terminal prints the rest, [31m, as
    // ordinary text.
    QTest::newRow("a terminal's escape") << "\x1b[31mRojo" << 200 << "\uFFFD[31mRojo";
    // The NUL is added as a QChar, because a plain C string would end at it. Each control
    // character gets a mark of its own, so DEL followed by 0x85 gives two.
    QTest::newRow("NUL, DEL and C1") << QStringLiteral("a") + QChar(0) + "b\x7f" + QChar(0x85) + "c" << 200
                                     << "a\uFFFDb\uFFFD\uFFFDc";
    // Each character becomes one space and runs are not merged: the carriage return and the tab
    // leave two.
    QTest::newRow("line breaks and tabs become spaces") << "uno\ndos\r\ttres" << 200 << "uno dos  tres";
    // U+202E turns the text after it from right to left, so "fdp.exe" would be displayed as
    // "exe.pdf".
    QTest::newRow("text direction overrides") << QStringLiteral("abc") + QChar(0x202e) + "fdp.exe" << 200
                                              << "abc\uFFFDfdp.exe";
    // Half of a surrogate pair is not a character, and could not be written as valid UTF-8 later.
    QTest::newRow("a lone surrogate") << QStringLiteral("x") + QChar(0xd800) + "y" << 200 << "x\uFFFDy";
    // The mark counts towards the limit: four letters and the ellipsis make 5.
    QTest::newRow("cut with a mark") << QString(10, u'a') << 5 << "aaaa…";
    QTest::newRow("exactly the limit") << QString(5, u'a') << 5 << "aaaaa";
    // The emoji takes two UTF-16 units, so the text has 6 and must be cut. Keeping four units
    // would split the pair, so three letters and the mark remain, one short of the limit.
    QTest::newRow("never halves a character") << QStringLiteral("aaa") + QString::fromUcs4(U"\U0001F600") + "b" << 5
                                              << "aaa…";
}

void tst_MediaDescription::sanitisedText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(velmora::SanitisedText(text, maxLength), expected);
}

void tst_MediaDescription::spanishNumbers_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");

    QTest::newRow("small") << 0.4 << qint64(999) << "0:00" << "999 bytes";
    // 59.5 s rounds up to 60 and must carry into the minutes, giving 1:00 and not 0:60. The size
    // divides by 1000, not 1024: 12345 bytes are 12,3 kB.
    QTest::newRow("kilobytes") << 59.5 << qint64(12'345) << "1:00" << "12,3 kB";
    // A decimal of zero is dropped: 480 MB, not 480,0 MB. 3599.4 s rounds down and so stays just
    // under the hour.
    QTest::newRow("hundreds of megabytes") << 3599.4 << qint64(480'000'000) << "59:59" << "480 MB";
    // 1.25 can be held exactly in binary, so this fixes how a half is rounded: up to 1,3, where
    // rounding to even would give 1,2.
    QTest::newRow("hours") << 36000.0 << qint64(1'250'000'000) << "10:00:00" << "1,3 GB";
    // A negative number of seconds stands for an unknown duration. 1000 bytes is the first size
    // shown in kB.
    QTest::newRow("unknown") << -1.0 << qint64(1000) << "?" << "1 kB";
}

void tst_MediaDescription::spanishNumbers()
{
    QFETCH(double, seconds);
    QFETCH(qint64, bytes);
    QFETCH(QString, duration);
    QFETCH(QString, size);
    QCOMPARE(velmora::SpanishDuration(seconds), duration);
    QCOMPARE(velmora::SpanishSize(bytes), size);
}

// The wanted and unwanted entries are pieces of text, not whole lines, so a row names only what
// its source is meant to show.
void tst_MediaDescription::madeSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DescriptionFailure>("failure");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("unwanted");

    const auto ok = DescriptionFailure::None;
    QTest::newRow("no audio") << "noaudio.mp4" << ok
                              << QStringList{"Archivo: MP4, 0:02", "Vídeo: H.264, 176×144, 25 fps, 8 bits"}
                              << QStringList{"Audio:"};
    QTest::newRow("no video") << "novideo.m4a" << ok << QStringList{"Archivo: M4A, 0:02", "Audio: AAC, 44,1 kHz, mono"}
                              << QStringList{"Vídeo:"};
    QTest::newRow("5.1") << "surround.mkv" << ok << QStringList{"Vídeo: MPEG-4, 176×144", "Audio: AC-3, 44,1 kHz, 5.1"}
                         << QStringList{};
    QTest::newRow("rotated") << "rotated.mp4" << ok << QStringList{"girado 90°"} << QStringList{};
    QTest::newRow("10-bit") << "tenbit.mkv" << ok << QStringList{"Vídeo: FFV1, 176×144, 25 fps, 10 bits"}
                            << QStringList{"8 bits"};
    // The line break after «spa» shows that the first track's line ends there, so the second
    // track's title has not slipped into it.
    QTest::newRow("two audio tracks with languages")
        << "twoaudio.mkv" << ok << QStringList{"Audio: Opus, 48 kHz, mono, «spa»\n", "Audio: Opus, 48 kHz, mono, «eng», \"Comentarios\""}
        << QStringList{"Vídeo:"};
    QTest::newRow("a subtitle") << "subtitle.mkv" << ok << QStringList{"Subtítulos: SRT, «spa»"} << QStringList{};
    QTest::newRow("broken") << "broken.mp4" << DescriptionFailure::Unreadable
                            << QStringList{"FFmpeg no puede leer broken.mp4: Invalid data found when processing input"}
                            << QStringList{};
    QTest::newRow("missing") << "missing.mp4" << DescriptionFailure::Missing << QStringList{"missing.mp4 no existe"}
                             << QStringList{};
    QTest::newRow("a folder") << "folder.mp4" << DescriptionFailure::NotAFile << QStringList{"folder.mp4 no es un archivo"}
                              << QStringList{};
}

void tst_MediaDescription::madeSources()
{
    QFETCH(QString, name);
    QFETCH(DescriptionFailure, failure);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, unwanted);

    const MediaDescription description = MediaReader::ReadBlocking(made(name));
    QCOMPARE(description.failure, failure);
    // The description keeps the path as it was given, also when the read failed.
    QCOMPARE(description.file, made(name));
    // The added line break closes the last line as well, so a wanted piece may end in one wherever
    // its line stands.
    const QString text = joined(description) + u'\n';
    for (const QString &part : wanted)
        QVERIFY2(text.contains(part), qPrintable(text));
    for (const QString &part : unwanted)
        QVERIFY2(!text.contains(part), qPrintable(text));
    // Only a file that was described has a size to compare. For the folder and the missing file
    // there is none to expect.
    if (failure == DescriptionFailure::None)
        QCOMPARE(description.size, QFileInfo(made(name)).size());
}

void tst_MediaDescription::hostileTagIsShownHarmless()
{
    const MediaDescription description = MediaReader::ReadBlocking(made("hostile.mkv"));
    QVERIFY2(description.isDescribed(), qPrintable(description.failureTextEnglish()));
    // The three-megabyte title must be cut to exactly the limit, with the ellipsis counted in.
    QCOMPARE(description.title.size(), MediaDescription::MaxTextLength);
    // The escape and \x01 give one mark each, and the two bytes that are not UTF-8 give two more.
    // The visible letters between them stay as they were.
    QVERIFY2(description.title.startsWith(QStringLiteral("\uFFFD[31m\uFFFDRojo \uFFFD\uFFFDzzz")),
             qPrintable(description.title));
    QVERIFY(description.title.endsWith(u'…'));
    for (const QString &line : SourceDescriptionLines(description)) {
        // Leaves room for the label in front of a title that is already at its full length, while
        // a title that was not cut would exceed it by far.
        QVERIFY2(line.size() < 2 * MediaDescription::MaxTextLength, qPrintable(line));
        // Refuses C0, DEL and C1 controls. Line breaks fall in that range too, so each entry
        // really is a single line.
        for (const QChar c : line)
            QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f), qPrintable(line));
    }
    QVERIFY(joined(description).contains(QStringLiteral("Audio: FLAC, 44,1 kHz, mono")));
}

void tst_MediaDescription::readingNeverWaitsAndCanBeAbandoned()
{
    MediaReader reader;
    QSignalSpy spy(&reader, &MediaReader::finished);
    // Even a file that is not there is answered from the event loop, as a prober's answer is.
    reader.read(made("missing.mp4"));
    // The signal must not come from inside read(), or a caller would get the answer before read()
    // has returned.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait());
    // takeFirst() also empties the spy, so the counts below start again from zero.
    QCOMPARE(spy.takeFirst().at(0).value<MediaDescription>().failure, DescriptionFailure::Missing);

    reader.read(made("surround.mkv"));
    QVERIFY(reader.isReading());
    QCOMPARE(spy.count(), 0);
    // A new choice abandons the read in progress: only the last one answers.
    reader.read(made("missing.mp4"));
    // Three reads are now started in a row: surround.mkv, the missing file and this one. The
    // missing file needs no prober, so its queued answer has to be dropped as well as the running
    // process.
    reader.read(made("noaudio.mp4"));
    QVERIFY(spy.wait());
    // wait() returns at the first signal. The extra time lets a late answer from an abandoned read
    // show itself before the count is checked.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 1);
    const MediaDescription description = spy.takeFirst().at(0).value<MediaDescription>();
    QCOMPARE(description.file, made("noaudio.mp4"));
    QVERIFY(description.isDescribed());
    QVERIFY(!reader.isReading());
}

void tst_MediaDescription::silentProberIsStopped()
{
    MediaReader reader;
    // The build supplies the path of a program that neither prints nor exits, so only the time
    // limit can end this read.
    reader.setProgram(QStringLiteral(VELMORA_HANGING_PROBER));
    // In milliseconds, and the message checked below states it in seconds: 300 becomes 0.3 s.
    reader.setTimeLimit(300);
    QSignalSpy spy(&reader, &MediaReader::finished);
    reader.read(made("noaudio.mp4"));
    // Only an upper bound for a busy machine. The reader's own limit should end the wait long
    // before it.
    QVERIFY(spy.wait(30000));
    const MediaDescription description = spy.takeFirst().at(0).value<MediaDescription>();
    QCOMPARE(description.failure, DescriptionFailure::TimedOut);
    QVERIFY2(description.failureTextEnglish().contains(QLatin1String("ffprobe was stopped: no answer within 0.3 s")),
             qPrintable(description.failureTextEnglish()));
    // The reader must be free again after a timeout, not only have reported it.
    QVERIFY(!reader.isReading());
}

void tst_MediaDescription::missingProber()
{
    const MediaDescription description =
        MediaReader::ReadBlocking(made("noaudio.mp4"), m_folder.filePath(QStringLiteral("no-such-prober")));
    QCOMPARE(description.failure, DescriptionFailure::ProberUnavailable);
    QVERIFY2(SourceFailureSentence(description).contains(QLatin1String("falta ffprobe")),
             qPrintable(SourceFailureSentence(description)));
}

// MediaReader answers from the event loop, so main() needs a QCoreApplication, but no display.
QTEST_GUILESS_MAIN(tst_MediaDescription)
#include "tst_mediadescription.moc"
