/*
 * Checks, without running FFmpeg, how an old-style converter command line is turned into arguments
 * for FFmpeg. Most tests build a line as a QStringList, convert it with toStd, pass it to
 * TranslateArguments with a made-up EncoderSet, and compare the fields of the returned
 * Translation. The encoder set is a parameter because names and fallbacks depend on which encoders
 * the installed FFmpeg has. Separate tests cover when that list is loaded, how it is parsed and
 * how a destination's container is recognised.
 */
#include "translatearguments.h"

#include <QStringList>
#include <QTest>

namespace {

// The translator works on standard strings while the test tables use Qt's; both directions go
// through UTF-8, so no character is lost.
std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> result;
    for (const auto &text : list)
        result.push_back(text.toStdString());
    return result;
}

QStringList toQt(const std::vector<std::string> &list)
{
    QStringList result;
    for (const auto &text : list)
        result << QString::fromStdString(text);
    return result;
}

/// The encoders of Debian's FFmpeg with libavcodec-extra that the table touches;
/// `missing` leaves some out to stand for a leaner build.
EncoderSet encodersWithout(const QStringList &missing)
{
    EncoderSet::Map all = {
        {"mpeg4", "mpeg4"},       {"libxvid", "mpeg4"},     {"libx264", "h264"},   {"h263", "h263"},
        {"h263p", "h263p"},       {"flv", "flv1"},          {"wmv2", "wmv2"},      {"rv20", "rv20"},
        {"mpeg1video", "mpeg1video"}, {"mpeg2video", "mpeg2video"}, {"libtheora", "theora"}, {"mjpeg", "mjpeg"},
        {"aac", "aac"},           {"ac3", "ac3"},           {"mp2", "mp2"},        {"libmp3lame", "mp3"},
        {"libshine", "mp3"},      {"libopencore_amrnb", "amr_nb"}, {"pcm_s16le", "pcm_s16le"},
        {"wmav2", "wmav2"},       {"flac", "flac"},         {"libvorbis", "vorbis"},
        {"libx265", "hevc"},      {"libvpx", "vp8"},        {"libvpx-vp9", "vp9"}, {"libsvtav1", "av1"},
        {"libaom-av1", "av1"},    {"libopus", "opus"},
    };
    for (const auto &name : missing)
        all.erase(name.toStdString());
    return EncoderSet(all);
}

/// FFmpeg's arguments for a translated line: the fixed lead, then `rest`.
QStringList ffmpegArgs(const QStringList &rest)
{
    return QStringList{"-nostdin", "-hide_banner"} + rest;
}

} // namespace

class TestTranslateArguments : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void lineFacts_data();
    void lineFacts();
    void sourceWindow_data();
    void sourceWindow();
    void measuringOptions_data();
    void measuringOptions();
    void encoderQuery_data();
    void encoderQuery();
    void containerOf_data();
    void containerOf();
    void parseEncoderList();
};

