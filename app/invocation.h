#pragma once

#include "requestassembly.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// What the program was asked to do by its command line.
enum class InvocationMode {
    Window,      ///< no conversion option: open the window, with any files given as its sources
    Convert,     ///< convert the files without a window
    ListPresets, ///< print the preset names
    Info,        ///< describe the files (`json`: as a JSON array)
    Estimate,    ///< print what each file's output would weigh, and convert nothing
    Help,
    Version,
    UsageError,  ///< `error` says what was wrong, in the installed translation's language
};

/// The parsed command line. Parsing looks at nothing but the arguments; whether the files
/// and the folder exist is checked when the conversion runs.
struct Invocation
{
    InvocationMode mode = InvocationMode::Window;
    QString error;
    /// The format and the custom-format choices, unset ones at the window's first-start
    /// defaults.
    WindowChoices choices = DefaultCustomChoices();
    /// Empty: the current folder.
    QString destination;
    /// 0: one per processor.
    int jobs = 0;
    bool overwrite = false;
    /// --skip-existing: an output that exists counts as done, so that a rerun of the same
    /// command finishes what an earlier one left.
    bool skipExisting = false;
    /// --info --json: the descriptions as JSON for scripts.
    bool json = false;
    /// The file arguments byte for byte, so that a name that is not valid UTF-8 still
    /// reaches its file.
    QList<QByteArray> files;

    /// The format list's and the custom panels' values on a first start, with the
    /// preset the window starts with, as the settings table declares them.
    static WindowChoices DefaultCustomChoices();
};

/// main's arguments after the program name, byte for byte.
QList<QByteArray> CommandArguments(int argc, char *argv[]);

/// Whether a window could be shown: a Qt platform is named, or an X or Wayland display is.
bool DisplayAvailable();

/// Parses the arguments after the program name, GNU style: long options as
/// "--name value" or "--name=value", "--" ends the options, "-" alone is a file.
Invocation ParseInvocation(const QList<QByteArray> &arguments);

struct CommandLineHelp;

/// What --help and the manual page say: the usage, the options of the option table
/// that the parser reads, the exit statuses and the preset names.
CommandLineHelp InvocationHelp();

/// The text of --help.
QString HelpText();

/// The text of --version: the version, the copyright and the licence.
QString VersionText();
