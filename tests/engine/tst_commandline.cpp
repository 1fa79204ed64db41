/*
 * Checks, with Qt Test data tables, how conversion options and file paths are turned into a
 * converter command line and how such a line is split back into arguments. One group of tests
 * compares composed text character by character, blanks included. A second group feeds
 * hand-written lines to the splitter to pin down its quote and backslash rules. The round-trip
 * tests then join both halves: what quoting and composing produce must split back into the same
 * arguments. Small builders in the unnamed namespace supply filled-in options, so the tables hold
 * only inputs and expected results.
 */
#include "commandline.h"

#include <QDir>
#include <QTest>

// QTest::addColumn and QFETCH store values by meta type, so JobOptions has to be declared here, at
// global scope, before a table uses it as a column.
Q_DECLARE_METATYPE(JobOptions)

namespace {

// The text is UTF-8 and not owned. The tables pass string literals, which live as long as the
// program.
struct Assignment
{
    JobField field;
    const char *value;
};

// Starts from default options and applies the assignments in list order, so a field that is not
// listed keeps its default. The two switches are written straight to their members; the setSwitch
// path is covered by a separate row of the option text table.
JobOptions optionsWith(std::initializer_list<Assignment> assignments, bool deInterlace = false,
                       bool sameQuality = false)
{
    JobOptions options;
    for (const Assignment &assignment : assignments)
        options.setText(assignment.field, QString::fromUtf8(assignment.value));
    options.DeInterlace = deInterlace;
    options.SameQuality = sameQuality;
    return options;
}

// Shared by two tables. The option text test expects both paths to be absent from the result,
// while the command line test expects them quoted around the same options.
JobOptions workedExample()
{
    return optionsWith({{JobField::SourceFile, "/home/ana/clip.avi"},
                        {JobField::DestFile, "/srv/salida/clip.mp4"},
                        {JobField::VideoBitrate, "1500"},
                        {JobField::VideoFrameRate, "29.97"},
                        {JobField::VideoSize, "320x240"},
                        {JobField::VideoCodec, "mpeg4"},
                        {JobField::AudioCodec, "aac"},
                        {JobField::AudioBitrate, "128"},
                        {JobField::AudioSamples, "48000"},
                        {JobField::AudioChannels, "2"}});
}

// Every text option with a value of its own and both switches on.
JobOptions everyOption()
{
    // Nearly every value repeats the name of its own option, as in "-bt bt", so a value that lands
    // behind the wrong option shows up in the comparison. The assignments are deliberately out of
    // output order: the expected text starts with -b although RateControlBuffer is set first,
    // which shows that the order comes from the composer and not from the calls.
    return optionsWith({{JobField::RateControlBuffer, "bufsize"},
                        {JobField::VideoBitrateTolerance, "bt"},
                        {JobField::TargetFormat, "target"},
                        {JobField::GroupOfPictureSize, "g"},
                        {JobField::VideoQuantiserScale, "qscale"},
                        {JobField::MaxVideoBitrate, "maxrate"},
                        {JobField::SourceFile, "/in.avi"},
                        {JobField::DestFile, "/out.mp4"},
                        {JobField::VideoSize, "s"},
                        {JobField::VideoBitrate, "b"},
                        {JobField::VideoFrameRate, "r"},
                        {JobField::VideoCodec, "vcodec"},
                        {JobField::VideoFourCCTag, "vtag"},
                        {JobField::VideoAspectRatio, "aspect"},
                        {JobField::ForceFormat, "f"},
                        {JobField::AudioBitrate, "ab"},
                        {JobField::AudioCodec, "acodec"},
                        {JobField::AudioFourCCTag, "atag"},
                        {JobField::AudioSamples, "ar"},
                        {JobField::AudioChannels, "ac"}},
                       true, true);
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// "_data", which fills its table first. Renaming one of a pair without the other breaks the link.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void composeOptionText_data();
    void composeOptionText();
    void composeCommandLine_data();
    void composeCommandLine();
    void splitCommandLine_data();
    void splitCommandLine();
    void quoteArgumentRoundTrip_data();
    void quoteArgumentRoundTrip();
    void composedPathsComeBackWhole_data();
    void composedPathsComeBackWhole();
    void converterFolderComesBackWhole_data();
    void converterFolderComesBackWhole();
    void shortPath_data();
    void shortPath();
};

void tst_CommandLine::composeOptionText_data()
{
    QTest::addColumn<JobOptions>("options");
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<QString>("expected");

    // A null QString compares equal to an empty one, so this row only asks for no text at all.
    QTest::newRow("nothing set, no overwrite") << JobOptions() << false << QString();
    // Each option brings its own trailing blank, so pieces can be joined without further
    // separators.
    QTest::newRow("nothing set, overwrite") << JobOptions() << true << QStringLiteral("-y ");

    // One row for each text field. The name serves only as the row label, and the two file fields
    // expect no text because the paths are placed by ComposeCommandLine instead.
    const struct
    {
        JobField field;
        const char *name;
        const char *expected;
    } singles[] = {
        {JobField::VideoBitrate, "VideoBitrate", "-b 7 "},
        {JobField::VideoFrameRate, "VideoFrameRate", "-r 7 "},
        {JobField::VideoSize, "VideoSize", "-s 7 "},
        {JobField::VideoCodec, "VideoCodec", "-vcodec 7 "},
        {JobField::VideoFourCCTag, "VideoFourCCTag", "-vtag 7 "},
        {JobField::VideoAspectRatio, "VideoAspectRatio", "-aspect 7 "},
        {JobField::VideoBitrateTolerance, "VideoBitrateTolerance", "-bt 7 "},
        {JobField::ForceFormat, "ForceFormat", "-f 7 "},
        {JobField::TargetFormat, "TargetFormat", "-target 7 "},
        {JobField::RateControlBuffer, "RateControlBuffer", "-bufsize 7 "},
        {JobField::GroupOfPictureSize, "GroupOfPictureSize", "-g 7 "},
        {JobField::VideoQuantiserScale, "VideoQuantiserScale", "-qscale 7 "},
        {JobField::MaxVideoBitrate, "MaxVideoBitrate", "-maxrate 7 "},
        {JobField::AudioCodec, "AudioCodec", "-acodec 7 "},
        {JobField::AudioFourCCTag, "AudioFourCCTag", "-atag 7 "},
        {JobField::AudioBitrate, "AudioBitrate", "-ab 7 "},
        {JobField::AudioSamples, "AudioSamples", "-ar 7 "},
        {JobField::AudioChannels, "AudioChannels", "-ac 7 "},
        {JobField::SourceFile, "SourceFile", ""},
        {JobField::DestFile, "DestFile", ""},
    };
    for (const auto &single : singles) {
        // A fresh object on each pass keeps the previous field from leaking into this row. For
        // VideoBitrate the row is called "only VideoBitrate" and expects "-b 7 ".
        JobOptions options;
        options.setText(single.field, QStringLiteral("7"));
        QTest::addRow("only %s", single.name) << options << false << QString::fromLatin1(single.expected);
    }

    QTest::newRow("only DeInterlace") << optionsWith({}, true, false) << false << QStringLiteral("-deinterlace ");
    QTest::newRow("only SameQuality") << optionsWith({}, false, true) << false << QStringLiteral("-sameq ");
    // Both switches are turned on first, so the row proves that setSwitch with false removes their
    // text again rather than merely leaving a default untouched.
    JobOptions switchedBack = optionsWith({}, true, true);
    switchedBack.setSwitch(JobSwitch::DeInterlace, false);
    switchedBack.setSwitch(JobSwitch::SameQuality, false);
    QTest::newRow("switches set back to false") << switchedBack << false << QString();

    QTest::newRow("every option in the fixed order")
        << everyOption() << true
        << QStringLiteral("-y -b b -r r -s s -vcodec vcodec -vtag vtag -aspect aspect -bt bt -f f "
                          "-target target -bufsize bufsize -g g -qscale qscale -maxrate maxrate "
                          "-deinterlace -sameq -acodec acodec -atag atag -ab ab -ar ar -ac ac ");
    QTest::newRow("worked example")
        << workedExample() << true
        << QStringLiteral("-y -b 1500 -r 29.97 -s 320x240 -vcodec mpeg4 -acodec aac -ab 128 -ar 48000 -ac 2 ");
    // Option values are not quoted, unlike the file paths. Once split, this text gives three
    // arguments: -s, 320 and 240.
    QTest::newRow("value with a space is passed unchanged")
        << optionsWith({{JobField::VideoSize, "320 240"}}) << false << QStringLiteral("-s 320 240 ");
    // Two blanks appear on each side of mpeg4: one belongs to the value and the other is the
    // separator that the composer adds.
    QTest::newRow("leading and trailing spaces stay")
        << optionsWith({{JobField::VideoCodec, " mpeg4 "}}) << false << QStringLiteral("-vcodec  mpeg4  ");
    QTest::newRow("quote in a value is not escaped")
        << optionsWith({{JobField::VideoFourCCTag, "a\"b"}}) << false << QStringLiteral("-vtag a\"b ");
}

void tst_CommandLine::composeOptionText()
{
    QFETCH(JobOptions, options);
    QFETCH(bool, overWrite);
    QFETCH(QString, expected);
    // The comparison is exact, so a missing or extra trailing blank fails the row.
    QCOMPARE(ComposeOptionText(options, overWrite), expected);
}

void tst_CommandLine::composeCommandLine_data()
{
    QTest::addColumn<QString>("converterPath");
    QTest::addColumn<JobOptions>("options");
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<QString>("expected");

    QTest::newRow("worked example")
        << QStringLiteral("/opt/conv/avformat.dll") << workedExample() << true
        << QStringLiteral("/opt/conv/avformat.dll -i \"/home/ana/clip.avi\" -y -b 1500 -r 29.97 -s 320x240 "
                          "-vcodec mpeg4 -acodec aac -ab 128 -ar 48000 -ac 2 \"/srv/salida/clip.mp4\"");
    // With no option text, a single blank still separates the two quoted paths.
    QTest::newRow("nothing but the files, no overwrite")
        << QStringLiteral("/opt/conv/avformat.dll")
        << optionsWith({{JobField::SourceFile, "/a.avi"}, {JobField::DestFile, "/b.mp4"}}) << false
        << QStringLiteral("/opt/conv/avformat.dll -i \"/a.avi\" \"/b.mp4\"");
    // The converter path is copied as it stands, so a caller must quote it beforehand if it needs
    // quotes. Quoting it here again would turn its quotes into escaped characters. The row also
    // shows that -y follows the source file.
    QTest::newRow("quoted converter path stays as given")
        << QStringLiteral("\"/opt/my conv/avformat.dll\"")
        << optionsWith({{JobField::SourceFile, "/a.avi"}, {JobField::DestFile, "/b.mp4"}}) << true
        << QStringLiteral("\"/opt/my conv/avformat.dll\" -i \"/a.avi\" -y \"/b.mp4\"");
    QTest::newRow("spaces in the files need no escape")
        << QStringLiteral("/c")
        << optionsWith({{JobField::SourceFile, "/mis videos/a b.avi"}, {JobField::DestFile, "/x y/b.mp4"}}) << false
        << QStringLiteral("/c -i \"/mis videos/a b.avi\" \"/x y/b.mp4\"");
    QTest::newRow("quote inside the source is escaped")
        << QStringLiteral("/c")
        << optionsWith({{JobField::SourceFile, "/v/say \"hi\".avi"}, {JobField::DestFile, "/b"}}) << false
        << QStringLiteral("/c -i \"/v/say \\\"hi\\\".avi\" \"/b\"");
    // The path ends in one backslash, which is written as two. With only one, the splitter would
    // read the closing quote as an escaped character and run on past the end of the path.
    QTest::newRow("backslash before the closing quote is doubled")
        << QStringLiteral("/c")
        << optionsWith({{JobField::SourceFile, "/a"}, {JobField::DestFile, "/odd\\"}}) << false
        << QStringLiteral("/c -i \"/a\" \"/odd\\\\\"");
    // Two backslashes before a quote become five: the pair is doubled to four, and one more
    // escapes the quote itself.
    QTest::newRow("backslashes before an inner quote are doubled and one added")
        << QStringLiteral("/c")
        << optionsWith({{JobField::SourceFile, "/a\\\\\"b"}, {JobField::DestFile, "/b"}}) << false
        << QStringLiteral("/c -i \"/a\\\\\\\\\\\"b\" \"/b\"");
    // A backslash that is not followed by a quote has no special meaning to the splitter, so
    // doubling it would change the path.
    QTest::newRow("inner backslashes stay single")
        << QStringLiteral("/c")
        << optionsWith({{JobField::SourceFile, "/a\\b\\c"}, {JobField::DestFile, "/b"}}) << false
        << QStringLiteral("/c -i \"/a\\b\\c\" \"/b\"");
}

void tst_CommandLine::composeCommandLine()
{
    QFETCH(QString, converterPath);
    QFETCH(JobOptions, options);
    QFETCH(bool, overWrite);
    QFETCH(QString, expected);
    QCOMPARE(ComposeCommandLine(converterPath, options, overWrite), expected);
}

void tst_CommandLine::splitCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("program alone") << QStringLiteral("prog") << QStringList{"prog"};
    // A run of blanks counts as one separator, so the two blanks before c produce no empty
    // argument.
    QTest::newRow("plain words") << QStringLiteral("prog a b  c") << QStringList{"prog", "a", "b", "c"};
    QTest::newRow("tabs separate") << QStringLiteral("prog\ta\t\tb") << QStringList{"prog", "a", "b"};
    QTest::newRow("trailing blanks add nothing") << QStringLiteral("prog a  \t") << QStringList{"prog", "a"};
    QTest::newRow("quoted argument") << QStringLiteral("prog \"abc\" d e") << QStringList{"prog", "abc", "d", "e"};
    // Quotes may open and close in the middle of a word: d"e f"g becomes the single argument "de
    // fg". The two backslashes before b are kept because no quote follows them.
    QTest::newRow("quotes join words") << QStringLiteral("prog a\\\\b d\"e f\"g h")
                                       << QStringList{"prog", "a\\\\b", "de fg", "h"};
    // Three backslashes and a quote give one backslash and a literal quote: the first two collapse
    // into one, and the third escapes the quote. Quoting never starts, so the next blank ends the
    // argument.
    QTest::newRow("odd backslashes escape the quote") << QStringLiteral("prog a\\\\\\\"b c d")
                                                      << QStringList{"prog", "a\\\"b", "c", "d"};
    // Four backslashes collapse into two, and with none left over the quote opens a quoted
    // stretch, which keeps the blank between b and c.
    QTest::newRow("even backslashes then a delimiting quote") << QStringLiteral("prog a\\\\\\\\\"b c\" d e")
                                                              << QStringList{"prog", "a\\\\b c", "d", "e"};
    // Inside quotes, a doubled quote yields one literal quote and the quoted stretch stays open.
    // Nothing closes it afterwards, so " c d" still belongs to the same argument.
    QTest::newRow("doubled quote inside quotes is a quote") << QStringLiteral("prog a\"b\"\" c d")
                                                            << QStringList{"prog", "ab\" c d"};
    QTest::newRow("doubled quote inside a quoted word") << QStringLiteral("prog \"a\"\"b\" c")
                                                        << QStringList{"prog", "a\"b", "c"};
    // A pair of quotes makes an argument even with nothing between them, which is how an empty
    // value survives splitting.
    QTest::newRow("empty quoted argument") << QStringLiteral("prog \"\" x") << QStringList{"prog", "", "x"};
    QTest::newRow("unterminated quote runs to the end") << QStringLiteral("prog \"a b")
                                                        << QStringList{"prog", "a b"};
    QTest::newRow("lone backslashes are literal") << QStringLiteral("prog \\a\\ b\\\\")
                                                  << QStringList{"prog", "\\a\\", "b\\\\"};
    QTest::newRow("quoted program name") << QStringLiteral("\"/opt/my conv/x\" -i \"a\"")
                                         << QStringList{"/opt/my conv/x", "-i", "a"};
    // The first word gets no special treatment for escapes. This matters because ShortPath writes
    // an escaped quote when the converter's folder contains one.
    QTest::newRow("program name follows the escapes of every argument") << QStringLiteral("/opt/my\\\"dir/x a")
                                                                         << QStringList{"/opt/my\"dir/x", "a"};
    QTest::newRow("quoted program name with an escaped quote") << QStringLiteral("\"/opt/q\\\"x y/c\" -i")
                                                               << QStringList{"/opt/q\"x y/c", "-i"};
    QTest::newRow("program name with a backslash at the end") << QStringLiteral("/odd\\ a")
                                                              << QStringList{"/odd\\", "a"};
    // Only at the very start does a blank yield an empty argument, standing for the program name.
    // An entirely empty line gives an empty list instead.
    QTest::newRow("leading blank leaves the program name empty") << QStringLiteral(" prog a")
                                                                 << QStringList{"", "prog", "a"};
}