// The expected notes are compared word for word and in order. They follow the options' places in
// the line, with additions made for the container at the end. A row without notes says that
// nothing worth telling the user has changed, even where an option got its modern spelling.
void TestTranslateArguments::translate_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<QStringList>("missingEncoders");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("notes");

    // The common start of most lines. It already holds "-y", so a row appends its options and the
    // destination.
    const QStringList in{"-i", "in.avi", "-y"};
    const QStringList none;
    // The expression cuts each side down to a multiple of 16 while FFmpeg runs, which works
    // without knowing the source's size: 641 becomes 640, and 352 stays as it is.
    const QString rv10Rounding = "scale=trunc(iw/16)*16:trunc(ih/16)*16";
    const QString rv20Rounding = "scale=trunc(iw/4)*4:trunc(ih/4)*4";

    // Bitrates: a bare number is kbit/s; anything else is already FFmpeg's own.
    QTest::newRow("-b bare number") << in + QStringList{"-b", "360", "o.avi"} << none
                                    << ffmpegArgs(in + QStringList{"-b:v", "360k", "o.avi"})
                                    << QStringList{"-b 360 -> -b:v 360k (kbit/s)"};
    // The unit is appended to the text as written, so "1.5" becomes "1.5k", which FFmpeg reads as
    // 1500 bit/s.
    QTest::newRow("-b decimal") << in + QStringList{"-b", "1.5", "o.avi"} << none
                                << ffmpegArgs(in + QStringList{"-b:v", "1.5k", "o.avi"})
                                << QStringList{"-b 1.5 -> -b:v 1.5k (kbit/s)"};
    // A value with a unit keeps its meaning. The option is still renamed to "-b:v", but a renaming
    // alone earns no note.
    QTest::newRow("-b with unit") << in + QStringList{"-b", "2M", "o.avi"} << none
                                  << ffmpegArgs(in + QStringList{"-b:v", "2M", "o.avi"}) << none;
    // Two dots make this no number, so it gets no "k" and FFmpeg receives it as it stands.
    QTest::newRow("-b not a number") << in + QStringList{"-b", "1.2.3", "o.avi"} << none
                                     << ffmpegArgs(in + QStringList{"-b:v", "1.2.3", "o.avi"}) << none;
    QTest::newRow("-ab") << in + QStringList{"-ab", "128", "o.avi"} << none
                         << ffmpegArgs(in + QStringList{"-b:a", "128k", "o.avi"})
                         << QStringList{"-ab 128 -> -b:a 128k (kbit/s)"};
    // This option keeps its name and changes its value alone, like "-maxrate" and "-bufsize"
    // below.
    QTest::newRow("-bt") << in + QStringList{"-bt", "60", "o.avi"} << none
                         << ffmpegArgs(in + QStringList{"-bt", "60k", "o.avi"})
                         << QStringList{"-bt 60 -> -bt 60k (kbit/s)"};
    QTest::newRow("-maxrate") << in + QStringList{"-maxrate", "1500", "o.avi"} << none
                              << ffmpegArgs(in + QStringList{"-maxrate", "1500k", "o.avi"})
                              << QStringList{"-maxrate 1500 -> -maxrate 1500k (kbit/s)"};
    QTest::newRow("-bufsize") << in + QStringList{"-bufsize", "128", "o.avi"} << none
                              << ffmpegArgs(in + QStringList{"-bufsize", "128k", "o.avi"})
                              << QStringList{"-bufsize 128 -> -bufsize 128k (kbit/s)"};

    // Options whose meaning is unchanged, some under today's spelling.
    QTest::newRow("-qscale is video only") << in + QStringList{"-qscale", "25", "o.avi"} << none
                                           << ffmpegArgs(in + QStringList{"-q:v", "25", "o.avi"}) << none;
    QTest::newRow("-vcodec built-in") << in + QStringList{"-vcodec", "mpeg4", "o.avi"} << none
                                      << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "o.avi"}) << none;
    QTest::newRow("-acodec built-in") << in + QStringList{"-acodec", "pcm_s16le", "o.wav"} << none
                                      << ffmpegArgs(in + QStringList{"-c:a", "pcm_s16le", "o.wav"}) << none;
    const QStringList unchanged{"-r", "29.97", "-s", "320x240", "-vtag", "XVID", "-aspect", "4:3",
                                "-target", "ntsc-vcd", "-g", "250", "-atag", "0x0055", "-ar", "44100",
                                "-ac", "2", "o.avi"};
    // Values after these options must stay untouched too: the bare 250 after "-g" and 44100 after
    // "-ar" are no bitrates and get no "k".
    QTest::newRow("options FFmpeg still knows") << in + unchanged << none << ffmpegArgs(in + unchanged) << none;
    QTest::newRow("modern options pass") << in + QStringList{"-threads", "1", "-preset", "fast", "o.avi"} << none
                                         << ffmpegArgs(in + QStringList{"-threads", "1", "-preset", "fast", "o.avi"})
                                         << none;
    QTest::newRow("no -y") << QStringList{"-i", "in.avi", "o.avi"} << none
                           << ffmpegArgs({"-i", "in.avi", "o.avi"}) << none;
    // What follows "-i" is a file name even if it looks like an option. Read as one, "-b" would
    // swallow "-ab" as its value and the rest of the line would shift.
    QTest::newRow("source named like an option") << QStringList{"-i", "-b", "-ab", "64", "o.avi"} << none
                                                 << ffmpegArgs({"-i", "-b", "-b:a", "64k", "o.avi"})
                                                 << QStringList{"-ab 64 -> -b:a 64k (kbit/s)"};
    // An empty line still gets the fixed lead.
    QTest::newRow("nothing at all") << QStringList{} << none << ffmpegArgs({}) << none;

    // "-sameq": a constant high quality in the terms of the encoder that runs.
    QTest::newRow("-sameq mpeg4") << in + QStringList{"-vcodec", "mpeg4", "-sameq", "o.avi"} << none
                                  << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "-q:v", "2", "o.avi"})
                                  << QStringList{"-sameq -> -q:v 2"};
    // "-sameq" stands before the codec it depends on, so its value cannot be settled from what
    // precedes it. libx264 takes "-crf 18" where mpeg4 takes "-q:v 2". The result still appears at
    // the place of "-sameq".
    QTest::newRow("-sameq before -vcodec h264")
        << in + QStringList{"-sameq", "-vcodec", "h264", "o.avi"} << none
        << ffmpegArgs(in + QStringList{"-crf", "18", "-c:v", "libx264", "o.avi"})
        << QStringList{"-sameq -> -crf 18", "-vcodec h264 -> -c:v libx264"};
    // No codec is named, so the container's default encoder decides: libx264 for .mov when
    // present, as here. In the next row it is missing and the mpeg4 style "-q:v 2" is used.
    QTest::newRow("-sameq mov default H.264") << in + QStringList{"-sameq", "o.mov"} << none
                                              << ffmpegArgs(in + QStringList{"-crf", "18", "o.mov"})
                                              << QStringList{"-sameq -> -crf 18"};
    QTest::newRow("-sameq mov without libx264") << in + QStringList{"-sameq", "o.mov"} << QStringList{"libx264"}
                                                << ffmpegArgs(in + QStringList{"-q:v", "2", "o.mov"})
                                                << QStringList{"-sameq -> -q:v 2"};
    // The Theora encoder's scale runs the other way, with 10 as its best quality, so the 2 used
    // for mpeg4 would give a poor picture.
    QTest::newRow("-sameq theora") << in + QStringList{"-vcodec", "theora", "-sameq", "o.ogg"} << none
                                   << ffmpegArgs(in + QStringList{"-c:v", "libtheora", "-q:v", "10", "o.ogg"})
                                   << QStringList{"-vcodec theora -> -c:v libtheora", "-sameq -> -q:v 10"};
    // A repeated switch yields one option and one note.
    QTest::newRow("-sameq twice") << in + QStringList{"-sameq", "-sameq", "o.avi"} << none
                                  << ffmpegArgs(in + QStringList{"-q:v", "2", "o.avi"})
                                  << QStringList{"-sameq -> -q:v 2"};

    // "-deinterlace": a filter, joined to one the line already has.
    QTest::newRow("-deinterlace") << in + QStringList{"-deinterlace", "o.avi"} << none
                                  << ffmpegArgs(in + QStringList{"-vf", "yadif", "o.avi"})
                                  << QStringList{"-deinterlace -> -vf yadif"};
    QTest::newRow("-deinterlace twice") << in + QStringList{"-deinterlace", "-deinterlace", "o.avi"} << none
                                        << ffmpegArgs(in + QStringList{"-vf", "yadif", "o.avi"})
                                        << QStringList{"-deinterlace -> -vf yadif"};
    // FFmpeg applies a single filter chain to an output picture, and a second "-vf" would replace
    // the first, so the two are joined. yadif goes first, because it needs the interlaced lines as
    // they come from the source. The chain stays where the user's "-vf" was.
    QTest::newRow("-deinterlace with -vf after") << in + QStringList{"-deinterlace", "-vf", "hflip", "o.avi"} << none
                                                 << ffmpegArgs(in + QStringList{"-vf", "yadif,hflip", "o.avi"})
                                                 << QStringList{"-vf hflip -> -vf yadif,hflip (for -deinterlace)"};
    // The longer spelling is recognised as the same option and kept as written.
    QTest::newRow("-deinterlace with -filter:v before")
        << in + QStringList{"-filter:v", "hflip", "-deinterlace", "o.avi"} << none
        << ffmpegArgs(in + QStringList{"-filter:v", "yadif,hflip", "o.avi"})
        << QStringList{"-filter:v hflip -> -filter:v yadif,hflip (for -deinterlace)"};
    QTest::newRow("-vf alone") << in + QStringList{"-vf", "hflip", "o.avi"} << none
                               << ffmpegArgs(in + QStringList{"-vf", "hflip", "o.avi"}) << none;

    // Old encoder names: the library encoder, else a built-in one of the same codec.
    QTest::newRow("xvid") << in + QStringList{"-vcodec", "xvid", "o.avi"} << none
                          << ffmpegArgs(in + QStringList{"-c:v", "libxvid", "o.avi"})
                          << QStringList{"-vcodec xvid -> -c:v libxvid"};
    // libxvid is missing, but the built-in mpeg4 encoder writes the same codec, so the request is
    // still met. The note explains the different name.
    QTest::newRow("xvid without libxvid") << in + QStringList{"-vcodec", "xvid", "o.avi"} << QStringList{"libxvid"}
                                          << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "o.avi"})
                                          << QStringList{"-vcodec xvid -> -c:v mpeg4 (libxvid is not in this FFmpeg)"};
    QTest::newRow("h264") << in + QStringList{"-vcodec", "h264", "o.avi"} << none
                          << ffmpegArgs(in + QStringList{"-c:v", "libx264", "o.avi"})
                          << QStringList{"-vcodec h264 -> -c:v libx264"};
    // With libx264 gone, no encoder in the table writes h264. A known container then offers
    // another codec, which for .avi is mpeg4.
    QTest::newRow("h264 without libx264 in avi")
        << in + QStringList{"-vcodec", "h264", "o.avi"} << QStringList{"libx264"}
        << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "o.avi"})
        << QStringList{"-vcodec h264 -> -c:v mpeg4 (no encoder for h264 in this FFmpeg)"};
    // For an unrecognised extension there is no list to choose from. The asked name is passed on,
    // and the note states the lack without an arrow because nothing was replaced.
    QTest::newRow("h264 without libx264, unknown container")
        << in + QStringList{"-vcodec", "h264", "o.xyz"} << QStringList{"libx264"}
        << ffmpegArgs(in + QStringList{"-c:v", "h264", "o.xyz"})
        << QStringList{"-vcodec h264: no encoder for h264 in this FFmpeg"};
    QTest::newRow("mp3") << in + QStringList{"-acodec", "mp3", "o.mp3"} << none
                         << ffmpegArgs(in + QStringList{"-c:a", "libmp3lame", "o.mp3"})
                         << QStringList{"-acodec mp3 -> -c:a libmp3lame"};
    // libshine also writes mp3, so the codec asked for is kept although the usual encoder is
    // missing.
    QTest::newRow("mp3 without lame") << in + QStringList{"-acodec", "mp3", "o.mp3"} << QStringList{"libmp3lame"}
                                      << ffmpegArgs(in + QStringList{"-c:a", "libshine", "o.mp3"})
                                      << QStringList{"-acodec mp3 -> -c:a libshine (libmp3lame is not in this FFmpeg)"};
    QTest::newRow("amr_nb") << in + QStringList{"-acodec", "amr_nb", "o.3gp"} << none
                            << ffmpegArgs(in + QStringList{"-c:a", "libopencore_amrnb", "o.3gp"})
                            << QStringList{"-acodec amr_nb -> -c:a libopencore_amrnb"};
    // No other encoder in the table writes amr_nb, so the 3gp container's own choice, aac, takes
    // over.
    QTest::newRow("amr_nb without opencore in 3gp")
        << in + QStringList{"-acodec", "amr_nb", "o.3gp"} << QStringList{"libopencore_amrnb"}
        << ffmpegArgs(in + QStringList{"-c:a", "aac", "o.3gp"})
        << QStringList{"-acodec amr_nb -> -c:a aac (no encoder for amr_nb in this FFmpeg)"};
    // The name is neither in the encoder set nor an old alias, so it goes through without a note.
    QTest::newRow("unknown encoder passes") << in + QStringList{"-vcodec", "4xm", "o.avi"} << none
                                            << ffmpegArgs(in + QStringList{"-c:v", "4xm", "o.avi"}) << none;
    // The codec behind an unknown name cannot be checked against what FLV holds, so even here it
    // is left alone.
    QTest::newRow("unknown encoder in strict container") << in + QStringList{"-vcodec", "4xm", "o.flv"} << none
                                                         << ffmpegArgs(in + QStringList{"-c:v", "4xm", "o.flv"})
                                                         << none;
    // "copy" is no encoder: it is neither looked up nor checked against what the container holds.
    QTest::newRow("copy") << in + QStringList{"-vcodec", "copy", "-acodec", "copy", "o.flv"} << none
                          << ffmpegArgs(in + QStringList{"-c:v", "copy", "-c:a", "copy", "o.flv"}) << none;
    // Today's names from the custom lists.
    QTest::newRow("hevc") << in + QStringList{"-vcodec", "hevc", "o.mkv"} << none
                          << ffmpegArgs(in + QStringList{"-c:v", "libx265", "o.mkv"})
                          << QStringList{"-vcodec hevc -> -c:v libx265"};
    QTest::newRow("vp9 and opus in webm") << in + QStringList{"-vcodec", "vp9", "-acodec", "opus", "o.webm"} << none
                                          << ffmpegArgs(in + QStringList{"-c:v", "libvpx-vp9", "-c:a", "libopus", "o.webm"})
                                          << QStringList{"-vcodec vp9 -> -c:v libvpx-vp9", "-acodec opus -> -c:a libopus"};
    // Both libsvtav1 and libaom-av1 write av1. The first is preferred, and the second steps in
    // when it is absent.
    QTest::newRow("av1 without SVT-AV1") << in + QStringList{"-vcodec", "av1", "o.mkv"} << QStringList{"libsvtav1"}
                                         << ffmpegArgs(in + QStringList{"-c:v", "libaom-av1", "o.mkv"})
                                         << QStringList{"-vcodec av1 -> -c:v libaom-av1 (libsvtav1 is not in this FFmpeg)"};
    // The encoder exists, but WebM holds no H.264. The replacement is named by its encoder and the
    // reason by the codec.
    QTest::newRow("h264 in webm becomes vp9") << in + QStringList{"-vcodec", "h264", "o.webm"} << none
                                              << ffmpegArgs(in + QStringList{"-c:v", "libvpx-vp9", "o.webm"})
                                              << QStringList{"-vcodec h264 -> -c:v libvpx-vp9 (webm cannot hold h264)"};
    // A copied stream is not decoded: what would shape it is left out, and said.
    QTest::newRow("copy drops what shapes the stream")
        << in + QStringList{"-b", "1500", "-r", "25", "-s", "640x480", "-vcodec", "copy", "-sameq", "-acodec", "copy",
                            "-ab", "128", "-ac", "2", "o.mkv"} << none
        << ffmpegArgs(in + QStringList{"-c:v", "copy", "-c:a", "copy", "o.mkv"})
        << QStringList{"-b 1500 left out (the video is copied)", "-r 25 left out (the video is copied)",
                       "-s 640x480 left out (the video is copied)", "-sameq left out (the video is copied)",
                       "-ab 128 left out (the audio is copied)", "-ac 2 left out (the audio is copied)"};
    // Picture and sound are judged separately: the encoded video keeps its bitrate, while the
    // copied sound loses its sample rate.
    QTest::newRow("audio copy keeps the video's options")
        << in + QStringList{"-b", "1500", "-vcodec", "vp9", "-acodec", "copy", "-ar", "44100", "o.mkv"} << none
        << ffmpegArgs(in + QStringList{"-b:v", "1500k", "-c:v", "libvpx-vp9", "-c:a", "copy", "o.mkv"})
        << QStringList{"-b 1500 -> -b:v 1500k (kbit/s)", "-vcodec vp9 -> -c:v libvpx-vp9",
                       "-ar 44100 left out (the audio is copied)"};

    // Codecs the destination's container cannot hold.
    QTest::newRow("aac in mpg") << in + QStringList{"-acodec", "aac", "o.mpg"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "mp2", "o.mpg"})
                                << QStringList{"-acodec aac -> -c:a mp2 (mpeg cannot hold aac)"};
    // The extension is recognised in capitals, but the destination reaches FFmpeg spelled as the
    // user wrote it.
    QTest::newRow("aac in MPEG upper case") << in + QStringList{"-acodec", "aac", "O.MPEG"} << none
                                            << ffmpegArgs(in + QStringList{"-c:a", "mp2", "O.MPEG"})
                                            << QStringList{"-acodec aac -> -c:a mp2 (mpeg cannot hold aac)"};
    QTest::newRow("mp2 in mpg") << in + QStringList{"-acodec", "mp2", "o.mpg"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "mp2", "o.mpg"}) << none;
    // mp3 is allowed in this container, so the note tells of the encoder's name alone.
    QTest::newRow("mp3 in mpg") << in + QStringList{"-acodec", "mp3", "o.mpg"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "libmp3lame", "o.mpg"})
                                << QStringList{"-acodec mp3 -> -c:a libmp3lame"};
    QTest::newRow("h263 in flv") << in + QStringList{"-vcodec", "h263", "o.flv"} << none
                                 << ffmpegArgs(in + QStringList{"-c:v", "flv", "o.flv"})
                                 << QStringList{"-vcodec h263 -> -c:v flv (flv cannot hold h263)"};
    // What counts is the codec an encoder writes: xvid leads to mpeg4, which FLV cannot hold, and
    // the note therefore names mpeg4 and not xvid.
    QTest::newRow("xvid in flv") << in + QStringList{"-vcodec", "xvid", "o.flv"} << none
                                 << ffmpegArgs(in + QStringList{"-c:v", "flv", "o.flv"})
                                 << QStringList{"-vcodec xvid -> -c:v flv (flv cannot hold mpeg4)"};
    QTest::newRow("h264 in flv") << in + QStringList{"-vcodec", "h264", "o.flv"} << none
                                 << ffmpegArgs(in + QStringList{"-c:v", "libx264", "o.flv"})
                                 << QStringList{"-vcodec h264 -> -c:v libx264"};
    // The encoder flv writes the codec flv1, which the container accepts, so the line passes
    // without a note.
    QTest::newRow("flv in flv") << in + QStringList{"-vcodec", "flv", "o.flv"} << none
                                << ffmpegArgs(in + QStringList{"-c:v", "flv", "o.flv"}) << none;
    QTest::newRow("ac3 in flv") << in + QStringList{"-acodec", "ac3", "o.flv"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "libmp3lame", "o.flv"})
                                << QStringList{"-acodec ac3 -> -c:a libmp3lame (flv cannot hold ac3)"};
    // The container has an order of choices: without libmp3lame, the next one for FLV is aac.
    QTest::newRow("ac3 in flv without lame") << in + QStringList{"-acodec", "ac3", "o.flv"} << QStringList{"libmp3lame"}
                                             << ffmpegArgs(in + QStringList{"-c:a", "aac", "o.flv"})
                                             << QStringList{"-acodec ac3 -> -c:a aac (flv cannot hold ac3)"};
    QTest::newRow("mp3 in 3gp") << in + QStringList{"-acodec", "mp3", "o.3gp"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "aac", "o.3gp"})
                                << QStringList{"-acodec mp3 -> -c:a aac (3gp cannot hold mp3)"};
    QTest::newRow("wmv2 in 3g2") << in + QStringList{"-vcodec", "wmv2", "o.3g2"} << none
                                 << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "o.3g2"})
                                 << QStringList{"-vcodec wmv2 -> -c:v mpeg4 (3g2 cannot hold wmv2)"};
    QTest::newRow("h263 in mp4") << in + QStringList{"-vcodec", "h263", "o.mp4"} << none
                                 << ffmpegArgs(in + QStringList{"-c:v", "mpeg4", "o.mp4"})
                                 << QStringList{"-vcodec h263 -> -c:v mpeg4 (mp4 cannot hold h263)"};
    // No video codec is given, so the rules follow rv10, the one the note names for .rm. The
    // picture must be cut to multiples of 16 and the rate buffer kept small: 400k bits are 50,000
    // bytes, below the 64 kB a frame may have. The added options go just before the destination,
    // because FFmpeg applies them to the output that follows.
    QTest::newRow("mp2 in rm") << in + QStringList{"-acodec", "mp2", "o.rm"} << none
                               << ffmpegArgs(in + QStringList{"-c:a", "ac3", "-vf", rv10Rounding, "-maxrate", "20M",
                                                              "-bufsize", "400k", "o.rm"})
                               << QStringList{"-acodec mp2 -> -c:a ac3 (rm cannot hold mp2)",
                                              "+ -vf " + rv10Rounding + " (rv10 needs a picture size in multiples of 16)",
                                              "+ -maxrate 20M -bufsize 400k (rm holds frames of at most 64 kB)"};
    QTest::newRow("pcm in mp3") << in + QStringList{"-acodec", "pcm_s16le", "o.mp3"} << none
                                << ffmpegArgs(in + QStringList{"-c:a", "libmp3lame", "o.mp3"})
                                << QStringList{"-acodec pcm_s16le -> -c:a libmp3lame (mp3 cannot hold pcm_s16le)"};
    // "-f" after the source sets the output format and outweighs the extension: judged as .wav,
    // the note would not speak of mp3.
    QTest::newRow("forced format decides") << in + QStringList{"-f", "mp3", "-acodec", "mp2", "o.wav"} << none
                                           << ffmpegArgs(in + QStringList{"-f", "mp3", "-c:a", "libmp3lame", "o.wav"})
                                           << QStringList{"-acodec mp2 -> -c:a libmp3lame (mp3 cannot hold mp2)"};
    // The same option before "-i" describes the source, so the destination's extension still
    // decides.
    QTest::newRow("input format does not")
        << QStringList{"-f", "lavfi", "-i", "sine", "-acodec", "aac", "o.mpg"} << none
        << ffmpegArgs({"-f", "lavfi", "-i", "sine", "-c:a", "mp2", "o.mpg"})
        << QStringList{"-acodec aac -> -c:a mp2 (mpeg cannot hold aac)"};
    // The container's replacement would be mp2, but this FFmpeg lacks it. The request is passed on
    // as it was, with a note giving the reason.
    QTest::newRow("no substitute available") << in + QStringList{"-acodec", "aac", "o.mpg"} << QStringList{"mp2"}
                                             << ffmpegArgs(in + QStringList{"-c:a", "aac", "o.mpg"})
                                             << QStringList{"-acodec aac: mpeg cannot hold aac"};

    // RealVideo in .rm: a picture size the encoder takes, frames the muxer takes.
    QTest::newRow("RM preset line")
        << in + QStringList{"-vcodec", "rv20", "-deinterlace", "-sameq", "-ar", "44100", "-ac", "2", "o.rm"} << none
        << ffmpegArgs(in + QStringList{"-c:v", "rv20", "-vf", "yadif," + rv20Rounding, "-q:v", "2", "-ar", "44100",
                                       "-ac", "2", "-maxrate", "20M", "-bufsize", "400k", "o.rm"})
        << QStringList{"-deinterlace -> -vf yadif," + rv20Rounding + " (rv20 needs a picture size in multiples of 4)",
                       "-sameq -> -q:v 2", "+ -maxrate 20M -bufsize 400k (rm holds frames of at most 64 kB)"};
    // An explicit size is rounded in place: 130 / 4 gives 32, so 128, and 98 / 4 gives 24, so 96.
    // With the size settled, the filter chain needs no scaling step.
    QTest::newRow("rv20 with -vf and odd -s")
        << in + QStringList{"-s", "130x98", "-vcodec", "rv20", "-vf", "hflip", "-deinterlace", "o.rm"} << none
        << ffmpegArgs(in + QStringList{"-s", "128x96", "-c:v", "rv20", "-vf", "yadif,hflip", "-maxrate", "20M",
                                       "-bufsize", "400k", "o.rm"})
        << QStringList{"-s 130x98 -> -s 128x96 (rv20 needs a picture size in multiples of 4)",
                       "-vf hflip -> -vf yadif,hflip (for -deinterlace)",
                       "+ -maxrate 20M -bufsize 400k (rm holds frames of at most 64 kB)"};
    // rv10 rounds by 16: 641 becomes 640 and 481 becomes 480. The user's own buffer of 200 kbit,
    // or 25,000 bytes, is kept, and no "-maxrate" is added beside it.
    QTest::newRow("rv10 size rounded by 16, own buffer kept")
        << in + QStringList{"-s", "641x481", "-vcodec", "rv10", "-bufsize", "200", "o.rm"} << none
        << ffmpegArgs(in + QStringList{"-s", "640x480", "-c:v", "rv10", "-bufsize", "200k", "o.rm"})
        << QStringList{"-s 641x481 -> -s 640x480 (rv10 needs a picture size in multiples of 16)",
                       "-bufsize 200 -> -bufsize 200k (kbit/s)"};
    // A size given by name has no digits to round and stays as written. The user's own "-maxrate"
    // is kept as well, so the buffer is the one thing missing.
    QTest::newRow("rv20 with its own -maxrate, named size kept")
        << in + QStringList{"-s", "hd720", "-vcodec", "rv20", "-maxrate", "900", "o.rm"} << none
        << ffmpegArgs(in + QStringList{"-s", "hd720", "-c:v", "rv20", "-maxrate", "900k", "-bufsize", "400k", "o.rm"})
        << QStringList{"-maxrate 900 -> -maxrate 900k (kbit/s)",
                       "+ -bufsize 400k (rm holds frames of at most 64 kB)"};
    // A copied picture is not encoded, so neither rounding nor rate limits apply.
    QTest::newRow("copy into rm untouched") << in + QStringList{"-vcodec", "copy", "o.rm"} << none
                                            << ffmpegArgs(in + QStringList{"-c:v", "copy", "o.rm"}) << none;
    // The rounding and the buffer limit belong to the .rm container; the same encoder in .avi gets
    // neither.
    QTest::newRow("rv20 into avi untouched") << in + QStringList{"-vcodec", "rv20", "o.avi"} << none
                                             << ffmpegArgs(in + QStringList{"-c:v", "rv20", "o.avi"}) << none;

    // A whole preset line as Velmora writes it.
    QTest::newRow("FLV preset")
        << in + QStringList{"-b", "360", "-r", "25", "-s", "352x288", "-vcodec", "h263", "-acodec", "mp3",
                            "-ab", "64", "-ar", "22050", "-ac", "1", "/d/clip.flv"}
        << none
        << ffmpegArgs(in + QStringList{"-b:v", "360k", "-r", "25", "-s", "352x288", "-c:v", "flv", "-c:a",
                                       "libmp3lame", "-b:a", "64k", "-ar", "22050", "-ac", "1", "/d/clip.flv"})
        << QStringList{"-b 360 -> -b:v 360k (kbit/s)", "-vcodec h263 -> -c:v flv (flv cannot hold h263)",
                       "-acodec mp3 -> -c:a libmp3lame", "-ab 64 -> -b:a 64k (kbit/s)"};
}

