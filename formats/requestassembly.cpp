/*
 * Turns what the window shows into a job's options. AssembleRequest does the work for two callers:
 * ConvertWithPreset fills a real job and starts it, while FormatOptions fills a blank set of
 * options so that a format can be examined without files.
 */
#include "requestassembly.h"

#include "avc.h"
#include "optioncatalogues.h"
#include "presettable.h"

#include <optional>

QString NotSupportedPrompt(const QString &name)
{
    return QStringLiteral("Error: ") + name + QStringLiteral(" no está definido.");
}

QString OutputName(const QString &fileTitle, const QString &extension)
{
    // QString::chopped must not be asked for more characters than the string has, so short titles
    // leave first.
    if (fileTitle.size() < 4)
        return {};
    // "film.avi" with ".mp4" gives "film.mp4".
    return fileTitle.chopped(4) + extension;
}

QString ApplyCustomFormat(const WindowChoices &choices, JobTarget &job)
{
    job.setText(JobField::VideoSize, choices.frameSize);
    job.setText(JobField::VideoFrameRate, choices.frameRate);
    job.setText(JobField::VideoBitrate, choices.videoBitrate);
    job.setText(JobField::VideoCodec, choices.videoCodec);
    job.setText(JobField::AudioCodec, choices.audioCodec);
    if (choices.mono)
        job.setText(JobField::AudioChannels, QStringLiteral("1"));
    // Tested after mono, so stereo wins if both are set.
    if (choices.stereo)
        job.setText(JobField::AudioChannels, QStringLiteral("2"));
    job.setText(JobField::AudioBitrate, choices.audioBitrate);
    job.setText(JobField::AudioSamples, choices.audioSamples);
    if (choices.sameQuality)
        job.setSwitch(JobSwitch::SameQuality, true);
    if (choices.deinterlace)
        job.setSwitch(JobSwitch::DeInterlace, true);
    return choices.extension;
}

bool AssembleRequest(const QString &name, const WindowChoices &choices, JobTarget &job)
{
    QString extension;
    // Presets are tried first; a failed lookup has left the job untouched for the custom format.
    if (const std::optional<QString> presetExtension = PresetTable::ApplyPreset(name, job))
        extension = *presetExtension;
    else if (name == OptionCatalogues::CustomFormat)
        extension = ApplyCustomFormat(choices, job);
    else
        return false;

    job.setText(JobField::SourceFile, choices.sourceFile);
    job.setText(JobField::DestFile, choices.destFolder + OutputName(choices.fileTitle, extension));
    return true;
}

std::optional<JobOptions> FormatOptions(const WindowChoices &choices)
{
    WindowChoices named = choices;
    // OutputName keeps nothing of a four-character title, so DestFile is the extension alone.
    named.fileTitle = QStringLiteral("....");
    // With folder and title contributing nothing, DestFile becomes just ".mp4", for example.
    named.destFolder.clear();
    named.sourceFile.clear();
    JobOptions options;
    if (!AssembleRequest(named.format, named, options))
        return std::nullopt;
    return options;
}

RequestOutcome ConvertWithPreset(const QString &name, const WindowChoices &choices, AVC &job)
{
    // A job that was not assembled must not be started.
    if (!AssembleRequest(name, choices, job))
        return RequestOutcome::NotSupported;
    job.ConvertMedia(true);
    return RequestOutcome::Started;
}
