#pragma once

#include "settingstable.h"

#include <memory>

class QSettings;

/// What the window remembers between runs: the format and the custom-format
/// settings, and how many files of a run convert side by side, at the
/// values of a first start until changed. The source files and the
/// destination folder are not remembered. velmora::settingsTable() says where
/// each is stored.
struct Choices : velmora::FormatChoices
{
    Choices()
        : velmora::FormatChoices(velmora::firstStartChoices())
    {
    }

    /// "Queue/Jobs": conversions side by side as the user chose them; 0, "Automático",
    /// leaves it to the machine (velmora::defaultJobCount()) and is never written, so
    /// that the default follows the machine the settings move to.
    int jobs = 0;

    bool operator==(const Choices &) const = default;
};

/// The per-user store: an INI file read line by line (velmora::IniFile), so
/// a damaged line costs its own key only; organisation and application
/// "Velmora", which on Linux is $XDG_CONFIG_HOME/Velmora/Velmora.ini.
std::unique_ptr<QSettings> OpenChoicesStore();

/// Reads every setting of velmora::settingsTable(). Each key stands alone: a
/// key that is missing, or whose text does not read as its kind, keeps its
/// first-start value, so one damaged value never costs the others. "Op11"
/// and "Op12" act like selecting option buttons of one pair, "Op12" last.
Choices ReadChoices(QSettings &store);

/// Writes every setting as a text, "Options/Op1" to "Op13" and, when a number
/// was chosen, "Queue/Jobs"; "Automático" removes it.
/// Other keys the store holds are kept; damaged lines, which the store never
/// read, are not. False when the file could not be written.
bool WriteChoices(QSettings &store, const Choices &choices);
