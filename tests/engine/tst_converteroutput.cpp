/*
 * Checks how a converter's text is turned into facts, first one line at a time through
 * ParseConverterLine, then as a stream through ConverterOutput. The two table tests take their
 * rows from the slots ending in _data; the stream rows are replayed by read(), which feeds chunks
 * to a fresh ConverterOutput and takes a Reading of what it then tells. Each stream text is
 * replayed whole, byte by byte and cut in two at every place, so the result may not depend on how
 * the pipe delivers it. The other tests drive one ConverterOutput by hand, and there the order of
 * the calls matters, because each step builds on the state left by the one before.
 */
#include "converteroutput.h"

#include <QTest>

namespace {

// Stands for "the line says nothing of this time". It can be neither -1, which a line gives for a
// duration known to be unknown, nor 0, which is a valid progress.
constexpr qint64 None = -2;
using Kind = ConverterLine::Kind;

// What a ConverterOutput tells after a text. The defaults are those of a converter that said
// nothing, so a row may leave out its last fields, and Reading{} is what an empty text must give.
struct Reading
{
    // The rows and read() fill the fields by position, so a new field belongs at the end, or all
    // of them must change.
    QStringList tail;
    QString reason;
    qint64 durationUs = -1;
    qint64 convertedUs = 0;
    bool ended = false;

    // Compares all the fields, so a field added later takes part in every check without further
    // code.
    bool operator==(const Reading &) const = default;
};

// QCOMPARE finds this overload through the namespace of Reading and prints both sides with it when
// they differ; it has to stay beside the type.
char *toString(const Reading &reading)
{
    return QTest::toString(QStringLiteral("tail %1 | reason %2 | duration %3 | converted %4 | ended %5")
                               .arg(reading.tail.join(QLatin1String(" / ")), reading.reason)
                               .arg(reading.durationUs)
                               .arg(reading.convertedUs)
                               .arg(reading.ended));
}

Reading read(const QList<QByteArray> &chunks, bool finished)
{
    ConverterOutput output;
    for (const QByteArray &chunk : chunks)
        output.feed(chunk.constData(), chunk.size());
    // Only finish() makes a last line without its line end count: "a\nb" gives the tail a, b with
    // it and only a without it.
    if (finished)
        output.finish();
    return Reading{output.tail(), output.failureReason(), output.durationUs(), output.convertedUs(), output.ended()};
}

} // namespace

// The table columns hold these types as Qt metatypes. The macro specializes a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reading)
Q_DECLARE_METATYPE(ConverterLine::Kind)

class tst_ConverterOutput : public QObject
{
    Q_OBJECT

private slots:
    void copiedStreams();
    void writtenBytes();
    void videoCeiling();
    // Qt Test pairs the slots by name: it calls this one first and then runs parseLine() once for
    // each row.
    void parseLine_data();
    void parseLine();
    void output_data();
    void output();
    void longLineKeepsItsTail();
    void progressChangeIsReportedOnce();
};

// The converter says which streams it copied as they were; the job keeps each kind
// once, knows no others, and shows none of those lines.
void tst_ConverterOutput::copiedStreams()
{
    ConverterOutput output;
    // One line of plain text that merely speaks of copying, then five with the marker: a repeated
    // kind, an unknown kind and a missing kind must add nothing to the list.
    const QByteArray text = "avformat.dll: stream #0:0 copied\n@velmora copied video\n@velmora copied audio\n"
                            "@velmora copied video\n@velmora copied subtitles\n@velmora copied\n";
    output.feed(text.constData(), text.size());
    QCOMPARE(output.copied(), (QStringList{"video", "audio"}));
    QCOMPARE(output.tail(), QStringList{"avformat.dll: stream #0:0 copied"});
    // An object used for a second conversion must not carry over the streams of the first.
    output.clear();
    QVERIFY(output.copied().isEmpty());
}