void TestTranslateArguments::translate()
{
    QFETCH(QStringList, legacy);
    QFETCH(QStringList, missingEncoders);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, notes);

    // The encoder set is built anew for each row, so an encoder missing in one does not affect the
    // next.
    const Translation translation = TranslateArguments(toStd(legacy), encodersWithout(missingEncoders));
    QCOMPARE(toQt(translation.arguments), arguments);
    QCOMPARE(toQt(translation.notes), notes);
}

// The index points into the translated arguments, lead included. In the first row 8 arguments
// become 10, so the destination, which is last, has index 9. A -1 in the table stands for a line
// without a destination.
void TestTranslateArguments::lineFacts_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<int>("destinationIndex");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QStringList>("codecs"); // video asked, its encoder, audio asked, its encoder

    QTest::newRow("preset line") << QStringList{"-i", "in.avi", "-y", "-vcodec", "xvid", "-acodec", "mp3", "o.avi"}
                                 << 9 << true << false << QStringList{"xvid", "libxvid", "mp3", "libmp3lame"};
    // "vc9" is known neither as an alias nor as an encoder, so asked name and encoder are the
    // same. The .mp3 destination makes the line audio only.
    QTest::newRow("no -y") << QStringList{"-i", "in.avi", "-acodec", "vc9", "o.mp3"} << 6 << false << true
                           << QStringList{"", "", "vc9", "vc9"};
    // One argument disappears: 2 for the lead and 4 of the 5 given put the destination at index 5.
    // Despite the "-y", the line does not count as one that may overwrite.
    QTest::newRow("-y and -n, -n dropped") << QStringList{"-i", "in.avi", "-y", "-n", "o.wav"} << 5 << false << true
                                           << QStringList{"", "", "", ""};
    // The forced format outweighs the extension here too: mp3 in a file called .avi is sound
    // alone.
    QTest::newRow("forced mp3 into .avi") << QStringList{"-i", "in.avi", "-y", "-f", "mp3", "o.avi"} << 7 << true
                                          << true << QStringList{"", "", "", ""};
    // The last argument is an option, so there is no destination to point to, while "-y" is still
    // noticed.
    QTest::newRow("ends in an option") << QStringList{"-i", "in.avi", "-y", "-sameq"} << -1 << true << false
                                       << QStringList{"", "", "", ""};
    QTest::newRow("nothing") << QStringList{} << -1 << false << false << QStringList{"", "", "", ""};
}