void tst_CommandLine::splitCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitCommandLine(commandLine), expected);
}

void tst_CommandLine::quoteArgumentRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("/home/ana/clip.avi");
    // Empty text must still be quoted, otherwise the splitter would return only "prog".
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces and tabs") << QStringLiteral("/a b/\tc  d");
    QTest::newRow("quotes") << QStringLiteral("/\"x\"/\"\"y");
    QTest::newRow("trailing backslash") << QStringLiteral("/a\\");
    QTest::newRow("trailing backslashes") << QStringLiteral("/a\\\\\\");
    QTest::newRow("backslashes before a quote") << QStringLiteral("/a\\\\\"b\\\"c");
    QTest::newRow("only backslashes") << QStringLiteral("\\\\");
    QTest::newRow("leading hyphen") << QStringLiteral("-y");
    QTest::newRow("non-latin characters") << QStringLiteral("/vídeos/canción ñ.mp3");
}

void tst_CommandLine::quoteArgumentRoundTrip()
{
    QFETCH(QString, text);
    // The parentheses around the expected list are needed because the preprocessor would otherwise
    // take the commas inside the braces as separate macro arguments.
    QCOMPARE(SplitCommandLine(QStringLiteral("prog ") + QuoteArgument(text)), (QStringList{"prog", text}));
    // An unterminated quote runs to the end of the line, so the first check would pass even if the
    // closing quote were missing. The extra word catches that, since it would be swallowed into
    // the argument.
    QCOMPARE(SplitCommandLine(QStringLiteral("prog ") + QuoteArgument(text) + QStringLiteral(" next")),
             (QStringList{"prog", text, "next"}));
}