// The picture's ceiling, as the converter gave it to FFmpeg; a line that is not two
// numbers says nothing.
void tst_ConverterOutput::videoCeiling()
{
    ConverterOutput output;
    // Two zeros mean that no ceiling has been told.
    QCOMPARE(output.videoCeiling(), (std::pair<qint64, qint64>{0, 0}));
    // The good line comes first, so the three bad ones (one number, a negative number, words) also
    // show that a refused line leaves the accepted values alone. They carry the marker and thus
    // stay out of the tail all the same.
    const QByteArray text = "@velmora ceiling 20000000 25000000\n@velmora ceiling 5\n@velmora ceiling -1 3\n"
                            "@velmora ceiling many bits\n";
    output.feed(text.constData(), text.size());
    QCOMPARE(output.videoCeiling(), (std::pair<qint64, qint64>{20000000, 25000000}));
    QVERIFY(output.tail().isEmpty());
    output.clear();
    QCOMPARE(output.videoCeiling(), (std::pair<qint64, qint64>{0, 0}));
}

// The last word on the output's size counts, and a new conversion starts without one.
void tst_ConverterOutput::writtenBytes()
{
    ConverterOutput output;
    // -1 means no size has been told, which differs from an output of 0 bytes.
    QCOMPARE(output.writtenBytes(), qint64(-1));
    // 2000 replaces 1000, the progress line between them does not disturb it, and "many" is no
    // number and leaves 2000 standing.
    const QByteArray text = "@velmora size 1000\n@velmora progress 5\n@velmora size 2000\n@velmora size many\n";
    output.feed(text.constData(), text.size());
    QCOMPARE(output.writtenBytes(), qint64(2000));
    QVERIFY(output.tail().isEmpty());
    output.clear();
    QCOMPARE(output.writtenBytes(), qint64(-1));
}