void TestTranslateArguments::lineFacts()
{
    QFETCH(QStringList, legacy);
    QFETCH(int, destinationIndex);
    QFETCH(bool, overwrite);
    QFETCH(bool, audioOnly);
    QFETCH(QStringList, codecs);

    const Translation translation = TranslateArguments(toStd(legacy), encodersWithout({}));
    QCOMPARE(translation.destinationIndex.has_value(), destinationIndex >= 0);
    // The index is read only when there is one. A destination also means the line was not empty,
    // so last() is valid.
    if (translation.destinationIndex) {
        QCOMPARE(int(*translation.destinationIndex), destinationIndex);
        QCOMPARE(translation.arguments.at(*translation.destinationIndex), legacy.last().toStdString());
    }
    QCOMPARE(translation.overwrite, overwrite);
    QCOMPARE(translation.audioOnly, audioOnly);
    QCOMPARE(toQt({translation.videoCodecAsked, translation.videoEncoder, translation.audioCodecAsked,
                   translation.audioEncoder}),
             codecs);
}

// The start and length are reported as text, exactly as typed. An empty text means that the line
// does not ask for a stretch of the source.
void TestTranslateArguments::sourceWindow_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("length");

    QTest::newRow("seek and length") << QStringList{"-ss", "12.5", "-i", "in.mkv", "-t", "2", "-target", "mp4-h264", "o.mp4"}
                                     << "12.5" << "2";
    // Without either option both texts stay empty; the recipe itself does not set them.
    QTest::newRow("none") << QStringList{"-i", "in.mkv", "-target", "mp4-h264", "o.mp4"} << "" << "";
    // Only a seek in the source and a length of the output make a stretch of the source.
    QTest::newRow("seek after the source") << QStringList{"-i", "in.mkv", "-ss", "3", "o.mp4"} << "" << "";
    QTest::newRow("length before the source") << QStringList{"-t", "3", "-i", "in.mkv", "o.mp4"} << "" << "";
    // Anything but plain seconds is left to FFmpeg, never placed in a recipe's runs.
    QTest::newRow("clock form") << QStringList{"-ss", "0:10", "-i", "in.mkv", "-t", "-1", "o.mp4"} << "" << "";
}

