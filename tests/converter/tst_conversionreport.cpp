/*
 * Checks how FFmpeg's log and progress text become the lines a reader gets, the facts about the
 * source and the reason for a failure, without starting FFmpeg or touching a file. Most tests feed
 * made text to a ConversionReport, whose callback collects the output in a string. The order is
 * feedLog() and feedProgress() as text arrives, finishLog() once the log has ended, then
 * reportFailure(). The facts and recent lines of a report are what FailureReason() works from. The
 * remaining tests are tables for clock times, temporary names and FFmpeg's command line.
 */
#include "conversionreport.h"
#include "failurereason.h"
#include "temporaryoutput.h"
#include "translatearguments.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace {

// Splits at carriage returns as well as line feeds, because FFmpeg ends its status lines with a
// bare carriage return. Skipping empty parts makes "\r\n" count as one break.
QStringList linesOf(const std::string &text)
{
    return QString::fromStdString(text).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
}

/// Feeds `text` in pieces of `chunk` bytes, so that lines arrive split anywhere.
void feedInChunks(const std::string &text, std::size_t chunk, const std::function<void(std::string_view)> &feed)
{
    // substr() shortens the last piece to what is left. The chunk must be greater than zero, or
    // the loop would not advance.
    for (std::size_t at = 0; at < text.size(); at += chunk)
        feed(std::string_view(text).substr(at, chunk));
}

// Has three Duration lines on purpose: 30.5 s for input #0, 60 s for input #1 and 10 s for the
// output. Only the first may be reported, as 30500000 microseconds.
const std::string ffmpeg5Log = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':\n"
                               "  Metadata:\n"
                               "    major_brand     : isom\n"
                               "  Duration: 00:00:30.50, start: 0.000000, bitrate: 415 kb/s\n"
                               "  Stream #0:0[0x1](und): Video: mpeg4 (Simple Profile), yuv420p, 320x240\n"
                               "  Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz, stereo, fltp\n"
                               "Input #1, lavfi, from 'sine':\n"
                               "  Duration: 00:01:00.00, start: 0.000000, bitrate: N/A\n"
                               "Stream mapping:\n"
                               "  Stream #0:0 -> #0:0 (mpeg4 (native) -> mpeg4 (native))\n"
                               "Output #0, avi, to 'out.avi':\n"
                               "  Duration: 00:00:10.00\n";

} // namespace

// Holds no state; each test builds its own objects. A slot ending in _data fills the table for the
// slot of the same name, which Qt Test then runs once per row.
class TestConversionReport : public QObject
{
    Q_OBJECT

private slots:
    void clock_data();
    void clock();
    void protocolLines_data();
    void protocolLines();
    void logPassesUnchanged();
    void hiddenNameNeverShown();
    void inputFacts_data();
    void inputFacts();
    void failureReason_data();
    void failureReason();
    void temporaryTemplate_data();
    void temporaryTemplate();
    void writesThroughTemporary_data();
    void writesThroughTemporary();
    void ffmpegArguments_data();
    void ffmpegArguments();
};

void TestConversionReport::clock_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<qlonglong>("microseconds"); // -2: not a time

    // The fraction counts as a decimal part, not as a number of its own: .50 is 500000
    // microseconds, added to 30 s.
    QTest::newRow("hundredths") << "00:00:30.50" << 30500000LL;
    // 3600 + 120 + 3 is 3723 s, and .04 adds 40000 microseconds.
    QTest::newRow("hours") << "01:02:03.04" << 3723040000LL;
    QTest::newRow("microseconds") << "00:00:01.000001" << 1000001LL;
    QTest::newRow("no fraction") << "00:01:00" << 60000000LL;
    // The hours have no upper limit and may take three digits: 120 × 3600 is 432000 s.
    QTest::newRow("more than 99 hours") << "120:00:00.00" << 432000000000LL;
    QTest::newRow("N/A") << "N/A" << -2LL;
    QTest::newRow("empty") << "" << -2LL;
    QTest::newRow("letters in the fraction") << "00:00:01.5x" << -2LL;
    // All three fields are required; "00:01.00" is not read as minutes and seconds.
    QTest::newRow("missing field") << "00:01.00" << -2LL;
    // FFmpeg shows times before zero while the first timestamps are negative.
    QTest::newRow("before zero") << "-00:00:00.05" << 0LL;
    // Unlike the hours, the minutes must stay below 60; they are not carried over.
    QTest::newRow("sixty minutes") << "00:60:00.00" << -2LL;
}

