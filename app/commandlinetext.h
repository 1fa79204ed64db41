#pragma once

#include <QCoreApplication>

/// The command line's own words: CommandLine::tr("...") is a text in the language of
/// the translation installed (the user's, where Velmora has it), as written otherwise.
/// What scripts read (preset names, option names, --list-presets) is never put through it.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};
