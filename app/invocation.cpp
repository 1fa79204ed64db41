#include "invocation.h"

#include "optioncatalogues.h"
#include "presettable.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>

namespace {

enum class Option {
    Preset, Dest, Jobs, Overwrite, ListPresets, Help, Version,
    VideoCodec, VideoBitrate, FrameRate, Size, Extension, SameQuality, Deinterlace,
    AudioCodec, AudioBitrate, SampleRate, Channels,
};

struct OptionInfo
{
    const char *name;
    Option option;
    bool takesValue;
    bool custom; ///< one of the custom format's settings
};

constexpr std::array<OptionInfo, 18> Options{{
    {"preset", Option::Preset, true, false},
    {"dest", Option::Dest, true, false},
    {"jobs", Option::Jobs, true, false},
    {"overwrite", Option::Overwrite, false, false},
    {"list-presets", Option::ListPresets, false, false},
    {"help", Option::Help, false, false},
    {"version", Option::Version, false, false},
    {"video-codec", Option::VideoCodec, true, true},
    {"video-bitrate", Option::VideoBitrate, true, true},
    {"frame-rate", Option::FrameRate, true, true},
    {"size", Option::Size, true, true},
    {"extension", Option::Extension, true, true},
    {"same-quality", Option::SameQuality, false, true},
    {"deinterlace", Option::Deinterlace, false, true},
    {"audio-codec", Option::AudioCodec, true, true},
    {"audio-bitrate", Option::AudioBitrate, true, true},
    {"sample-rate", Option::SampleRate, true, true},
    {"channels", Option::Channels, true, true},
}};

const OptionInfo *findOption(QByteArrayView name)
{
    const auto found = std::find_if(Options.cbegin(), Options.cend(),
                                    [name](const OptionInfo &info) { return name == info.name; });
    return found == Options.cend() ? nullptr : &*found;
}

bool isFormatName(const QString &name)
{
    if (name == OptionCatalogues::CustomFormat)
        return true;
    const QList<Preset> &rows = PresetTable::rows();
    return std::any_of(rows.cbegin(), rows.cend(), [&name](const Preset &preset) { return preset.name == name; });
}

Invocation usageError(const QString &message)
{
    Invocation invocation;
    invocation.mode = InvocationMode::UsageError;
    invocation.error = message;
    return invocation;
}

} // namespace

WindowChoices Invocation::DefaultCustomChoices()
{
    WindowChoices choices;
    choices.format = QStringLiteral("AVI (MPEG4-XviD-Best Quality)");
    choices.videoCodec = QStringLiteral("mpeg4");
    choices.videoBitrate = QStringLiteral("360");
    choices.audioCodec = QStringLiteral("mp2");
    choices.audioBitrate = QStringLiteral("128");
    choices.audioSamples = QStringLiteral("44100");
    choices.frameRate = QStringLiteral("29.97");
    choices.frameSize = QStringLiteral("320x240");
    choices.extension = QStringLiteral(".avi");
    choices.sameQuality = false;
    choices.deinterlace = false;
    choices.mono = false;
    choices.stereo = true;
    return choices;
}

QList<QByteArray> CommandArguments(int argc, char *argv[])
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

