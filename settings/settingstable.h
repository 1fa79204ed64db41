#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>
#include <span>

namespace velmora {

/// The format and custom-format values of the main window's lists, boxes
/// and buttons: what a request is assembled from and what the settings
/// store remembers. A value-initialised one is blank, with "Stereo"
/// selected; firstStartChoices() holds what a first start shows.
struct FormatChoices
{
    QString format;           ///< Combo1
    QString videoCodec;       ///< Combo2
    QString videoBitrate;     ///< Combo3
    QString audioCodec;       ///< Combo4
    QString audioBitrate;     ///< Combo5
    QString audioSamples;     ///< Combo6
    QString frameRate;        ///< Combo7
    QString frameSize;        ///< Combo8
    QString extension;        ///< Combo9
    bool sameQuality = false; ///< Check1 "Misma Calidad"
    bool deinterlace = false; ///< Check2 "Desentrelazado"
    bool mono = false;        ///< Option1 "Mono"
    bool stereo = true;       ///< Option2 "Stereo"

    bool operator==(const FormatChoices &) const = default;
};

/// How a setting's stored text is read; a text that does not read as its
/// kind is unreadable, and the setting keeps its first-start value.
enum class SettingKind {
    Text,         ///< any text, the empty one included
    RequiredText, ///< any text but the empty one
    CheckBox,     ///< "1" or "0"
    OptionButton, ///< "True" or "False" in any case; a number is a truth value, zero false
    JobCount,     ///< a whole number from 1 to MaxJobCount
};

/// The most conversions side by side the window accepts.
inline constexpr int MaxJobCount = 64;

/// One remembered setting: where it is stored, how it is read, what a first
/// start holds and which value of the window it keeps.
struct Setting
{
    QLatin1String group;
    QLatin1String key;
    SettingKind kind;
    /// The stored text of a first start; empty for the jobs, which the
    /// machine decides (defaultJobCount()).
    QLatin1String firstStart;
    /// The value kept, for a text; nullptr otherwise.
    QString FormatChoices::*text = nullptr;
    /// The value kept, for a check box or an option button; nullptr otherwise.
    bool FormatChoices::*flag = nullptr;

    /// The key as QSettings names it, "Options/Op1".
    QString path() const { return QString(group) + u'/' + key; }
};

/// Every setting the window keeps, one row each, "Options/Op1" to
/// "Options/Op13" then "Queue/Jobs". The keys of "Options" keep the meaning
/// they always had in the stored files; "Op11" and "Op12" are the two
/// option buttons of one pair.
std::span<const Setting> settingsTable();

/// The text of a Text or RequiredText setting, or nothing when it is unreadable.
std::optional<QString> readText(const Setting &setting, const QString &stored);

/// The state of a CheckBox or OptionButton setting, or nothing when its text
/// is unreadable; blanks around it are ignored.
std::optional<bool> readFlag(const Setting &setting, const QString &stored);

/// The number of a JobCount setting, or nothing when its text is unreadable;
/// blanks around it are ignored.
std::optional<int> readCount(const Setting &setting, const QString &stored);

/// A check box's or option button's state as it is stored: "1" and "0", or
/// "True" and "False".
QString flagText(const Setting &setting, bool on);

/// The values a first start shows, from settingsTable().
FormatChoices firstStartChoices();

/// Conversions side by side when nothing else is chosen: the machine's
/// cores, at most MaxJobCount.
int defaultJobCount();

} // namespace velmora