void tst_CommandLine::composedPathsComeBackWhole_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");

    QTest::newRow("spaces") << QStringLiteral("/mis videos/a b.avi") << QStringLiteral("/sal ida/a b.mp4");
    QTest::newRow("quotes") << QStringLiteral("/v/\"q\".avi") << QStringLiteral("/o/\".mp4");
    QTest::newRow("backslash at the end") << QStringLiteral("/v/a\\") << QStringLiteral("/o/b\\\\");
    // The destination holds a quote followed by -y and a final backslash. If the quote were not
    // escaped, part of the path would come out as separate arguments.
    QTest::newRow("backslash and quote") << QStringLiteral("/v/a\\\"b") << QStringLiteral("/o/\\\" -y \\");
}

void tst_CommandLine::composedPathsComeBackWhole()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    JobOptions options;
    options.setText(JobField::SourceFile, source);
    options.setText(JobField::DestFile, destination);
    options.setText(JobField::VideoCodec, QStringLiteral("mpeg4"));

    // ShortPath has to come first: this folder contains a blank and ComposeCommandLine does not
    // quote the converter path, so the raw path would split into two words.
    const QString line = ComposeCommandLine(ShortPath(QStringLiteral("/opt/my conv/avformat.dll")), options, true);
    const QStringList expected{"/opt/my conv/avformat.dll", "-i", source, "-y", "-vcodec", "mpeg4", destination};
    QCOMPARE(SplitCommandLine(line), expected);
}