// Each row is a single line without its line end. A time column holds None where the parser must
// leave the value unset.
void tst_ConverterOutput::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<qint64>("convertedUs");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("reason");

    // Most rows end after the two times: ended is then false, and the null reason means that none
    // is expected.
    const auto row = [](const char *name, const QByteArray &line, Kind kind, qint64 duration, qint64 converted,
                        bool ended = false, const QString &reason = QString()) {
        QTest::newRow(name) << line << kind << duration << converted << ended << reason;
    };
    const Kind Text = Kind::Text;
    const Kind Status = Kind::Status;
    const Kind Machine = Kind::MachineReadable;

    // The converter front's own lines.
    row("front duration", "@velmora duration 30000000", Machine, 30000000, None);
    // An unknown duration is a statement of its own, passed on as -1 and not as a missing value.
    row("front duration unknown", "@velmora duration -1", Machine, -1, None);
    row("front progress", "@velmora progress 4000000", Machine, None, 4000000);
    row("front progress zero", "@velmora progress 0", Machine, None, 0);
    // The number of a size line must not be mistaken for a time converted.
    row("front size is no progress", "@velmora size 48000", Machine, None, None);
    row("front end", "@velmora end", Machine, None, None, true);
    row("front reason", "@velmora reason Specified sample rate 41000 is not supported", Machine, None, None, false,
        QStringLiteral("Specified sample rate 41000 is not supported"));
    row("front reason with a path and colons", "@velmora reason /media/rodir/.clip.avi: Read-only file system",
        Machine, None, None, false, QStringLiteral("/media/rodir/.clip.avi: Read-only file system"));
    row("front reason empty", "@velmora reason ", Machine, None, None);
    // An unknown word after the marker still counts as machine-readable, which keeps it from the
    // lines shown to the user.
    row("front word of a later front", "@velmora speed 2.5x", Machine, None, None);
    row("front progress not a number", "@velmora progress soon", Machine, None, None);
    row("front progress negative", "@velmora progress -5", Machine, None, None);
    // The marker counts only at the very start of the line and with the space after it.
    row("marker not at the start is text", "  @velmora progress 5", Text, None, None);
    row("marker without its space is text", "@velmoraprogress 5", Text, None, None);

    // FFmpeg 5's status line.
    row("ffmpeg 5 video status", "frame=  100 fps= 25 q=2.0 size=     256kB time=00:00:04.00 bitrate= 524.3kbits/s speed=1.0x",
        Status, None, 4000000);
    row("ffmpeg 5 audio status", "size=     256kB time=00:01:02.50 bitrate=  33.5kbits/s speed=20.1x", Status, None,
        62500000);
    row("ffmpeg 5 last status", "frame=  750 fps=250 q=-1.0 Lsize=    1234kB time=00:00:30.00 bitrate= 337.0kbits/s speed=10x",
        Status, None, 30000000);
    // A negative time in a status line is read as 0, whereas a negative progress from the front is
    // dropped.
    row("ffmpeg 5 status before the first frame", "frame=    0 fps=0.0 q=0.0 size=       0kB time=-00:00:00.04 bitrate=N/A speed=N/A",
        Status, None, 0);
    // 1 h 2 min 3.45 s is 3600 + 120 + 3.45 = 3723.45 seconds, thus 3723450000 microseconds.
    row("hours", "size=       1kB time=01:02:03.45 bitrate=   0.0kbits/s", Status, None, 3723450000);
    // FFmpeg 7's status line.
    row("ffmpeg 7 video status",
        "frame=  100 fps= 25 q=2.0 size=     256KiB time=00:00:04.00 bitrate= 524.3kbits/s speed=1.0x elapsed=0:00:04.00",
        Status, None, 4000000);
    row("ffmpeg 7 audio status", "size=     256KiB time=00:00:04.04 bitrate= 519.1kbits/s speed=  20x", Status, None,
        4040000);
    // With time=N/A the line is still a status line, and the clock after elapsed= must not be
    // taken for the time converted.
    row("ffmpeg 7 time not yet known", "size=N/A time=N/A bitrate=N/A speed=N/A elapsed=0:00:00.50", Status, None, None);
    row("status time malformed", "size=     256kB time=4s bitrate=N/A", Status, None, None);

    // FFmpeg's duration line.
    row("duration", "  Duration: 00:00:30.00, start: 0.000000, bitrate: 1205 kb/s", Text, 30000000, None);
    row("duration unknown", "  Duration: N/A, start: 0.000000, bitrate: N/A", Text, -1, None);
    row("duration with hours", "  Duration: 01:00:00.04, start: 0.000000, bitrate: 96 kb/s", Text, 3600040000, None);
    // A duration of zero is of no use for a progress and reads as unknown.
    row("duration zero", "  Duration: 00:00:00.00, start: 0.000000, bitrate: N/A", Text, -1, None);

    // FFmpeg's machine-readable progress.
    row("raw out_time_us", "out_time_us=4000000", Machine, None, 4000000);
    row("raw out_time_ms holds microseconds", "out_time_ms=4000000", Machine, None, 4000000);
    row("raw out_time", "out_time=00:00:04.500000", Machine, None, 4500000);
    row("raw out_time_us unknown", "out_time_us=N/A", Machine, None, None);
    row("raw progress continue", "progress=continue", Machine, None, None);
    row("raw progress end", "progress=end", Machine, None, None, true);
    // A status line begins with frame= too; what tells this one apart is that the line holds a
    // single key and value.
    row("raw frame", "frame=100", Machine, None, None);
    row("raw stream quality", "stream_0_1_q=28.0", Machine, None, None);
    row("raw bitrate padded", "bitrate= 524.3kbits/s", Machine, None, None);
    row("raw speed", "speed=1.01x", Machine, None, None);

    // Ordinary text.
    row("generic closing line", "Conversion failed!", Text, None, None);
    row("encoder message", "[aac @ 0x55d0c8a0e6c0] Specified sample rate 41000 is not supported", Text, None, None);
    row("unknown key", "foo=bar", Text, None, None);
    // A stream quality key needs numbers for both of its indexes; the x makes this ordinary text.
    row("stream key not a quality", "stream_0_x_q=1", Text, None, None);
    row("key inside a sentence", "[info] out_time_us=5", Text, None, None);
    // time= alone does not make a status line.
    row("time without size or frame", "real time=00:00:01.00", Text, None, None);
    row("metadata", "    encoder         : Lavf59.27.100", Text, None, None);
}