bool DisplayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Invocation ParseInvocation(const QList<QByteArray> &arguments)
{
    Invocation invocation;
    bool help = false;
    bool version = false;
    bool listPresets = false;
    bool conversionOption = false;
    QString preset;
    QString firstCustom;
    bool onlyFiles = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (onlyFiles || !argument.startsWith('-') || argument == "-") {
            invocation.files << argument;
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        if (!argument.startsWith("--")) {
            if (argument == "-h") {
                help = true;
                continue;
            }
            return usageError(QStringLiteral("invalid option -- '%1'").arg(QString::fromUtf8(argument.mid(1, 1))));
        }
        const qsizetype equals = argument.indexOf('=');
        const QByteArray name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionInfo *info = findOption(name);
        const QString shown = QStringLiteral("--") + QString::fromUtf8(name);
        if (!info)
            return usageError(QStringLiteral("unrecognized option '%1'").arg(shown));
        QString value;
        if (info->takesValue) {
            if (equals >= 0)
                value = QString::fromUtf8(argument.mid(equals + 1));
            else if (i + 1 < arguments.size())
                value = QString::fromUtf8(arguments.at(++i));
            else
                return usageError(QStringLiteral("option '%1' requires an argument").arg(shown));
        } else if (equals >= 0) {
            return usageError(QStringLiteral("option '%1' doesn't allow an argument").arg(shown));
        }
        if (info->custom && firstCustom.isEmpty())
            firstCustom = shown;
        if (info->option != Option::Help && info->option != Option::Version && info->option != Option::ListPresets)
            conversionOption = true;

        WindowChoices &choices = invocation.choices;
        switch (info->option) {
        case Option::Preset:
            preset = value;
            if (!isFormatName(preset))
                return usageError(QStringLiteral("unknown preset '%1' (--list-presets shows them)").arg(preset));
            break;
        case Option::Dest:
            if (value.isEmpty())
                return usageError(QStringLiteral("option '--dest' needs a folder"));
            invocation.destination = value;
            break;
        case Option::Jobs: {
            bool ok = false;
            const int jobs = value.toInt(&ok);
            if (!ok || jobs < 1)
                return usageError(QStringLiteral("invalid number of jobs '%1': give a whole number of 1 or more").arg(value));
            invocation.jobs = jobs;
            break;
        }
        case Option::Overwrite: invocation.overwrite = true; break;
        case Option::ListPresets: listPresets = true; break;
        case Option::Help: help = true; break;
        case Option::Version: version = true; break;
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
                return usageError(QStringLiteral("invalid channels '%1': give mono or stereo").arg(value));
            choices.mono = value == QLatin1String("mono");
            choices.stereo = !choices.mono;
            break;
        }
    }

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
    if (!conversionOption) {
        invocation.mode = InvocationMode::Window;
        return invocation;
    }
    if (preset.isEmpty() && firstCustom.isEmpty())
        return usageError(QStringLiteral("no format given: use --preset NAME or the custom-format options"));
    if (!preset.isEmpty() && preset != OptionCatalogues::CustomFormat && !firstCustom.isEmpty())
        return usageError(QStringLiteral("option '%1' applies only to the custom format \"%2\", not to '%3'")
                              .arg(firstCustom, OptionCatalogues::CustomFormat, preset));
    if (invocation.files.isEmpty())
        return usageError(QStringLiteral("no files to convert"));
    invocation.choices.format = preset.isEmpty() ? OptionCatalogues::CustomFormat : preset;
    invocation.mode = InvocationMode::Convert;
    return invocation;
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: velmora [FILE]...\n"
        "  or:  velmora --preset NAME [--dest DIR] [--jobs N] [--overwrite] FILE...\n"
        "  or:  velmora [custom-format options] [--dest DIR] [--jobs N] [--overwrite] FILE...\n"
        "Convert audio and video files.\n"
        "\n"
        "Without options, open the window with the FILEs as its sources. With a format,\n"
        "convert every FILE without a window: each output is named after its source\n"
        "(the name less its last four characters, then the format's extension) and\n"
        "appears only once it is complete.\n"
        "\n"
        "  --preset NAME         convert with the preset NAME (see --list-presets), or\n"
        "                        with the custom format \"Formato Personalizado\"\n"
        "  --dest DIR            write the outputs into DIR (default: the current folder)\n"
        "  --jobs N              run at most N conversions side by side\n"
        "                        (default: one per processor)\n"
        "  --overwrite           replace outputs that exist (default: keep them and\n"
        "                        report the file as not converted)\n"
        "  --list-presets        print the preset names, one a line, and exit\n"
        "\n"
        "Custom format (any of these alone selects it; unset ones take the window's\n"
        "first-start values, shown in brackets):\n"
        "  --video-codec CODEC   [mpeg4]       --audio-codec CODEC    [mp2]\n"
        "  --video-bitrate KBPS  [360]         --audio-bitrate KBPS   [128]\n"
        "  --frame-rate FPS      [29.97]       --sample-rate HZ       [44100]\n"
        "  --size WxH            [320x240]     --channels mono|stereo [stereo]\n"
        "  --extension .EXT      [.avi]\n"
        "  --same-quality        keep the source's quality\n"
        "  --deinterlace         deinterlace the video\n"
        "\n"
        "  -h, --help            display this help and exit\n"
        "      --version         output version information and exit\n"
        "\n"
        "Use -- before file names that begin with '-'. Progress goes to standard error.\n"
        "SIGINT and SIGTERM stop every conversion and leave no partial output.\n"
        "\n"
        "Exit status:\n"
        " 0  every file was converted\n"
        " 1  some file was not converted (it failed, or its output existed)\n"
        " 2  usage error: bad option, unknown preset, missing file or folder\n"
        " 130, 143  stopped by SIGINT or SIGTERM\n");
}

QString VersionText()
{
    return QStringLiteral("velmora (Velmora) 1.0\n");
}