// Whatever the application folder is called, the composed line splits back into exactly one
// program path and the arguments after it, unchanged.
void tst_CommandLine::converterFolderComesBackWhole_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("plain") << QStringLiteral("/opt/conv");
    QTest::newRow("space") << QStringLiteral("/opt/my conv");
    // The hardest mix for the program name: the quote has to be escaped, and the blank must stay
    // inside the surrounding quotes.
    QTest::newRow("unbalanced quote and a space") << QStringLiteral("/opt/q\"x y");
    QTest::newRow("unbalanced quote") << QStringLiteral("/opt/q\"x");
    QTest::newRow("balanced quotes") << QStringLiteral("/opt/say \"conv\"");
    // Once the file name is added, the backslash is followed by a slash rather than a quote, so it
    // stays literal.
    QTest::newRow("trailing backslash") << QStringLiteral("/opt/q\\");
    QTest::newRow("trailing backslash and a space") << QStringLiteral("/opt/q x\\");
    QTest::newRow("backslash before a quote") << QStringLiteral("/opt/a\\\"b");
    QTest::newRow("tab and quote") << QStringLiteral("/opt/a\t\"");
}

void tst_CommandLine::converterFolderComesBackWhole()
{
    QFETCH(QString, folder);
    JobOptions options;
    options.setText(JobField::SourceFile, QStringLiteral("/v/a b.avi"));
    options.setText(JobField::DestFile, QStringLiteral("/o/b.mp4"));
    options.setText(JobField::VideoCodec, QStringLiteral("mpeg4"));

    const QString converter = folder + QStringLiteral("/avformat.dll");
    const QString line = ComposeCommandLine(ShortPath(converter), options, true);
    // The expected program is the raw path, not the output of ShortPath. The folders are already
    // absolute and clean, so quoting is the only change the splitter has to undo.
    const QStringList expected{converter, "-i", "/v/a b.avi", "-y", "-vcodec", "mpeg4", "/o/b.mp4"};
    QCOMPARE(SplitCommandLine(line), expected);
}