void tst_ConverterOutput::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(Kind, kind);
    QFETCH(qint64, durationUs);
    QFETCH(qint64, convertedUs);
    QFETCH(bool, ended);
    QFETCH(QString, reason);

    ConverterLine expected;
    expected.kind = kind;
    // -1 passes this test and is stored, so a duration told as unknown stays apart from one not
    // told.
    if (durationUs != None)
        expected.durationUs = durationUs;
    if (convertedUs != None)
        expected.convertedUs = convertedUs;
    expected.ended = ended;
    if (!reason.isNull())
        expected.reason = reason;
    const ConverterLine parsed = ParseConverterLine(line);
    QCOMPARE(int(parsed.kind), int(expected.kind));
    // An unset value becomes None, so it cannot pass for a told -1 or 0.
    QCOMPARE(parsed.durationUs.value_or(None), expected.durationUs.value_or(None));
    QCOMPARE(parsed.convertedUs.value_or(None), expected.convertedUs.value_or(None));
    QCOMPARE(parsed.ended, expected.ended);
    QCOMPARE(parsed.reason.value_or(QString()), expected.reason.value_or(QString()));
}

// Each row holds a whole text, whether finish() follows it, and the Reading expected. Where no
// reason line came, the reason is the last line of the tail, trimmed.
void tst_ConverterOutput::output_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<Reading>("expected");

    QTest::newRow("nothing") << QByteArray() << true << Reading{};
    QTest::newRow("one line") << QByteArray("Unknown encoder 'xvid'\n") << false
                              << Reading{{"Unknown encoder 'xvid'"}, "Unknown encoder 'xvid'"};
    QTest::newRow("last of several") << QByteArray("a\nb\nc\n") << false << Reading{{"a", "b", "c"}, "c"};
    QTest::newRow("blank lines are skipped") << QByteArray("a\nb\n\n  \n\r\n") << false << Reading{{"a", "b"}, "b"};
    QTest::newRow("carriage return ends a line") << QByteArray("a\rb\r") << false << Reading{{"a", "b"}, "b"};
    QTest::newRow("unfinished line waits") << QByteArray("a\nb") << false << Reading{{"a"}, "a"};
    QTest::newRow("unfinished line counts at the end") << QByteArray("a\nb") << true << Reading{{"a", "b"}, "b"};
    QTest::newRow("blank unfinished line at the end") << QByteArray("a\n  ") << true << Reading{{"a"}, "a"};
    // The tail keeps the white space in front and loses that behind; the reason loses both.
    QTest::newRow("white space around the reason") << QByteArray("  padded\t\n") << false
                                                   << Reading{{"  padded"}, "padded"};
    // The ó takes two bytes, and output() also cuts between them, so the character must be put
    // together before it is decoded.
    QTest::newRow("utf-8 text") << QByteArray("canci\xc3\xb3n\n") << false
                                << Reading{{QStringLiteral("canción")}, QStringLiteral("canción")};

    // The reason line wins although an ordinary line follows it, and it does not appear in the
    // tail itself.
    QTest::newRow("reason line over the generic closing line")
        << QByteArray("[aac @ 0x5] Specified sample rate 41000 is not supported\n"
                      "@velmora reason Specified sample rate 41000 is not supported\n"
                      "Conversion failed!\n")
        << true
        << Reading{{"[aac @ 0x5] Specified sample rate 41000 is not supported", "Conversion failed!"},
                   "Specified sample rate 41000 is not supported"};
    QTest::newRow("last reason counts")
        << QByteArray("@velmora reason first\n@velmora reason second\nx\n") << true << Reading{{"x"}, "second"};

    // The last progress was 1000000, but the end raises the time converted to the full 3000000.
    QTest::newRow("front lines stay out of the tail")
        << QByteArray("@velmora duration 3000000\nInput #0\n@velmora progress 1000000\nvideo:1kB\n@velmora end\n")
        << true << Reading{{"Input #0", "video:1kB"}, "video:1kB", 3000000, 3000000, true};
    QTest::newRow("raw progress stays out of the tail")
        << QByteArray("Input #0\nframe=10\nfps=25.0\nout_time_us=1000000\nspeed=1x\nprogress=continue\nvideo:1kB\n")
        << true << Reading{{"Input #0", "video:1kB"}, "video:1kB", -1, 1000000};
    // Three status lines leave one entry in the tail, the newest, so a long conversion does not
    // push the useful messages out.
    QTest::newRow("a status line replaces the one before")
        << QByteArray("Input #0\n"
                      "frame=  1 fps=0.0 q=2.0 size=  1kB time=00:00:01.00 bitrate=1.0kbits/s\r"
                      "frame=  2 fps=0.0 q=2.0 size=  2kB time=00:00:02.00 bitrate=1.0kbits/s\r"
                      "frame=  3 fps=0.0 q=2.0 Lsize=  3kB time=00:00:03.00 bitrate=1.0kbits/s\n"
                      "video:1kB\n")
        << true
        << Reading{{"Input #0", "frame=  3 fps=0.0 q=2.0 Lsize=  3kB time=00:00:03.00 bitrate=1.0kbits/s", "video:1kB"},
                   "video:1kB", -1, 3000000};
    // The status without a time is replaced like any other, and the blanks before the carriage
    // return are cut off.
    QTest::newRow("ffmpeg 7 status from unknown time on")
        << QByteArray("  Duration: 00:00:04.00, start: 0.000000, bitrate: 1 kb/s\n"
                      "size=N/A time=N/A bitrate=N/A speed=N/A elapsed=0:00:00.50    \r"
                      "size=     256KiB time=00:00:02.00 bitrate= 1.0kbits/s speed=4x elapsed=0:00:00.50    \r")
        << false
        << Reading{{"  Duration: 00:00:04.00, start: 0.000000, bitrate: 1 kb/s",
                    "size=     256KiB time=00:00:02.00 bitrate= 1.0kbits/s speed=4x elapsed=0:00:00.50"},
                   "size=     256KiB time=00:00:02.00 bitrate= 1.0kbits/s speed=4x elapsed=0:00:00.50", 4000000, 2000000};
    QTest::newRow("the front's duration outranks ffmpeg's")
        << QByteArray("  Duration: 00:00:30.00, start: 0.000000\n@velmora duration 29000000\n") << true
        << Reading{{"  Duration: 00:00:30.00, start: 0.000000"}, "Duration: 00:00:30.00, start: 0.000000", 29000000};
    QTest::newRow("ffmpeg's duration after the front's is ignored")
        << QByteArray("@velmora duration 29000000\n  Duration: 00:00:30.00, start: 0\n") << true
        << Reading{{"  Duration: 00:00:30.00, start: 0"}, "Duration: 00:00:30.00, start: 0", 29000000};
    QTest::newRow("only the first input's duration counts")
        << QByteArray("  Duration: 00:00:30.00, start: 0\n  Duration: 00:01:00.00, start: 0\n") << true
        << Reading{{"  Duration: 00:00:30.00, start: 0", "  Duration: 00:01:00.00, start: 0"},
                   "Duration: 00:01:00.00, start: 0", 30000000};
    QTest::newRow("converted time never goes back")
        << QByteArray("out_time_us=5000000\nout_time_us=4000000\n") << true << Reading{{}, "", -1, 5000000};
    // 2960000 of 3000000 becomes 3000000 at the end, so a finished conversion reads as complete.
    QTest::newRow("the end completes a known duration")
        << QByteArray("@velmora duration 3000000\n@velmora progress 2960000\n@velmora end\n") << true
        << Reading{{}, "", 3000000, 3000000, true};
    QTest::newRow("the end of an unknown duration keeps the time converted")
        << QByteArray("@velmora duration -1\n@velmora progress 7000000\n@velmora end\n") << true
        << Reading{{}, "", -1, 7000000, true};
    QTest::newRow("crlf line ends")
        << QByteArray("@velmora progress 1000000\r\nline\r\n") << true << Reading{{"line"}, "line", -1, 1000000};

    QByteArray many;
    QStringList lastThirty;
    for (int i = 1; i <= 40; ++i) {
        many += "line " + QByteArray::number(i) + "\n@velmora progress " + QByteArray::number(i) + "\n";
        if (i > 10)
            lastThirty << QStringLiteral("line %1").arg(i);
    }
    QTest::newRow("only the last thirty lines are kept") << many << true << Reading{lastThirty, "line 40", -1, 40};
}