void TestConversionReport::clock()
{
    QFETCH(QString, clock);
    QFETCH(qlonglong, microseconds);
    const auto parsed = velmora::protocol::parseClock(clock.toStdString());
    // A result without a value becomes -2, which no valid row expects, so a refused text cannot
    // pass for the 0 that a time before zero gives.
    QCOMPARE(parsed ? qlonglong(*parsed) : -2LL, microseconds);
}

// Each row gives a log, a progress text and the exact "@velmora" lines expected from them, in
// order. In the row about bytes written, the second block says total_size=N/A, and the last known
// size, 48, is repeated with its progress line.
void TestConversionReport::protocolLines_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QStringList>("ownLines");

    // The first block has no time yet and gives no progress line. The second names 4000000 under
    // two keys but is reported once. The block closed by progress=end gives its own progress line
    // and then the end line.
    QTest::newRow("duration, progress, end")
        << QString::fromStdString(ffmpeg5Log)
        << "frame=1\nout_time_us=N/A\nprogress=continue\nout_time_us=4000000\nout_time_ms=4000000\n"
           "progress=continue\nout_time_us=30500000\nprogress=end\n"
        << QStringList{"@velmora duration 30500000", "@velmora progress 4000000", "@velmora progress 30500000",
                       "@velmora end"};
    // What is written so far goes with each progress line, so that the reader can tell
    // what the whole output will weigh.
    QTest::newRow("bytes written")
        << ""
        << "out_time_us=1000000\ntotal_size=48\nprogress=continue\nout_time_us=2000000\ntotal_size=N/A\n"
           "progress=continue\n"
        << QStringList{"@velmora duration -1", "@velmora size 48", "@velmora progress 1000000",
                       "@velmora size 48", "@velmora progress 2000000"};
    // A duration that FFmpeg does not know is reported as -1, and once only, although progress
    // follows.
    QTest::newRow("duration N/A") << "Input #0, mpegts, from 'pipe:':\n  Duration: N/A, start: 1.4\n"
                                  << "out_time_us=1000000\nprogress=continue\n"
                                  << QStringList{"@velmora duration -1", "@velmora progress 1000000"};
    // The duration line must come before the first progress line, so -1 is written when the log
    // has not given one by then. The "\r\n" line ends must not become part of the values.
    QTest::newRow("no description at all: unknown duration at the first progress")
        << "" << "out_time_us=250000\r\nprogress=continue\r\n"
        << QStringList{"@velmora duration -1", "@velmora progress 250000"};
    QTest::newRow("negative start time counts as zero")
        << "" << "out_time_us=-23220\nprogress=continue\n"
        << QStringList{"@velmora duration -1", "@velmora progress 0"};
    // The 5 s of input #1 are not the length of the source, so the duration stays unknown. The
    // block has no out_time_us, hence no progress line either.
    QTest::newRow("only input #1 has a duration")
        << "Input #0, mp3, from 'a.mp3':\n  Stream #0:0: Audio: mp3\nInput #1, x, from 'b':\n"
           "  Duration: 00:00:05.00, start: 0\n"
        << "progress=continue\n" << QStringList{"@velmora duration -1"};
}

void TestConversionReport::protocolLines()
{
    QFETCH(QString, log);
    QFETCH(QString, progress);
    QFETCH(QStringList, ownLines);

    // One byte at a time splits every line everywhere, 7 bytes cut lines at shifting places, and
    // 4096 is more than any text here, so it arrives whole. The result must be the same for all
    // three.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
        // Declared before the report that writes into it, so it outlives the callback's reference.
        // Both are new for each chunk size, as a report remembers what it has already announced.
        std::string written;
        ConversionReport report([&written](std::string_view bytes) { written += bytes; });
        feedInChunks(log.toStdString(), chunk, [&](std::string_view piece) { report.feedLog(piece); });
        feedInChunks(progress.toStdString(), chunk, [&](std::string_view piece) { report.feedProgress(piece); });
        report.finishLog();
        // Only the converter's own lines are compared here; logPassesUnchanged() looks after
        // FFmpeg's text.
        QCOMPARE(linesOf(written).filter(QRegularExpression("^@velmora ")), ownLines);
    }
}

