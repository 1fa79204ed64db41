#pragma once

#include <QString>

#include <memory>

class QSettings;

/// Conversions side by side when nothing else is chosen: the machine's cores.
int DefaultJobCount();

/// The most conversions side by side the window accepts.
inline constexpr int MaxJobCount = 64;

/// What the window remembers between runs: the format and the custom-format
/// settings, and how many files of a run convert side by side. The source
/// files and the destination folder are not remembered.
struct Choices
{
    QString format = QStringLiteral("AVI (MPEG4-XviD-Best Quality)"); ///< Combo1, "Op1"
    QString videoCodec = QStringLiteral("mpeg4");                     ///< Combo2, "Op2"
    QString videoBitrate = QStringLiteral("360");                     ///< Combo3, "Op3"
    QString audioCodec = QStringLiteral("mp2");                       ///< Combo4, "Op4"
    QString audioBitrate = QStringLiteral("128");                     ///< Combo5, "Op5"
    QString audioSamples = QStringLiteral("44100");                   ///< Combo6, "Op6"
    QString frameRate = QStringLiteral("29.97");                      ///< Combo7, "Op7"
    QString frameSize = QStringLiteral("320x240");                    ///< Combo8, "Op8"
    bool sameQuality = false;                                         ///< Check1, "Op9"
    bool deinterlace = false;                                         ///< Check2, "Op10"
    bool mono = false;                                                ///< Option1, "Op11"
    bool stereo = true;                                               ///< Option2, "Op12"
    QString extension = QStringLiteral(".avi");                       ///< Combo9, "Op13"
    int jobs = DefaultJobCount();                                     ///< "Queue/Jobs"

    bool operator==(const Choices &) const = default;
};

/// The per-user store: an INI file read line by line (IniFile::Format), so a
/// damaged line costs its own key only; organisation and application
/// "Velmora", which on Linux is $XDG_CONFIG_HOME/Velmora/Velmora.ini.
std::unique_ptr<QSettings> OpenChoicesStore();

/// Reads the group "Options" in the order "Op1", "Op2", "Op3", "Op7", "Op8",
/// "Op4", "Op5", "Op6", "Op9" to "Op13". Each key stands alone: a key that is
/// missing, or whose value cannot be read as its kind, keeps the default of a
/// first start, so one damaged value never costs the others. "Op11" and
/// "Op12" act like selecting option buttons of one pair, "Op12" last; an
/// empty extension becomes ".avi". Then "Jobs" of the group "Queue": a whole
/// number from 1 to MaxJobCount, else the machine's cores.
Choices ReadChoices(QSettings &store);

/// Writes all thirteen keys as texts, "Op1" to "Op13", then "Queue/Jobs" as
/// a decimal number. Other keys the store holds are kept; damaged lines,
/// which the store never read, are not.
void WriteChoices(QSettings &store, const Choices &choices);