// A window is reported without being taken out of the arguments, so the line after the lead must
// equal the one given, "-ss" and "-t" included.
void TestTranslateArguments::sourceWindow()
{
    QFETCH(QStringList, legacy);
    QFETCH(QString, start);
    QFETCH(QString, length);
    const Translation translation = TranslateArguments(toStd(legacy), encodersWithout({}));
    QCOMPARE(QString::fromStdString(translation.windowStart), start);
    QCOMPARE(QString::fromStdString(translation.windowLength), length);
    // A line without a recipe passes them to FFmpeg where they stood.
    QCOMPARE(toQt(translation.arguments).mid(2), legacy);
}

// These two options are reported as values and also passed on with ":v" added, which ties them to
// the video stream.
void TestTranslateArguments::measuringOptions_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<QString>("keyFrame");
    QTest::addColumn<QString>("bufferFill");
    QTest::addColumn<QStringList>("arguments");

    const QStringList in{"-ss", "3", "-i", "in.mkv", "-t", "2"};
    QTest::newRow("for a recipe")
        << in + QStringList{"-force_key_frames", "0.5", "-rc_init_occupancy", "12500000", "-target", "mp4-h264", "o.mp4"}
        << "0.5" << "12500000"
        << in + QStringList{"-force_key_frames:v", "0.5", "-rc_init_occupancy:v", "12500000", "-target", "mp4-h264",
                            "o.mp4"};
    QTest::newRow("for a legacy line") << in + QStringList{"-force_key_frames", "0.5", "-vcodec", "mpeg4", "o.avi"}
                                       << "0.5" << ""
                                       << in + QStringList{"-force_key_frames:v", "0.5", "-c:v", "mpeg4", "o.avi"};
    // A copied picture keeps the key frames and the rate it has.
    QTest::newRow("picture copied")
        << in + QStringList{"-vcodec", "copy", "-force_key_frames", "0.5", "-rc_init_occupancy", "100", "o.mkv"}
        << "0.5" << "100" << in + QStringList{"-c:v", "copy", "o.mkv"};
    // Before "-i" the option does not belong to the output, so no value is reported. It still gets
    // the ":v" spelling and keeps its place.
    QTest::newRow("before the source") << QStringList{"-force_key_frames", "0.5", "-i", "in.mkv", "o.mp4"} << "" << ""
                                       << QStringList{"-force_key_frames:v", "0.5", "-i", "in.mkv", "o.mp4"};
    // A value that is not a number is not reported. The text goes on to FFmpeg, which can judge
    // it.
    QTest::newRow("not a number") << in + QStringList{"-rc_init_occupancy", "half", "o.mp4"} << "" << ""
                                  << in + QStringList{"-rc_init_occupancy:v", "half", "o.mp4"};
}

