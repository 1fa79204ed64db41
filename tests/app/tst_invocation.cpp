/*
 * Feeds argument lists to ParseInvocation and compares the Invocation that comes back: its mode,
 * format choices, files and conversion settings, or the error text when the command line is
 * refused. Most cases are table rows: a data slot streams them, and the slot of the same name
 * fetches them by column name and turns the texts into bytes with words() before parsing. File
 * names that are not valid text skip that step and are given as raw bytes. The tests share no
 * state, so each can run alone or in any order.
 */
#include "invocation.h"
#include "optioncatalogues.h"

#include <QTest>

// QTest stores column values through Qt's meta-type system, so the enum is declared to it for
// addColumn and QFETCH. The macro has to stand at global scope, outside the unnamed namespace, and
// ahead of those uses.
Q_DECLARE_METATYPE(InvocationMode)

namespace {

// Encodes each text as UTF-8, so an é always arrives as two bytes. A name holding the single byte
// E9 cannot be made this way, which is why filesStayByteForByte builds its list directly.
QList<QByteArray> words(const QStringList &texts)
{
    QList<QByteArray> arguments;
    for (const QString &text : texts)
        arguments << text.toUtf8();
    return arguments;
}

/// The custom format with these values, in the order of the help's options.
WindowChoices custom(const char *videoCodec, const char *videoBitrate, const char *frameRate, const char *size,
                     const char *extension, bool sameQuality, bool deinterlace, const char *audioCodec,
                     const char *audioBitrate, const char *sampleRate, bool mono)
{
    // Designated initialisers must follow the order in which the struct declares its members, so
    // the audio values come before the frame rate here although the parameters run the other way.
    // Seven neighbouring parameters share one type, so swapped arguments still compile. The format
    // name is spelled out rather than taken from OptionCatalogues, so customFormat notices if the
    // constant's text changes, while modes simply follows it.
    return WindowChoices(velmora::FormatChoices{.format = QStringLiteral("Formato Personalizado"),
                                                .videoCodec = QString::fromLatin1(videoCodec),
                                                .videoBitrate = QString::fromLatin1(videoBitrate),
                                                .audioCodec = QString::fromLatin1(audioCodec),
                                                .audioBitrate = QString::fromLatin1(audioBitrate),
                                                .audioSamples = QString::fromLatin1(sampleRate),
                                                .frameRate = QString::fromLatin1(frameRate),
                                                .frameSize = QString::fromLatin1(size),
                                                .extension = QString::fromLatin1(extension),
                                                .sameQuality = sameQuality,
                                                .deinterlace = deinterlace,
                                                .mono = mono,
                                                .stereo = !mono});
}

} // namespace

// QTest calls a slot ending in _data first, then runs the slot it is named after once for each
// row. Both names have to be changed together.
class tst_Invocation : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void usageErrors_data();
    void usageErrors();
    void customFormat_data();
    void customFormat();
    void conversionSettings();
    void filesStayByteForByte();
};