// The output's hidden working name is the converter's own business: the log
// that reaches the reader and the lines kept for a failure name the file the user
// asked for, even when a name arrives split across reads.
void TestConversionReport::hiddenNameNeverShown()
{
    const std::string hidden = "/music/.song.velmora-Ab12Cd.mp3";
    // The name stands in quotes, at the start of a line and at the very end of the log, where no
    // line break follows it.
    const std::string log = "Output #0, mp3, to '" + hidden + "':\n" + hidden + ": Permission denied\nlast " + hidden;
    std::string written;
    ConversionReport report([&written](std::string_view bytes) { written += bytes; });
    // Has to come before the first feedLog(), since text already passed on cannot be renamed.
    report.setRenamed(hidden, "/music/song.mp3");
    // The hidden name is 31 bytes long, so in pieces of 7 it arrives over at least five calls each
    // time. A replacement made within single pieces would miss it.
    feedInChunks(log, 7, [&](std::string_view piece) { report.feedLog(piece); });
    report.finishLog();
    // The expected text ends with the name, as the log does: finishLog() adds no line break of its
    // own.
    QCOMPARE(QString::fromStdString(written),
             QStringLiteral("Output #0, mp3, to '/music/song.mp3':\n/music/song.mp3: Permission denied\nlast /music/song.mp3"));
    // The kept lines are a second way out for the name, as the reason for a failure is taken from
    // them.
    for (const std::string &line : report.recentLines())
        QVERIFY2(line.find("velmora-") == std::string::npos, line.c_str());
}

// FFmpeg's text reaches the reader byte for byte, the converter's lines only
// at the start of a line, never inside one.
void TestConversionReport::logPassesUnchanged()
{
    // Mixes the line ends a report has to cope with: a line feed, "\r\n", the bare carriage return
    // of a status line, and a last line with no end.
    const std::string log = "Input #0, avi, from 'a.avi':\n  Duration: 00:00:02.00, start: 0\r\n"
                            "frame=  100 fps= 25 q=2.0 size=     256kB time=00:00:04.00\r"
                            "unfinished line";
    std::string written;
    ConversionReport report([&written](std::string_view bytes) { written += bytes; });
    // The first line takes 29 bytes with its line feed, so the cut at 40 falls right after "
    // Duration:". The progress fed next arrives in the middle of a line and has to wait for its
    // end.
    report.feedLog(log.substr(0, 40));
    report.feedProgress("out_time_us=1000\nprogress=continue\n");
    report.feedLog(log.substr(40));
    report.feedProgress("out_time_us=2000\nprogress=continue\n");
    report.finishLog();
    // The line break inside the cause must become a space, or the "@velmora reason" line would be
    // torn in two.
    report.reportFailure("The cause\nin two lines");

    std::string withoutOwn;
    // Splitting at line feeds alone keeps the carriage returns at the ends of the lines, where the
    // comparison can see them.
    for (const QString &line : QString::fromStdString(written).split('\n')) {
        if (!line.startsWith("@velmora ") && !line.isEmpty())
            withoutOwn += line.toStdString() + '\n';
    }
    // The log has only "\r" after the status line. The line feed after it here comes from the
    // converter's own line, which must start on a fresh line.
    const std::string expected = "Input #0, avi, from 'a.avi':\n  Duration: 00:00:02.00, start: 0\r\n"
                                 "frame=  100 fps= 25 q=2.0 size=     256kB time=00:00:04.00\r\n"
                                 "unfinished line\nThe cause in two lines\n";
    QCOMPARE(QString::fromStdString(withoutOwn), QString::fromStdString(expected));
    // The cause is written twice, first as a protocol line for a program and then as plain text
    // for a person. The unfinished last line is ended first, so that the protocol line does not
    // run into it.
    QVERIFY(QString::fromStdString(written).endsWith(
        "unfinished line\n@velmora reason The cause in two lines\nThe cause in two lines\n"));
    // This progress was fed after the words "unfinished line", yet it stands before them, at the
    // start of a line.
    QVERIFY(QString::fromStdString(written).contains("\r\n@velmora progress 2000\n"));
}

