/*
 * Turns the argument bytes into an Invocation, and builds the help and version texts from data
 * kept beside the parser. A table row ties an option's spelling to its enum value and group;
 * ParseInvocation looks rows up by name, gathers values and flags in one pass, then checks how
 * they combine and picks the mode. A usage error is returned as an Invocation too, so callers have
 * one result to look at. The texts are translated at the moment of the call, so a translation has
 * to be installed before parsing or asking for help if its wording is to appear.
 */
#include "invocation.h"

#include "commandlinehelp.h"
#include "commandlinetext.h"
#include "optioncatalogues.h"
#include "presettable.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// Identifies an option independently of its spelling. The order here is free, since each table row
// names its own value, but a new value needs both a row in Options and a case in ParseInvocation's
// switch; without the case the option would be accepted and do nothing.
enum class Option {
    Preset, Dest, Jobs, Overwrite, SkipExisting, ListPresets, Help, Version, Info, Json, Estimate,
    VideoCodec, VideoBitrate, FrameRate, Size, Extension, SameQuality, Deinterlace,
    AudioCodec, AudioBitrate, SampleRate, Channels,
};

/// Which part of the help an option is listed in.
enum class Group {
    // Giving an option of this group counts as asking for a conversion, except for --list-presets,
    // which the parser leaves out by hand.
    Conversion,
    Information, ///< describing the files and estimating their outputs instead of converting
    Custom, ///< one of the custom format's settings
    Program, ///< about the program itself: help, version
};

/// One option: how it is spelt, what it takes, and what the help and the manual page
/// say about it. The help, the manual page and the parser all read this table.
struct OptionInfo
{
    // Without the leading dashes, as findOption compares it after the parser has cut them off.
    const char *name;
    // What the parser's switch and customDefault act on.
    Option option;
    /// The name of its value in the help, nullptr for a switch.
    const char *valueName;
    // Decides more than the place in the help: the parser uses it to tell whether a conversion was
    // asked for and whether a custom setting was given.
    Group group;
    // The untranslated text, which is also the key that InvocationHelp looks the translation up
    // with.
    const char *help;
    // The letter after a single dash; 0 when the option has a long name alone.
    char shortName = 0;
};

