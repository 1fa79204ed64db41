#pragma once

#include "joboptions.h"
#include "settingstable.h"

#include <QString>

#include <optional>

class AVC;

/// What the main window shows when a request is made, read at the moment of
/// the request so that assembly needs no window: the format choices, blank
/// unless given, and the files.
struct WindowChoices : velmora::FormatChoices
{
    WindowChoices() = default;
    explicit WindowChoices(const velmora::FormatChoices &shown)
        : velmora::FormatChoices(shown)
    {
    }

    QString sourceFile; ///< Text1: full path of the source
    QString destFolder; ///< Text2: ends in the separator, as the folder picker gives it
    QString fileTitle;  ///< the source's file name with its extension, without its folder
};

enum class RequestOutcome {
    Started,      ///< the job has been told to convert; its events tell the rest
    NotSupported, ///< the name is neither a preset nor the custom format; nothing was assigned
};

/// Title of the warning box the window shows for RequestOutcome::NotSupported.
inline const QString NotSupportedTitle = QStringLiteral("No es soportado");

/// Prompt of that warning box.
QString NotSupportedPrompt(const QString &name);

/// The output file name: the title less its last four characters, whatever its
/// own extension is, followed by `extension`. Empty when the title is shorter
/// than four characters.
QString OutputName(const QString &fileTitle, const QString &extension);

/// Assigns the custom panels' texts and switches to `job` and returns the
/// extension list's text. An unchecked box or an unselected channel button
/// assigns nothing, so the job keeps what it held.
QString ApplyCustomFormat(const WindowChoices &choices, JobTarget &job);

/// Assigns the options of the preset `name`, or of the custom panels for
/// "Formato Personalizado", then SourceFile and DestFile. Returns false, with
/// nothing assigned, for any other name.
bool AssembleRequest(const QString &name, const WindowChoices &choices, JobTarget &job);

/// What the format `choices` names asks for by itself, with no source or folder:
/// DestFile holds the output's extension alone. Nothing for a name that is no format.
std::optional<JobOptions> FormatOptions(const WindowChoices &choices);

/// The whole request: assembles it on `job` and asks the job to convert,
/// overwriting an existing destination. Shows nothing; the outcome of a started
/// job arrives through its events.
RequestOutcome ConvertWithPreset(const QString &name, const WindowChoices &choices, AVC &job);
