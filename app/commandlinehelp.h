#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

/// One option as the help describes it.
struct HelpOption
{
    /// The option's spellings and its value's name: "-h, --help", "--preset NAME".
    QString names;
    /// What it does, as a phrase without a final stop.
    QString text;
    /// The value taken when the option is left out, empty when there is none to show.
    QString defaultValue;
};

/// A group of options, with what the whole group has in common.
struct HelpSection
{
    /// Empty for the main group.
    QString heading;
    /// A sentence or two before the options.
    QString intro;
    QList<HelpOption> options;
};

/// What `velmora --help` and the manual page say, kept once so that the two never
/// drift apart: both are formatted from this by TerminalHelp and ManualPage.
struct CommandLineHelp
{
    QString program;
    /// One line: what the program does.
    QString summary;
    /// The forms of the command line, each after the program's name.
    QStringList usages;
    /// Paragraphs after the summary.
    QStringList description;
    QList<HelpSection> sections;
    /// Paragraphs after the options.
    QStringList notes;
    /// Each exit status with its meaning.
    QList<std::pair<QString, QString>> exitStatuses;
    /// A list the manual shows in a section of its own, such as the preset names.
    QString listHeading;
    QString listIntro;
    QStringList list;
};

/// The help as the terminal shows it: lines of at most 79 columns, options in a
/// column of their own, defaults in brackets. Its own words ("Usage:") are in the
/// installed translation's language, like the texts of `help` that --help passes.
QString TerminalHelp(const CommandLineHelp &help);

/// The facts a manual page carries beside the help.
struct ManualFacts
{
    QString version;
    /// The release's date, YYYY-MM-DD.
    QString date;
    /// Names of other pages, "ffmpeg(1)".
    QStringList seeAlso;
};

/// The help as a manual page in section 1, in man(7) markup; its own words are English.
QString ManualPage(const CommandLineHelp &help, const ManualFacts &facts);