void tst_Invocation::modes_data()
{
    // Each row must stream its values in this order and with these types. The format counts only
    // for Convert and Estimate; the file count is not compared for Help, Version and ListPresets.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<InvocationMode>("mode");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("files");

    const QString mp3 = QStringLiteral("MP3 Sound (MP3)");
    const QString custom = OptionCatalogues::CustomFormat;
    QTest::newRow("nothing opens the window") << QStringList{} << InvocationMode::Window << QString() << 0;
    QTest::newRow("files only open the window")
        << QStringList{"a.avi", "b c.mp4"} << InvocationMode::Window << QString() << 2;
    QTest::newRow("preset") << QStringList{"--preset", mp3, "a.wav"} << InvocationMode::Convert << mp3 << 1;
    QTest::newRow("preset joined by =") << QStringList{"--preset=" + mp3, "a.wav"} << InvocationMode::Convert << mp3 << 1;
    // One file stands before the option and one after its value; both must be collected, hence 2.
    QTest::newRow("files before options") << QStringList{"a.wav", "--preset", mp3, "b.wav"} << InvocationMode::Convert
                                          << mp3 << 2;
    QTest::newRow("custom by name") << QStringList{"--preset", custom, "a.wav"} << InvocationMode::Convert << custom << 1;
    // No preset is named: a single custom option is enough to choose the custom format.
    QTest::newRow("custom by its options alone")
        << QStringList{"--audio-codec", "ac3", "a.wav"} << InvocationMode::Convert << custom << 1;
    QTest::newRow("custom switch alone") << QStringList{"--deinterlace", "a.wav"} << InvocationMode::Convert << custom << 1;
    // Only the first -- ends the options. The three words after it, a second -- among them, are
    // files, and --help no longer asks for help.
    QTest::newRow("after -- every word is a file")
        << QStringList{"--preset", mp3, "--", "--help", "-x.wav", "--"} << InvocationMode::Convert << mp3 << 3;
    QTest::newRow("a lone dash is a file") << QStringList{"--preset", mp3, "-"} << InvocationMode::Convert << mp3 << 1;
    // A preset without files is an error by itself, as usageErrors_data shows, but asking for help
    // takes precedence.
    QTest::newRow("help wins") << QStringList{"--preset", mp3, "--help"} << InvocationMode::Help << mp3 << 0;
    QTest::newRow("short help") << QStringList{"-h"} << InvocationMode::Help << QString() << 0;
    QTest::newRow("version") << QStringList{"--version"} << InvocationMode::Version << QString() << 0;
    QTest::newRow("list presets") << QStringList{"--list-presets"} << InvocationMode::ListPresets << QString() << 0;
    QTest::newRow("info") << QStringList{"--info", "a.mp4", "b.mkv"} << InvocationMode::Info << QString() << 2;
    QTest::newRow("info as json") << QStringList{"--json", "a.mp4", "--info"} << InvocationMode::Info << QString() << 1;
    QTest::newRow("info after -- is a file")
        << QStringList{"--info", "--", "--json"} << InvocationMode::Info << QString() << 1;
    QTest::newRow("estimate with a preset")
        << QStringList{"--estimate", "--preset", mp3, "a.wav", "b.wav"} << InvocationMode::Estimate << mp3 << 2;
    QTest::newRow("estimate with the custom options")
        << QStringList{"--video-bitrate", "1200", "--estimate", "a.avi"} << InvocationMode::Estimate << custom << 1;
    // Options that matter only to a conversion are accepted, so --estimate can be added to a
    // finished command without removing anything.
    QTest::newRow("estimate of a whole conversion command")
        << QStringList{"--preset", mp3, "--dest", "/tmp", "--overwrite", "--estimate", "a.wav"}
        << InvocationMode::Estimate << mp3 << 1;
    QTest::newRow("estimate as json")
        << QStringList{"--estimate", "--json", "--preset", mp3, "a.wav"} << InvocationMode::Estimate << mp3 << 1;
}

void tst_Invocation::modes()
{
    QFETCH(QStringList, arguments);
    QFETCH(InvocationMode, mode);
    QFETCH(QString, format);
    QFETCH(int, files);
    const Invocation invocation = ParseInvocation(words(arguments));
    // Checked first, so that a refused command line shows its message instead of a bare mismatch
    // of modes.
    QVERIFY2(invocation.error.isEmpty(), qPrintable(invocation.error));
    QCOMPARE(invocation.mode, mode);
    if (mode == InvocationMode::Convert || mode == InvocationMode::Estimate)
        QCOMPARE(invocation.choices.format, format);
    if (mode != InvocationMode::Help && mode != InvocationMode::Version && mode != InvocationMode::ListPresets)
        QCOMPARE(invocation.files.size(), files);
    // Cuts the list at -- to learn whether --json was given as an option. For "--info -- --json"
    // the index is 1, leaving only --info, so json must be false. Without a -- the index is -1,
    // and mid(0, -1) returns the whole list.
    const QStringList options = arguments.mid(0, arguments.indexOf(QStringLiteral("--")));
    QCOMPARE(invocation.json, options.contains(QStringLiteral("--json")));
}