void TestTranslateArguments::measuringOptions()
{
    QFETCH(QStringList, legacy);
    QFETCH(QString, keyFrame);
    QFETCH(QString, bufferFill);
    QFETCH(QStringList, arguments);
    const Translation translation = TranslateArguments(toStd(legacy), encodersWithout({}));
    QCOMPARE(QString::fromStdString(translation.windowKeyFrame), keyFrame);
    QCOMPARE(QString::fromStdString(translation.windowBufferFill), bufferFill);
    QCOMPARE(toQt(translation.arguments).mid(2), arguments);
}

// Listing FFmpeg's encoders means asking the program, so a line that can be translated without the
// list must not load it. These rows hold one or more cases on each side.
void TestTranslateArguments::encoderQuery_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<bool>("queried");

    const QStringList in{"-i", "in.avi", "-y"};
    QTest::newRow("Zune MPEG-4 Video line")
        << in + QStringList{"-b", "1500", "-r", "29.97", "-s", "320x240", "-vcodec", "mpeg4", "-acodec", "aac",
                            "-ab", "128", "-ar", "48000", "-ac", "2", "o.avi"}
        << false;
    // aac is among the codecs mp4 is known to hold, so there is nothing to look up.
    QTest::newRow("aac in mp4") << in + QStringList{"-acodec", "aac", "o.mp4"} << false;
    // The old name can lead to libxvid or to mpeg4, and which one depends on what is installed.
    QTest::newRow("old encoder name") << in + QStringList{"-vcodec", "xvid", "o.avi"} << true;
    // aac must be replaced in this container, and a replacement can be chosen only from encoders
    // that exist.
    QTest::newRow("codec outside the container's list") << in + QStringList{"-acodec", "aac", "o.mpg"} << true;
    // The quality option depends on whether .mov gets libx264 or another encoder by default.
    QTest::newRow("-sameq in mov") << in + QStringList{"-sameq", "o.mov"} << true;
}