// The help texts, and the value names that are words, are translated where the help is
// made; the manual page, made without a translation, keeps them as written.
constexpr std::array<OptionInfo, 22> Options{{
    {"preset", Option::Preset, QT_TRANSLATE_NOOP("CommandLine", "NAME"), Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "convert with the preset NAME (see --list-presets), or with the custom format "
                                      "\"Formato Personalizado\"")},
    {"dest", Option::Dest, QT_TRANSLATE_NOOP("CommandLine", "DIR"), Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "write the outputs into DIR, which is made with its parents when missing "
                                      "(default: the current folder)")},
    {"jobs", Option::Jobs, "N", Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "run at most N conversions side by side, each FFmpeg then using its share of the "
                                      "processors (default: one per processor)")},
    {"overwrite", Option::Overwrite, nullptr, Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "replace outputs that exist (default: keep them and report the file as not "
                                      "converted)")},
    {"skip-existing", Option::SkipExisting, nullptr, Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "keep outputs that exist and count them as done, so that rerunning a command "
                                      "finishes what an earlier run left")},
    {"list-presets", Option::ListPresets, nullptr, Group::Conversion,
     QT_TRANSLATE_NOOP("CommandLine", "print the preset names, one a line, and exit")},
    {"info", Option::Info, nullptr, Group::Information,
     QT_TRANSLATE_NOOP("CommandLine", "describe each FILE (container, duration, size, streams) in Spanish, as the "
                                      "window shows it, and exit")},
    {"json", Option::Json, nullptr, Group::Information,
     QT_TRANSLATE_NOOP("CommandLine", "with --info or --estimate, print a JSON array, one object a file")},
    {"estimate", Option::Estimate, nullptr, Group::Information,
     QT_TRANSLATE_NOOP("CommandLine", "with a format, print what each FILE's output would weigh and a total, and "
                                      "exit without converting")},
    {"video-codec", Option::VideoCodec, "CODEC", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the video codec")},
    {"video-bitrate", Option::VideoBitrate, "KBPS", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the video bitrate in kbit/s")},
    {"frame-rate", Option::FrameRate, "FPS", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the frames per second")},
    {"size", Option::Size, QT_TRANSLATE_NOOP("CommandLine", "WxH"), Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the frame size in pixels")},
    {"same-quality", Option::SameQuality, nullptr, Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "keep the source's quality")},
    {"deinterlace", Option::Deinterlace, nullptr, Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "deinterlace the video")},
    {"audio-codec", Option::AudioCodec, "CODEC", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the audio codec")},
    {"audio-bitrate", Option::AudioBitrate, "KBPS", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the audio bitrate in kbit/s")},
    {"sample-rate", Option::SampleRate, "HZ", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the audio samples per second")},
    {"channels", Option::Channels, "mono|stereo", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the sound's channels")},
    {"extension", Option::Extension, ".EXT", Group::Custom,
     QT_TRANSLATE_NOOP("CommandLine", "the outputs' extension, which chooses their container")},
    {"help", Option::Help, nullptr, Group::Program,
     QT_TRANSLATE_NOOP("CommandLine", "display this help and exit"), 'h'},
    {"version", Option::Version, nullptr, Group::Program,
     QT_TRANSLATE_NOOP("CommandLine", "output version information and exit")},
}};

// Compares the whole name, case included, so an abbreviation such as "pre" for "preset" is not
// found. An empty name, as from "--=x", matches no row.
const OptionInfo *findOption(QByteArrayView name)
{
    const auto found = std::find_if(Options.cbegin(), Options.cend(),
                                    [name](const OptionInfo &info) { return name == info.name; });
    // The pointer goes into the constant table, so it stays valid for the whole run and nobody
    // owns it.
    return found == Options.cend() ? nullptr : &*found;
}

// Takes the argument with its dash, unlike findOption, which takes the bare name.
const OptionInfo *findShortOption(QByteArrayView argument)
{
    const auto found = std::find_if(Options.cbegin(), Options.cend(), [argument](const OptionInfo &info) {
        // The argument must be exactly two bytes: "-h" matches, while "-hh" and "-help" do not, so
        // switches cannot be bundled. The test for 0 keeps rows without a short name out of the
        // comparison.
        return info.shortName != 0 && argument.size() == 2 && argument.at(1) == info.shortName;
    });
    return found == Options.cend() ? nullptr : &*found;
}

// Tells whether --preset accepts the name. The match is exact, with case and spaces counting.
bool isFormatName(const QString &name)
{
    // The custom format is accepted by its own constant, apart from the preset rows searched
    // below.
    if (name == OptionCatalogues::CustomFormat)
        return true;
    const QList<Preset> &rows = PresetTable::rows();
    return std::any_of(rows.cbegin(), rows.cend(), [&name](const Preset &preset) { return preset.name == name; });
}

/// The value an option of the custom format takes when it is left out; empty for the
/// other options and for switches, which are off.
QString customDefault(Option option, const WindowChoices &defaults)
{
    // The result becomes the default shown in the help, so a new custom option that takes a value
    // needs a case here, or the help will show no default for it.
    switch (option) {
    case Option::VideoCodec: return defaults.videoCodec;
    case Option::VideoBitrate: return defaults.videoBitrate;
    case Option::FrameRate: return defaults.frameRate;
    case Option::Size: return defaults.frameSize;
    case Option::Extension: return defaults.extension;
    case Option::AudioCodec: return defaults.audioCodec;
    case Option::AudioBitrate: return defaults.audioBitrate;
    case Option::SampleRate: return defaults.audioSamples;
    // The default is held as flags, so it is put back into the words --channels accepts.
    case Option::Channels: return QLatin1String(defaults.mono ? "mono" : "stereo");
    default: return QString();
    }
}

// Starts from a fresh Invocation, so files and choices gathered before the error are dropped and
// only the mode and the message carry meaning.
Invocation usageError(const QString &message)
{
    Invocation invocation;
    invocation.mode = InvocationMode::UsageError;
    invocation.error = message;
    return invocation;
}

} // namespace

// Runs for every Invocation constructed, through the initialiser of its choices member, and once
// more per call of InvocationHelp to show the defaults.
WindowChoices Invocation::DefaultCustomChoices()
{
    return WindowChoices(velmora::firstStartChoices());
}

// Each argument is copied, so the list does not depend on argv afterwards. Nothing is decoded
// here, which keeps file names that are not valid UTF-8 intact.
QList<QByteArray> CommandArguments(int argc, char *argv[])
{
    QList<QByteArray> arguments;
    // Starts at 1 to leave out the program name; with no arguments the list is empty.
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

// Looks at the environment alone and connects to nothing, so a true result does not prove that the
// display answers. A variable set to an empty string counts as not set.
bool DisplayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Works in two stages, because options may come in any order: the loop records what was given, and
// the checks after it judge the combination. The first error found in the loop ends parsing, so
// "--help --bogus" is a usage error and not a request for help. It changes nothing outside its
// result, which lets main call it twice with the same arguments.
Invocation ParseInvocation(const QList<QByteArray> &arguments)
{
    Invocation invocation;
    bool help = false;
    bool version = false;
    bool listPresets = false;
    bool describe = false;
    bool json = false;
    bool estimate = false;
    // Set by anything that implies converting, even --dest or --jobs, which choose no format. This
    // is what separates opening the window from a conversion.
    bool conversionOption = false;
    QString preset;
    // The first custom-format option as it was typed without its value, for example "--size". It
    // is both the sign that one was given and the name used in the error message.
    QString firstCustom;
    bool onlyFiles = false;

    // The index also moves inside the body, when an option takes the next argument as its value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        // Testing onlyFiles first makes everything after "--" a file, even a second "--" or
        // "--help". An empty argument does not start with a dash and so is a file as well.
        if (onlyFiles || !argument.startsWith('-') || argument == "-") {
            invocation.files << argument;
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        const OptionInfo *info = nullptr;
        // Stays at -1 when no value is attached with '=', which is also the case for every short
        // option.
        qsizetype equals = -1;
        QString shown;
        if (!argument.startsWith("--")) {
            // Only switches have a short name, so nothing follows one.
            info = findShortOption(argument);
            // The message names the character after the dash: "-preset" is read as a short option
            // and reported as 'p'.
            if (!info)
                return usageError(CommandLine::tr("invalid option -- '%1'").arg(QString::fromUtf8(argument.mid(1, 1))));
            shown = QString::fromUtf8(argument);
        } else {
            // The first '=' divides name from value, so the value may hold more of them: in
            // "--dest=a=b" it is at 6, the name is the 4 bytes "dest" and the value is "a=b".
            // Without one, the length -1 takes the rest of the argument.
            equals = argument.indexOf('=');
            const QByteArray name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            info = findOption(name);
            shown = QStringLiteral("--") + QString::fromUtf8(name);
            if (!info)
                return usageError(CommandLine::tr("unrecognized option '%1'").arg(shown));
        }
        QString value;
        // An attached value wins, even an empty one: "--dest=" does not reach for the next
        // argument. Otherwise the next argument is taken whatever it looks like, so "--dest
        // --info" names a folder called "--info" and does not ask for a description.
        if (info->valueName) {
            if (equals >= 0)
                value = QString::fromUtf8(argument.mid(equals + 1));
            else if (i + 1 < arguments.size())
                value = QString::fromUtf8(arguments.at(++i));
            else
                return usageError(CommandLine::tr("option '%1' requires an argument").arg(shown));
        } else if (equals >= 0) {
            // Refuses any '=' after a switch, even with nothing behind it, as in "--json=".
            return usageError(CommandLine::tr("option '%1' doesn't allow an argument").arg(shown));
        }
        if (info->group == Group::Custom && firstCustom.isEmpty())
            firstCustom = shown;
        // --list-presets sits in the Conversion group for the help's sake but asks for no
        // conversion, so it is excluded by name.
        if (info->group != Group::Program && info->group != Group::Information && info->option != Option::ListPresets)
            conversionOption = true;

        // Values are written straight over the first-start defaults, so untouched settings keep
        // them and a repeated option takes its last value.
        WindowChoices &choices = invocation.choices;
        switch (info->option) {
        case Option::Preset:
            // Kept apart from choices.format, which already holds a default, so that the checks
            // after the loop can tell whether --preset was given.
            preset = value;
            if (!isFormatName(preset))
                return usageError(CommandLine::tr("unknown preset '%1' (--list-presets shows them)").arg(preset));
            break;
        case Option::Dest:
            // An empty destination stands for the current folder in Invocation, so an explicitly
            // empty one is refused here before it could be taken for that.
            if (value.isEmpty())
                return usageError(CommandLine::tr("option '--dest' needs a folder"));
            invocation.destination = value;
            break;
        case Option::Jobs: {
            bool ok = false;
            // The conversion fails for text such as "4x", for an empty value and for a number too
            // large for int. 0 converts well but is refused all the same, because jobs uses it to
            // mean one per processor.
            const int jobs = value.toInt(&ok);
            if (!ok || jobs < 1)
                return usageError(
                    CommandLine::tr("invalid number of jobs '%1': give a whole number of 1 or more").arg(value));
            invocation.jobs = jobs;
            break;
        }
        case Option::Overwrite: invocation.overwrite = true; break;
        case Option::SkipExisting: invocation.skipExisting = true; break;
        case Option::ListPresets: listPresets = true; break;
        case Option::Help: help = true; break;
        case Option::Version: version = true; break;
        case Option::Info: describe = true; break;
        case Option::Json: json = true; break;
        case Option::Estimate: estimate = true; break;
        // The custom settings are stored as typed; apart from --channels, the parser does not
        // check their values.
        case Option::VideoCodec: choices.videoCodec = value; break;
        case Option::VideoBitrate: choices.videoBitrate = value; break;
        case Option::FrameRate: choices.frameRate = value; break;
        case Option::Size: choices.frameSize = value; break;
        case Option::Extension: choices.extension = value; break;
        case Option::SameQuality: choices.sameQuality = true; break;
        case Option::Deinterlace: choices.deinterlace = true; break;
        case Option::AudioCodec: choices.audioCodec = value; break;
        case Option::AudioBitrate: choices.audioBitrate = value; break;
        case Option::SampleRate: choices.audioSamples = value; break;
        case Option::Channels:
            if (value != QLatin1String("mono") && value != QLatin1String("stereo"))
                return usageError(CommandLine::tr("invalid channels '%1': give mono or stereo").arg(value));
            // Both flags are set together so that they stay opposites: "stereo" gives mono false
            // and stereo true, whatever the defaults or an earlier --channels said.
            choices.mono = value == QLatin1String("mono");
            choices.stereo = !choices.mono;
            break;
        }
    }

    // Help, version and the preset list return in this order of precedence, before the combination
    // checks. So "--version --help" shows the help, and "--list-presets --overwrite
    // --skip-existing" still lists.
    if (help) {
        invocation.mode = InvocationMode::Help;
        return invocation;
    }
    if (version) {
        invocation.mode = InvocationMode::Version;
        return invocation;
    }
    if (listPresets) {
        invocation.mode = InvocationMode::ListPresets;
        return invocation;
    }
    if (describe) {
        // Here even --dest or --jobs is refused, since conversionOption covers them along with the
        // formats.
        if (conversionOption || estimate)
            return usageError(CommandLine::tr("option '--info' takes no format or conversion options"));
        if (invocation.files.isEmpty())
            return usageError(CommandLine::tr("no files to describe"));
        invocation.json = json;
        invocation.mode = InvocationMode::Info;
        return invocation;
    }
    // --info has already returned by now, so --estimate is the one mode left that can use --json.
    if (json && !estimate)
        return usageError(CommandLine::tr("option '--json' applies only to --info and --estimate"));
    invocation.json = json;
    // Catches --estimate with no conversion option at all. "--estimate --jobs 2" passes this test
    // and is stopped by the missing format further down.
    if (estimate && !conversionOption)
        return usageError(
            CommandLine::tr("option '--estimate' needs a format: --preset NAME or the custom-format options"));
    // No files are needed here, as the window can open empty. The choices keep their first-start
    // values, format included.
    if (!conversionOption) {
        invocation.mode = InvocationMode::Window;
        return invocation;
    }
    // Reached with options such as --dest or --overwrite alone, which ask for a conversion without
    // saying into what.
    if (preset.isEmpty() && firstCustom.isEmpty())
        return usageError(CommandLine::tr("no format given: use --preset NAME or the custom-format options"));
    // Custom options go with no --preset or with the custom format's own name. With any other
    // preset they are refused, so that a setting is not silently ignored.
    if (!preset.isEmpty() && preset != OptionCatalogues::CustomFormat && !firstCustom.isEmpty())
        return usageError(CommandLine::tr("option '%1' applies only to the custom format \"%2\", not to '%3'")
                              .arg(firstCustom, OptionCatalogues::CustomFormat, preset));
    // Checked after the loop so that the order of the two does not matter; it holds for --estimate
    // as well.
    if (invocation.overwrite && invocation.skipExisting)
        return usageError(CommandLine::tr("options '--overwrite' and '--skip-existing' exclude each other"));
    if (invocation.files.isEmpty())
        return usageError(estimate ? CommandLine::tr("no files to estimate") : CommandLine::tr("no files to convert"));
    // Replaces the first-start format. Without --preset a custom option must have been given,
    // since the check above refuses the case where both are missing.
    invocation.choices.format = preset.isEmpty() ? OptionCatalogues::CustomFormat : preset;
    invocation.mode = estimate ? InvocationMode::Estimate : InvocationMode::Convert;
    return invocation;
}

// Gathers the content as plain data and leaves the layout to others: HelpText hands it to
// TerminalHelp.
CommandLineHelp InvocationHelp()
{
    // Translated where a translation is installed: --help in the user's language. The
    // manual page is made without one, and stays as written.
    CommandLineHelp help;
    help.program = QStringLiteral("velmora");
    help.summary = CommandLine::tr("Convert audio and video files.");
    help.usages = {CommandLine::tr("[FILE]..."),
                   CommandLine::tr("--preset NAME [--dest DIR] [--jobs N] "
                                   "[--overwrite | --skip-existing] FILE..."),
                   CommandLine::tr("[custom-format options] [--dest DIR] [--jobs N] "
                                   "[--overwrite | --skip-existing] FILE..."),
                   CommandLine::tr("--info [--json] FILE..."),
                   CommandLine::tr("--estimate [--json] --preset NAME FILE...")};
    help.description = {
        CommandLine::tr(
            "Without options, open the window with the FILEs as its sources. With a format, convert "
            "every FILE without a window: each output is named after its source (the name less its "
            "last four characters, then the format's extension) and appears only once it is "
            "complete. With --info, describe every FILE as FFmpeg's prober reads it; with "
            "--estimate and a format, tell what every output would weigh, converting nothing."),
        CommandLine::tr(
            "When converting, a FILE that is a folder stands for the audio and video files in it and in its "
            "subfolders; their outputs keep that tree in a folder of the same name in DIR "
            "(with --dest out and an MP3 preset, music/live/a.wav becomes out/music/live/a.mp3), made "
            "as needed. A FILE named by itself goes straight into DIR. Two FILEs that "
            "would write the same output are refused before anything converts.")};

    // Gets no heading or introduction of its own, and neither does the program section below.
    HelpSection conversion;
    HelpSection information;
    information.heading = CommandLine::tr("Describing and estimating");
    information.intro = CommandLine::tr("these look at the files and convert nothing");
    HelpSection custom;
    custom.heading = CommandLine::tr("Custom format");
    custom.intro = CommandLine::tr("any of these options alone selects it; the ones left "
                                   "out take the window's first-start values");
    HelpSection program;
    // Taken once, before the loop, and the same values the parser starts from, so the help shows
    // what leaving an option out really gives.
    const WindowChoices defaults = Invocation::DefaultCustomChoices();
    // Within a section, the options appear in the order of their table rows.
    for (const OptionInfo &info : Options) {
        HelpOption option;
        option.names = QStringLiteral("--") + QLatin1String(info.name);
        // Put in front of the long name, giving "-h, --help".
        if (info.shortName != 0)
            option.names.prepend(QStringLiteral("-%1, ").arg(QLatin1Char(info.shortName)));
        // Gives "--dest DIR". Value names not marked for translation, such as "N", go through the
        // same call and come back as written when no translation has them.
        if (info.valueName)
            option.names += u' ' + CommandLine::tr(info.valueName);
        option.text = CommandLine::tr(info.help);
        option.defaultValue = customDefault(info.option, defaults);
        // A reference, so that the option is added to the section itself and not to a copy. Any
        // group not named here falls into the program section.
        HelpSection &section = info.group == Group::Conversion    ? conversion
                               : info.group == Group::Information ? information
                               : info.group == Group::Custom      ? custom
                                                                  : program;
        section.options << option;
    }
    // The sections are copied in at this point, so anything added to them must be added before.
    // This list also sets their order in the help, whatever the table's order.
    help.sections = {conversion, information, custom, program};

    help.notes = {CommandLine::tr(
        "Use -- before file names that begin with '-'. Progress and each file's outcome go "
        "to standard error. SIGINT and SIGTERM stop every conversion and leave no partial "
        "output. With --info or --estimate, the status tells whether every file was "
        "described or estimated.")};
    // These promises to scripts are kept elsewhere, not derived from code: when a return value of
    // the program changes, the text here must follow by hand.
    help.exitStatuses = {
        {QStringLiteral("0"), CommandLine::tr("every file was converted, or with "
                                              "--skip-existing its output existed already")},
        {QStringLiteral("1"),
         CommandLine::tr("some file was not converted (it failed, was missing or unreadable, "
                         "or its output existed and --skip-existing was not given), or "
                         "could not be described or estimated, or the output could not be "
                         "written")},
        {QStringLiteral("2"),
         CommandLine::tr("usage error: bad option, unknown preset, a destination folder "
                         "that cannot be made, or two files that would write the same "
                         "output (nothing is converted)")},
        {QStringLiteral("129, 130, 143"),
         CommandLine::tr("stopped by SIGHUP, SIGINT or SIGTERM")},
    };
    // Only the manual page shows the list, and it is never translated.
    help.listHeading = QStringLiteral("Presets");
    help.listIntro = QStringLiteral("The names --preset takes besides \"%1\", as --list-presets prints them:")
                         .arg(OptionCatalogues::CustomFormat);
    // Names are listed in table order and exactly as isFormatName compares them, so each can be
    // given to --preset unchanged.
    for (const Preset &preset : PresetTable::rows())
        help.list << preset.name;
    return help;
}

// Builds everything anew on each call, so the text follows the translation installed at that time.
QString HelpText()
{
    return TerminalHelp(InvocationHelp());
}

// The version is joined to its neighbours as the file is compiled, so VELMORA_VERSION must be a
// string literal; the years and the licence are filled in at run time.
QString VersionText()
{
    // The first line is the one scripts read; it stays as it is in every language.
    return QStringLiteral("velmora (Velmora) " VELMORA_VERSION "\n")
         + CommandLine::tr("Copyright (C) %1 Velmora developers").arg(QLatin1String(VELMORA_COPYRIGHT_YEARS)) + u'\n'
         + CommandLine::tr("License %1: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.")
               .arg(QLatin1String(VELMORA_LICENSE))
         + u'\n'
         + CommandLine::tr("This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.")
         + u'\n';
}