void tst_Invocation::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The messages are fragments looked for inside the error, so a row can leave out wording it
    // does not depend on.
    QTest::addColumn<QString>("message");

    const QString mp3 = QStringLiteral("MP3 Sound (MP3)");
    QTest::newRow("unknown option") << QStringList{"--bogus", "a.wav"} << "unrecognized option '--bogus'";
    // A word with one leading dash is read as short options, so the error names the letter x and
    // not the file.
    QTest::newRow("unknown short option") << QStringList{"-x.wav"} << "invalid option -- 'x'";
    QTest::newRow("unknown preset") << QStringList{"--preset", "MP4 Sound", "a.wav"} << "unknown preset 'MP4 Sound'";
    QTest::newRow("preset names are exact") << QStringList{"--preset", "mp3 sound (mp3)", "a.wav"} << "unknown preset";
    // An empty value is still a value, so it fails as an unknown name; the next row but one up
    // from a switch, with no value at all, gets a different message.
    QTest::newRow("empty preset") << QStringList{"--preset=", "a.wav"} << "unknown preset ''";
    QTest::newRow("preset without its value") << QStringList{"--preset"} << "option '--preset' requires an argument";
    QTest::newRow("switch with a value") << QStringList{"--overwrite=yes"} << "option '--overwrite' doesn't allow an argument";
    QTest::newRow("replace and keep at once")
        << QStringList{"--preset", mp3, "--skip-existing", "--overwrite", "a.wav"} << "exclude each other";
    QTest::newRow("no files") << QStringList{"--preset", mp3} << "no files to convert";
    QTest::newRow("no format") << QStringList{"--dest", "/tmp", "a.wav"} << "no format given";
    // Jobs holds 0 when the option is absent, so an explicit 0 could not be told apart from
    // leaving it out.
    QTest::newRow("jobs zero") << QStringList{"--preset", mp3, "--jobs", "0", "a.wav"} << "invalid number of jobs '0'";
    QTest::newRow("jobs not a number") << QStringList{"--preset", mp3, "--jobs=two", "a.wav"} << "invalid number of jobs 'two'";
    QTest::newRow("channels") << QStringList{"--channels", "5.1", "a.wav"} << "invalid channels '5.1'";
    QTest::newRow("custom option with a preset")
        << QStringList{"--preset", mp3, "--video-codec", "h264", "a.wav"} << "'--video-codec' applies only to the custom format";
    // An absent destination is an empty string too, so an empty folder is refused instead of
    // passing for the default.
    QTest::newRow("empty folder") << QStringList{"--preset", mp3, "--dest=", "a.wav"} << "'--dest' needs a folder";
    QTest::newRow("info without files") << QStringList{"--info"} << "no files to describe";
    QTest::newRow("info with a preset") << QStringList{"--info", "--preset", mp3, "a.wav"} << "'--info' takes no format";
    QTest::newRow("info with a custom option") << QStringList{"--info", "--size", "320x240", "a.wav"} << "'--info' takes no format";
    QTest::newRow("info and estimate") << QStringList{"--info", "--estimate", "a.wav"} << "'--info' takes no format";
    // These rows have neither --info nor --estimate; modes_data shows --json accepted with either.
    QTest::newRow("json without info") << QStringList{"--json", "a.wav"} << "'--json' applies only to --info";
    QTest::newRow("json with a conversion") << QStringList{"--json", "--preset", mp3, "a.wav"} << "'--json' applies only to --info";
    QTest::newRow("estimate without a format") << QStringList{"--estimate", "a.wav"} << "'--estimate' needs a format";
    QTest::newRow("estimate without files") << QStringList{"--estimate", "--preset", mp3} << "no files to estimate";
}

void tst_Invocation::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Invocation invocation = ParseInvocation(words(arguments));
    QCOMPARE(invocation.mode, InvocationMode::UsageError);
    QVERIFY2(invocation.error.contains(message), qPrintable(invocation.error));
}