void TestTranslateArguments::encoderQuery()
{
    QFETCH(QStringList, legacy);
    QFETCH(bool, queried);

    // The loader changes this counter through a reference. It is declared before the set, so it is
    // still alive whenever the set calls the loader.
    int loads = 0;
    const EncoderSet encoders = EncoderSet::deferred([&loads] {
        ++loads;
        return EncoderSet::Map{{"mpeg4", "mpeg4"}, {"libxvid", "mpeg4"}, {"mp2", "mp2"}, {"aac", "aac"}};
    });
    TranslateArguments(toStd(legacy), encoders);
    // Counting the calls also shows that the list is loaded once at most, however many questions
    // the translation asks.
    QCOMPARE(loads, queried ? 1 : 0);
    QCOMPARE(encoders.isLoaded(), queried);
}

// Several extensions can share one container name, such as .mpg and .MPEG. An empty result means
// that the container is unknown.
void TestTranslateArguments::containerOf_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("container");

    QTest::newRow("mpg") << "/a/b.mpg" << "" << "mpeg";
    QTest::newRow("MPEG upper case") << "/a/b.MPEG" << "" << "mpeg";
    QTest::newRow("wmv") << "b.wmv" << "" << "asf";
    QTest::newRow("3g2") << "b.3g2" << "" << "3g2";
    QTest::newRow("qt") << "b.qt" << "" << "mov";
    QTest::newRow("ra") << "b.ra" << "" << "rm";
    // A forced format is taken as it is, whatever the extension says.
    QTest::newRow("forced wins") << "b.avi" << "mp3" << "mp3";
    QTest::newRow("unknown extension") << "b.cda" << "" << "";
    QTest::newRow("no extension") << "/a.dir/b" << "" << "";
    // The dot belongs to a folder, so it must not be read as the file's extension.
    QTest::newRow("dot in folder only") << "/a.mpg/b" << "" << "";
    // The extension begins after the last dot.
    QTest::newRow("two dots") << "b..avi" << "" << "avi";
}