void TestConversionReport::inputFacts_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("sawStreams");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("writeFailed");

    QTest::newRow("video and audio") << QString::fromStdString(ffmpeg5Log) << true << true << true << false;
    // The audio of input #1 must not count: the facts describe input #0 only.
    QTest::newRow("video only, audio in input #1")
        << "Input #0, matroska, from 'a.mkv':\n  Stream #0:0: Video: h264, yuv420p\nInput #1, x, from 'b':\n"
           "  Stream #1:0: Audio: pcm_s16le\n"
        << true << true << false << false;
    // The write error must be recognised behind the bracketed component prefix.
    QTest::newRow("FFmpeg 7 component prefix, full disk")
        << "Input #0, wav, from 'a.wav':\n  Stream #0:0: Audio: pcm_s16le\n"
           "[out#0/avi @ 0x5581] Error writing trailer: No space left on device\n"
        << true << false << true << true;
    // No input was described, so sawStreams is false. This keeps "nothing is known about the
    // source" apart from "the source has no audio", which the two other flags alone cannot do.
    QTest::newRow("FFmpeg 5 close failure") << "Error closing file out.avi: Input/output error\n" << false << false
                                            << false << true;
}

void TestConversionReport::inputFacts()
{
    QFETCH(QString, log);
    QFETCH(bool, sawStreams);
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QFETCH(bool, writeFailed);

    // The callback drops the output, since only the facts matter here.
    ConversionReport report([](std::string_view) {});
    report.feedLog(log.toStdString());
    report.finishLog();
    QCOMPARE(report.facts().sawInputStreams, sawStreams);
    QCOMPARE(report.facts().inputHasVideo, video);
    QCOMPARE(report.facts().inputHasAudio, audio);
    QCOMPARE(report.facts().writeFailed, writeFailed);
}