// Whatever way the output is cut into chunks, it reads the same.
void tst_ConverterOutput::output()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, finished);
    QFETCH(Reading, expected);

    QCOMPARE(read({text}, finished), expected);
    // One byte per chunk separates every line end, marker and number from its neighbours.
    QList<QByteArray> bytes;
    for (char c : std::as_const(text))
        bytes << QByteArray(1, c);
    QCOMPARE(read(bytes, finished), expected);
    // Both parts hold at least one byte, so a text shorter than two bytes has no cut to try.
    for (qsizetype cut = 1; cut < text.size(); ++cut) {
        const Reading reading = read({text.first(cut), text.sliced(cut)}, finished);
        // Fails by hand rather than through QCOMPARE, so that the message names the place of the
        // cut.
        if (!(reading == expected))
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(QString::fromLatin1(toString(reading)))));
    }
}

// A line that never seems to end may not grow without limit: only its last MaxLineLength
// characters are kept.
void tst_ConverterOutput::longLineKeepsItsTail()
{
    ConverterOutput output;
    // Three feeds of this make nine times the limit before any line end arrives, so the trimming
    // has to work on an unfinished line and across several chunks.
    const QByteArray head(3 * ConverterOutput::MaxLineLength, 'h');
    for (int i = 0; i < 3; ++i)
        output.feed(head.constData(), head.size());
    const QByteArray tail("the end\n");
    output.feed(tail.constData(), tail.size());
    const QString text = output.failureReason();
    QCOMPARE(text.size(), ConverterOutput::MaxLineLength);
    // The h before "the end" shows that the kept part runs on without a gap from the earlier
    // chunks into the last one.
    QVERIFY(text.endsWith(QLatin1String("hthe end")));
    QCOMPARE(output.tail(), QStringList{text});
}