void tst_Invocation::customFormat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<WindowChoices>("expected");

    // The window's first-start values, written out here rather than taken
    // from the code that supplies them.
    const WindowChoices defaults = custom("mpeg4", "360", "29.97", "320x240", ".avi", false, false, "mp2", "128",
                                          "44100", false);
    // One custom option is needed to select the format. Its value equals the default, so the
    // result must match the defaults in every field.
    QTest::newRow("defaults where left out") << QStringList{"--extension", ".avi"} << defaults;

    // Every value differs from its default, so an option that was ignored, or stored in the wrong
    // field, shows up.
    const WindowChoices all = custom("h264", "768", "25", "640x480", ".mp4", true, true, "aac", "192", "48000", true);
    QTest::newRow("every option")
        << QStringList{"--video-codec", "h264", "--video-bitrate", "768", "--frame-rate=25", "--size", "640x480",
                       "--extension", ".mp4", "--same-quality", "--deinterlace", "--audio-codec", "aac",
                       "--audio-bitrate", "192", "--sample-rate", "48000", "--channels", "mono"}
        << all;

    // The later stereo must also clear the mono set before it. That restores the default channels,
    // leaving the audio codec as the only difference.
    WindowChoices stereo = defaults;
    stereo.audioCodec = QStringLiteral("mp3");
    QTest::newRow("the last of a repeated option counts")
        << QStringList{"--channels", "mono", "--audio-codec", "ac3", "--channels=stereo", "--audio-codec", "mp3"}
        << stereo;
}

void tst_Invocation::customFormat()
{
    QFETCH(QStringList, arguments);
    QFETCH(WindowChoices, expected);
    // Without a file the command would be refused, so one is appended to the row's fetched copy of
    // the arguments.
    const Invocation invocation = ParseInvocation(words(arguments << QStringLiteral("clip.avi")));
    QCOMPARE(invocation.mode, InvocationMode::Convert);
    const WindowChoices &got = invocation.choices;
    // Compared field by field, so that a failure names the choice that went wrong.
    QCOMPARE(got.format, expected.format);
    QCOMPARE(got.videoCodec, expected.videoCodec);
    QCOMPARE(got.videoBitrate, expected.videoBitrate);
    QCOMPARE(got.frameRate, expected.frameRate);
    QCOMPARE(got.frameSize, expected.frameSize);
    QCOMPARE(got.extension, expected.extension);
    QCOMPARE(got.sameQuality, expected.sameQuality);
    QCOMPARE(got.deinterlace, expected.deinterlace);
    QCOMPARE(got.audioCodec, expected.audioCodec);
    QCOMPARE(got.audioBitrate, expected.audioBitrate);
    QCOMPARE(got.audioSamples, expected.audioSamples);
    QCOMPARE(got.mono, expected.mono);
    QCOMPARE(got.stereo, expected.stereo);
}

void tst_Invocation::conversionSettings()
{
    const Invocation defaults = ParseInvocation(words({"--preset", "QuickTime MOV", "a.avi"}));
    QCOMPARE(defaults.destination, QString());
    // Zero stands for a number of jobs that was not given.
    QCOMPARE(defaults.jobs, 0);
    QCOMPARE(defaults.overwrite, false);
    QCOMPARE(defaults.skipExisting, false);

    const Invocation given =
        ParseInvocation(words({"--preset", "QuickTime MOV", "--dest", "out dir", "--jobs=3", "--overwrite", "a.avi"}));
    QCOMPARE(given.mode, InvocationMode::Convert);
    QCOMPARE(given.destination, QStringLiteral("out dir"));
    QCOMPARE(given.jobs, 3);
    QCOMPARE(given.overwrite, true);

    // Needs a command of its own, because --skip-existing and --overwrite exclude each other.
    const Invocation rerun = ParseInvocation(words({"--preset", "QuickTime MOV", "--skip-existing", "a.avi"}));
    QCOMPARE(rerun.mode, InvocationMode::Convert);
    QCOMPARE(rerun.skipExisting, true);
    QCOMPARE(rerun.overwrite, false);
}

void tst_Invocation::filesStayByteForByte()
{
    // The lone byte E9 is not valid UTF-8 and would be lost on a trip through QString. The other
    // names hold shell syntax, a line break, quotes and a leading dash, none of which may be
    // interpreted or altered.
    const QList<QByteArray> files{"caf\xe9.wav", "$(touch x);y.wav", "line\nbreak.wav", "'quoted\".wav", "-lead.wav"};
    // The closing -- is required: without it, -lead.wav would be read as short options.
    QList<QByteArray> arguments{"--preset", "WAVE Sound (WAV)", "--"};
    arguments << files;
    const Invocation invocation = ParseInvocation(arguments);
    QCOMPARE(invocation.mode, InvocationMode::Convert);
    QCOMPARE(invocation.files, files);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Invocation)
#include "tst_invocation.moc"