// Each row is a log as lines without their ends, and the one sentence that must be picked from it.
// Most rows surround the cause with vaguer lines, which must lose even when they come last.
void TestConversionReport::failureReason_data()
{
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("reason");

    // The base describes a source with video only; withAudio adds an audio stream. Which of the
    // two a row starts from decides whether missing audio can be the cause.
    const QStringList header{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':",
                             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 415 kb/s",
                             "  Stream #0:0[0x1](und): Video: mpeg4 (Simple Profile), yuv420p, 320x240"};
    const QStringList withAudio = header + QStringList{"  Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz"};

    // The encoder's own complaint wins over the two general lines after it, and its bracketed
    // prefix is removed.
    QTest::newRow("sample rate, FFmpeg 5")
        << withAudio + QStringList{"Stream mapping:", "  Stream #0:1 -> #0:0 (aac (native) -> mp3 (libmp3lame))",
                                   "[libmp3lame @ 0x55ccc16cd680] Specified sample rate 41000 is not supported",
                                   "Error initializing output stream 0:0 -- Error while opening encoder for output "
                                   "stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height",
                                   "Conversion failed!"}
        << 0 << true << "Specified sample rate 41000 is not supported";
    QTest::newRow("sample rate, FFmpeg 7")
        << withAudio + QStringList{"[aost#0:0/libmp3lame @ 0x5603] Specified sample rate 41000 is not supported",
                                   "[aost#0:0/libmp3lame @ 0x5603] Error while opening encoder - maybe incorrect "
                                   "parameters such as bit_rate, rate, width or height.",
                                   "Error opening output file /d/.o.velmora-abc123.mp3.",
                                   "Error opening output files: Invalid argument"}
        << 0 << true << "Specified sample rate 41000 is not supported";
    QTest::newRow("unknown legacy option")
        << QStringList{"Unrecognized option 'croptop'.", "Error splitting the argument list: Option not found"} << 0
        << false << "Unrecognized option 'croptop'.";
    // The name matches the video encoder set in failureReason(), so the reason can say that it is
    // a video codec.
    QTest::newRow("catalogue video codec without encoder") << withAudio + QStringList{"Unknown encoder 'vc9'"} << 0
                                                           << false << "This FFmpeg cannot encode the video codec 'vc9'";
    QTest::newRow("legacy audio name without encoder")
        << withAudio + QStringList{"[aost#0:1 @ 0x1] Unknown encoder 'amr_nb'"} << 0 << false
        << "This FFmpeg cannot encode the audio codec 'amr_nb'";
    // "foo" is neither the video nor the audio encoder of the context, so the reason names no
    // kind.
    QTest::newRow("encoder named by the user's own option") << QStringList{"Unknown encoder 'foo'"} << 0 << false
                                                             << "This FFmpeg cannot encode 'foo'";
    // FFmpeg says only that the output has no stream. The reason follows from the source having
    // video alone while the format takes audio only.
    QTest::newRow("no audio for an audio format")
        << header + QStringList{"Output #0, mp3, to '/d/.o.velmora-abc123.mp3':",
                                "Output file #0 does not contain any stream"}
        << 0 << true << "The source has no audio stream";
    // Without any description of the input, the audio-only format is enough to reach the same
    // reason.
    QTest::newRow("no audio, FFmpeg 7, no description")
        << QStringList{"[out#0/mp3 @ 0x1] Output file does not contain any stream", "Error opening output file x.",
                       "Error opening output files: Invalid argument"}
        << 0 << true << "The source has no audio stream";
    QTest::newRow("neither audio nor video")
        << QStringList{"Input #0, srt, from 'a.srt':", "  Stream #0:0: Subtitle: subrip",
                       "Output file #0 does not contain any stream"}
        << 0 << false << "The source has no audio or video stream";
    // Of the two lines about the full disk, only the system's message is kept, without the path or
    // the step that failed.
    QTest::newRow("full disk, FFmpeg 5 exits 0")
        << withAudio + QStringList{"Error writing trailer of /d/.o.velmora-abc123.avi: No space left on device",
                                   "frame=   50 fps=0.0 q=2.0 Lsize=      40kB time=00:00:02.03",
                                   "video:83kB audio:16kB subtitle:0kB other streams:0kB muxing overhead: unknown",
                                   "Error closing file /d/.o.velmora-abc123.avi: No space left on device"}
        << 0 << false << "No space left on device";
    // Here the path is part of the message and stays, but as the file the user asked for, not the
    // temporary one.
    QTest::newRow("read-only folder names the destination")
        << withAudio + QStringList{"/d/.o.velmora-abc123.avi: Read-only file system"} << 0 << false
        << "/d/o.avi: Read-only file system";
    // The packet limit caused the write error that follows it, so the earlier line is the one to
    // show.
    QTest::newRow("muxer limit before the write error")
        << withAudio + QStringList{"[rm @ 0x5581] Muxing packets larger than 64 kB (146186) is not supported",
                                   "av_interleaved_write_frame(): Not yet implemented in FFmpeg, patches welcome",
                                   "frame=    1 fps=0.0 q=2.0 Lsize=       0kB time=00:00:00.04",
                                   "video:74kB audio:0kB subtitle:0kB other streams:0kB", "Conversion failed!"}
        << 0 << false << "Muxing packets larger than 64 kB (146186) is not supported";
    // With nothing better in the log, a general line is still used, but the one that tells more
    // than "Conversion failed!".
    QTest::newRow("only generic lines: the most specific of them")
        << QStringList{"Error initializing output stream 0:0 -- Error while opening encoder", "Conversion failed!"}
        << 0 << false << "Error initializing output stream 0:0 -- Error while opening encoder";
    QTest::newRow("nothing said") << QStringList{"Conversion failed!"} << 0 << false
                                  << "FFmpeg failed with exit status 1";
    // The log holds no error at all, so the reason comes from the signal alone.
    QTest::newRow("killed") << withAudio << 9 << false << "FFmpeg was ended by signal 9 (Killed)";
    // Lines that begin with "avformat.dll:" or "@velmora" are the converter's own and are passed
    // over, although they come after the real cause.
    QTest::newRow("converter's own notes are no cause")
        << QStringList{"Source file missing.avi: No such file or directory",
                       "avformat.dll: -vcodec xvid -> -c:v libxvid", "@velmora duration -1"}
        << 0 << false << "Source file missing.avi: No such file or directory";
}