// The job reports progress only when something changed: a converter that repeats its
// status must not flood the window with equal reports.
void tst_ConverterOutput::progressChangeIsReportedOnce()
{
    ConverterOutput output;
    // Each call reports whether its own text changed anything, since takeProgressChange() also
    // resets the mark.
    const auto feed = [&output](const QByteArray &text) {
        output.feed(text.constData(), text.size());
        return output.takeProgressChange();
    };
    QVERIFY(!feed("Input #0\n"));
    // Learning the duration is a change too, though nothing has been converted yet.
    QVERIFY(feed("  Duration: 00:00:10.00, start: 0\n"));
    QVERIFY(!feed("  Duration: 00:00:10.00, start: 0\n"));
    const QByteArray status("size=  1kB time=00:00:01.00 bitrate=1kbits/s\r");
    QVERIFY(feed(status));
    QVERIFY(!feed(status + status + status));
    // Half a second lies behind the one second already reached; the time converted does not go
    // back, so there is nothing to report.
    QVERIFY(!feed("size=  1kB time=00:00:00.50 bitrate=1kbits/s\r"));
    QVERIFY(feed("@velmora progress 2000000\n"));
    // The end lifts the time from 2 to the full 10 seconds; a second end finds nothing left to
    // change.
    QVERIFY(feed("@velmora end\n"));
    QVERIFY(!feed("@velmora end\n"));
    QCOMPARE(output.convertedUs(), 10000000);
}

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_ConverterOutput)
#include "tst_converteroutput.moc"