void tst_CommandLine::shortPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // An empty path stays empty and is not resolved to the current directory.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("absolute") << QStringLiteral("/opt/conv/avformat.dll") << QStringLiteral("/opt/conv/avformat.dll");
    // The single dot is dropped, x/.. cancels out and the double slash shrinks to one.
    QTest::newRow("cleaned") << QStringLiteral("/opt/./x/../conv//avformat.dll")
                             << QStringLiteral("/opt/conv/avformat.dll");
    // The expected path is built from the current directory when the table is filled, so the row
    // is not tied to a fixed location.
    QTest::newRow("relative") << QStringLiteral("bin/avformat.dll")
                              << QDir::currentPath() + QStringLiteral("/bin/avformat.dll");
    QTest::newRow("space is quoted") << QStringLiteral("/opt/my conv/avformat.dll")
                                     << QStringLiteral("\"/opt/my conv/avformat.dll\"");
    QTest::newRow("tab is quoted") << QStringLiteral("/opt/my\tconv/a") << QStringLiteral("\"/opt/my\tconv/a\"");
    // A quote forces surrounding quotes even without a blank, because the splitter would otherwise
    // treat it as a delimiter and drop it.
    QTest::newRow("quote is quoted and escaped") << QStringLiteral("/opt/my\"conv/a")
                                                 << QStringLiteral("\"/opt/my\\\"conv/a\"");
    // Here the splitter would read the backslash literally, so the path can go without quotes.
    QTest::newRow("backslash alone needs no quotes") << QStringLiteral("/opt/q\\/a") << QStringLiteral("/opt/q\\/a");
}

void tst_CommandLine::shortPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ShortPath(path), expected);
}

// Creates a main function with a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and its generated code
// needs the full class definition.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