void TestConversionReport::failureReason()
{
    QFETCH(QStringList, log);
    QFETCH(int, signal);
    QFETCH(bool, audioOnly);
    QFETCH(QString, reason);

    ConversionReport report([](std::string_view) {});
    std::deque<std::string> lines;
    for (const QString &line : log) {
        report.feedLog(line.toStdString() + '\n');
        // The same lines are kept raw, beside the report, for the first of the two comparisons
        // below.
        lines.push_back(line.toStdString());
    }
    FailureContext context;
    // Follows the shell's convention: signal 9 gives 128 + 9 = 137. The row where FFmpeg says
    // nothing expects the 1 used without a signal.
    context.exitStatus = signal ? 128 + signal : 1;
    context.signal = signal;
    context.facts = report.facts();
    // The report is not told of the renaming in this test, so FailureReason() has to replace the
    // hidden name itself, using these two paths.
    context.temporaryFile = "/d/.o.velmora-abc123.avi";
    context.destination = "/d/o.avi";
    context.audioOnly = audioOnly;
    context.videoCodecAsked = "vc9";
    context.videoEncoder = "vc9";
    context.audioCodecAsked = "amr_nb";
    context.audioEncoder = "amr_nb";
    QCOMPARE(QString::fromStdString(FailureReason(lines, context)), reason);
    // The lines the report has kept must lead to the same reason as the raw ones, so nothing
    // needed for it may be lost on the way.
    QCOMPARE(QString::fromStdString(FailureReason(report.recentLines(), context)), reason);
}

void TestConversionReport::temporaryTemplate_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected");
    // Length of the extension with its dot. The six X end exactly that many characters before the
    // end of the name.
    QTest::addColumn<int>("suffixLength");

    // The leading dot hides the file, and the extension stays last because FFmpeg chooses the
    // output format by it.
    QTest::newRow("absolute") << "/d/clip.avi" << "/d/.clip.velmora-XXXXXX.avi" << 4;
    QTest::newRow("relative, upper case") << "CLIP.MPG" << ".CLIP.velmora-XXXXXX.MPG" << 4;
    QTest::newRow("two dots") << "/d/a.b.mp3" << "/d/.a.b.velmora-XXXXXX.mp3" << 4;
    // The dot belongs to the folder, so the file has no extension and the X end the name.
    QTest::newRow("no extension") << "/d.x/clip" << "/d.x/.clip.velmora-XXXXXX" << 0;
    QTest::newRow("already hidden") << "/d/.clip.avi" << "/d/.clip.velmora-XXXXXX.avi" << 4;
    // A dot at the start of the name marks a hidden file, not an extension, so ".avi" is all stem.
    QTest::newRow("only an extension") << "/d/.avi" << "/d/.avi.velmora-XXXXXX" << 0;
    const QString longStem(300, QChar('a'));
    // The dot, 235 letters, the 15 bytes of ".velmora-XXXXXX" and the 4 of ".avi" make exactly
    // 255. In the next row 235 bytes would end inside a character, so 117 of two bytes each, 234
    // in all, are kept.
    QTest::newRow("long name cut to 255 bytes")
        << "/d/" + longStem + ".avi" << "/d/." + QString(235, QChar('a')) + ".velmora-XXXXXX.avi" << 4;
    // 'é' is two bytes in UTF-8; the cut falls between characters.
    QTest::newRow("long name cut between characters")
        << "/d/" + QString(200, QChar(0xe9)) + ".avi" << "/d/." + QString(117, QChar(0xe9)) + ".velmora-XXXXXX.avi"
        << 4;
}

void TestConversionReport::temporaryTemplate()
{
    QFETCH(QString, destination);
    QFETCH(QString, expected);
    QFETCH(int, suffixLength);

    // Starts at a value no row expects, so that a length of 0 has to be really written by the
    // call.
    std::size_t length = 99;
    const std::string produced = TemporaryTemplate(destination.toStdString(), length);
    QCOMPARE(QString::fromStdString(produced), expected);
    QCOMPARE(int(length), suffixLength);
    const auto slash = produced.rfind('/');
    // The limit of 255 bytes applies to a single name, so the folders before the last slash are
    // not counted.
    QVERIFY(produced.size() - (slash == std::string::npos ? 0 : slash + 1) <= 255);
}