void TestTranslateArguments::containerOf()
{
    QFETCH(QString, destination);
    QFETCH(QString, forced);
    QFETCH(QString, container);

    QCOMPARE(QString::fromStdString(ContainerOf(destination.toStdString(), forced.toStdString())), container);
}

void TestTranslateArguments::parseEncoderList()
{
    // A shortened listing in the form "ffmpeg -encoders" prints. It includes an encoder without a
    // codec remark, some with one, further brackets in the description, and a line ending in a
    // carriage return, as Windows builds write.
    const std::string listing = "Encoders:\n"
                                " V..... = Video\n"
                                " A..... = Audio\n"
                                " ------\n"
                                " V.S... mpeg4                MPEG-4 part 2\n"
                                " V..... libxvid              libxvidcore MPEG-4 part 2 (codec mpeg4)\n"
                                " V..... flv                  FLV / Sorenson Spark / Sorenson H.263 (Flash Video) (codec flv1)\n"
                                " A....D libmp3lame           libmp3lame MP3 (MPEG audio layer 3) (codec mp3)\r\n"
                                " A..... aac                  AAC (Advanced Audio Coding)\n";
    const EncoderSet encoders(ParseEncoderList(listing));

    // Without a "(codec ...)" remark the encoder's own name is its codec. The "-" given to
    // value_or makes a missing entry show up as a readable mismatch, where value() would throw.
    QCOMPARE(encoders.codecOf("mpeg4").value_or("-"), std::string("mpeg4"));
    QCOMPARE(encoders.codecOf("libxvid").value_or("-"), std::string("mpeg4"));
    QCOMPARE(encoders.codecOf("flv").value_or("-"), std::string("flv1"));
    // Of the two brackets in this description the "(codec mp3)" one counts, and the carriage
    // return after it must not end up in the name.
    QCOMPARE(encoders.codecOf("libmp3lame").value_or("-"), std::string("mp3"));
    QCOMPARE(encoders.codecOf("aac").value_or("-"), std::string("aac"));
    // The legend above the rule names no encoders.
    QVERIFY(!encoders.contains("="));
    // Legend lines such as " V..... = Video" have the shape of an entry, so without the rule of
    // dashes as a border "=" would be taken for an encoder.
    QVERIFY(!encoders.contains("Encoders:"));
    QVERIFY(!encoders.contains("V....."));
    QVERIFY(!encoders.contains("libx264"));
    // An empty listing gives an empty set, and a lookup in it returns no value.
    QVERIFY(EncoderSet(ParseEncoderList("")).codecOf("mpeg4") == std::nullopt);
}

// The header generated by moc is included after this line because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestTranslateArguments)
#include "tst_translatearguments.moc"
