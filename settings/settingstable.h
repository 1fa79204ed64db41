#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>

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

/// Every setting the window keeps. The keys of "Options" keep the meaning
/// they always had in the stored files; the jobs have a group of their own.
/// "Op11" and "Op12" are the two option buttons of one pair.
inline constexpr std::array<Setting, 14> SettingsTable{{
    {QLatin1String("Options"), QLatin1String("Op1"), SettingKind::Text,
     QLatin1String("AVI (MPEG4-XviD-Best Quality)"), &FormatChoices::format},
    {QLatin1String("Options"), QLatin1String("Op2"), SettingKind::Text, QLatin1String("mpeg4"),
     &FormatChoices::videoCodec},
    {QLatin1String("Options"), QLatin1String("Op3"), SettingKind::Text, QLatin1String("360"),
     &FormatChoices::videoBitrate},
    {QLatin1String("Options"), QLatin1String("Op4"), SettingKind::Text, QLatin1String("mp2"),
     &FormatChoices::audioCodec},
    {QLatin1String("Options"), QLatin1String("Op5"), SettingKind::Text, QLatin1String("128"),
     &FormatChoices::audioBitrate},
    {QLatin1String("Options"), QLatin1String("Op6"), SettingKind::Text, QLatin1String("44100"),
     &FormatChoices::audioSamples},
    {QLatin1String("Options"), QLatin1String("Op7"), SettingKind::Text, QLatin1String("29.97"),
     &FormatChoices::frameRate},
    {QLatin1String("Options"), QLatin1String("Op8"), SettingKind::Text, QLatin1String("320x240"),
     &FormatChoices::frameSize},
    {QLatin1String("Options"), QLatin1String("Op9"), SettingKind::CheckBox, QLatin1String("0"), nullptr,
     &FormatChoices::sameQuality},
    {QLatin1String("Options"), QLatin1String("Op10"), SettingKind::CheckBox, QLatin1String("0"), nullptr,
     &FormatChoices::deinterlace},
    {QLatin1String("Options"), QLatin1String("Op11"), SettingKind::OptionButton, QLatin1String("False"), nullptr,
     &FormatChoices::mono},
    {QLatin1String("Options"), QLatin1String("Op12"), SettingKind::OptionButton, QLatin1String("True"), nullptr,
     &FormatChoices::stereo},
    // An empty extension would name outputs without one.
    {QLatin1String("Options"), QLatin1String("Op13"), SettingKind::RequiredText, QLatin1String(".avi"),
     &FormatChoices::extension},
    {QLatin1String("Queue"), QLatin1String("Jobs"), SettingKind::JobCount, QLatin1String()},
}};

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

/// The values a first start shows, from the table.
FormatChoices firstStartChoices();

/// Conversions side by side when nothing else is chosen: the machine's
/// cores, at most MaxJobCount.
int defaultJobCount();

} // namespace velmora