// True is for a destination that is one plain file in a folder. Streams, protocols and numbered
// image series have no single file that could be renamed at the end.
void TestConversionReport::writesThroughTemporary_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("temporary");

    QTest::newRow("absolute path") << "/home/u/Vídeos/clip.avi" << true;
    QTest::newRow("relative path") << "clip.avi" << true;
    // The colon comes after a slash, so it does not end a protocol name as in "pipe:1".
    QTest::newRow("colon in a folder name") << "/mnt/a:b/clip.avi" << true;
    QTest::newRow("standard output") << "-" << false;
    QTest::newRow("pipe") << "pipe:1" << false;
    QTest::newRow("file protocol") << "file:clip.avi" << false;
    QTest::newRow("network") << "rtmp://host/live" << false;
    // FFmpeg writes one file per picture for such a pattern, so one temporary name cannot stand
    // for the output.
    QTest::newRow("image pattern") << "/d/frame%03d.png" << false;
    QTest::newRow("image pattern without width") << "/d/frame%d.png" << false;
    QTest::newRow("percent sign in a folder name") << "/d/100% mix/clip.avi" << true;
    QTest::newRow("nothing") << "" << false;
}

void TestConversionReport::writesThroughTemporary()
{
    QFETCH(QString, destination);
    QFETCH(bool, temporary);
    QCOMPARE(WritesThroughTemporary(destination.toStdString()), temporary);
}

void TestConversionReport::ffmpegArguments_data()
{
    QTest::addColumn<QStringList>("legacy");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("expected");

    // The same in every row: the 3 is the descriptor that ffmpegArguments() passes on.
    const QStringList progress{"-nostats", "-progress", "pipe:3", "-stats_period", "0.25"};
    // The user's -y stays where it was and no second one is put in front. The old "-ab 64" becomes
    // "-b:a 64k", and the last argument is the temporary file.
    QTest::newRow("-y kept, destination replaced")
        << QStringList{"-i", "in.avi", "-y", "-ab", "64", "/d/o.avi"} << "/d/.o.velmora-abc123.avi"
        << QStringList{"-nostdin", "-hide_banner"} + progress
               + QStringList{"-i", "in.avi", "-y", "-b:a", "64k", "/d/.o.velmora-abc123.avi"};
    // With -nostdin FFmpeg cannot ask whether to overwrite, and without -y it would refuse a
    // temporary file that already exists.
    QTest::newRow("-y added for the converter's own file")
        << QStringList{"-i", "in.avi", "/d/o.avi"} << "/d/.o.velmora-abc123.avi"
        << QStringList{"-nostdin", "-hide_banner", "-y"} + progress
               + QStringList{"-i", "in.avi", "/d/.o.velmora-abc123.avi"};
    // -n forbids overwriting and would contradict the -y added for the temporary file.
    QTest::newRow("-n dropped") << QStringList{"-i", "in.avi", "-n", "/d/o.avi"} << "/d/.o.velmora-abc123.avi"
                                << QStringList{"-nostdin", "-hide_banner", "-y"} + progress
                                       + QStringList{"-i", "in.avi", "/d/.o.velmora-abc123.avi"};
    // An empty written name means that FFmpeg gets the user's own destination. No -y is added
    // then, as overwriting is the user's decision.
    QTest::newRow("written directly") << QStringList{"-i", "in.avi", "-f", "avi", "pipe:1"} << ""
                                      << QStringList{"-nostdin", "-hide_banner"} + progress
                                             + QStringList{"-i", "in.avi", "-f", "avi", "pipe:1"};
}

void TestConversionReport::ffmpegArguments()
{
    QFETCH(QStringList, legacy);
    QFETCH(QString, written);
    QFETCH(QStringList, expected);

    std::vector<std::string> line;
    for (const QString &argument : legacy)
        line.push_back(argument.toStdString());
    // The set of encoders is empty, so the expected arguments do not depend on the FFmpeg
    // installed here.
    const Translation translation = TranslateArguments(line, EncoderSet(EncoderSet::Map{}));
    QStringList produced;
    for (const std::string &argument : FfmpegArguments(translation, written.toStdString(), 3))
        produced << QString::fromStdString(argument);
    // The lists are compared whole, because FFmpeg applies options to the file named after them
    // and their order matters.
    QCOMPARE(produced, expected);
}

QTEST_GUILESS_MAIN(TestConversionReport)
#include "tst_conversionreport.moc"
