/*
 * Holds the remembered settings as one constant table whose rows tie a stored key, its kind and
 * its first-start text to a field of FormatChoices through a pointer to member. The read functions
 * turn stored text into a value or nullopt, and flagText() writes a flag in a spelling readFlag()
 * accepts. firstStartChoices() walks the table to fill a whole FormatChoices; the job count has no
 * field there and its default comes from the machine.
 */
#include "settingstable.h"

#include <QThread>

#include <algorithm>
#include <array>

namespace velmora {

namespace {

constexpr Setting optionsText(const char *key, const char *firstStart, QString FormatChoices::*text,
                              SettingKind kind = SettingKind::Text)
{
    return {QLatin1String("Options"), QLatin1String(key), kind, QLatin1String(firstStart), text};
}

constexpr Setting optionsFlag(const char *key, SettingKind kind, const char *firstStart, bool FormatChoices::*flag)
{
    // The nullptr takes the place of the text pointer, so that firstStartChoices() can tell a flag
    // row by which pointer is set.
    return {QLatin1String("Options"), QLatin1String(key), kind, QLatin1String(firstStart), nullptr, flag};
}

// The size is spelled out: a row added without raising it does not compile, and one removed
// without lowering it leaves a blank Setting at the end.
constexpr std::array<Setting, 14> Table{{
    optionsText("Op1", "AVI (MPEG4-XviD-Best Quality)", &FormatChoices::format),
    optionsText("Op2", "mpeg4", &FormatChoices::videoCodec),
    optionsText("Op3", "360", &FormatChoices::videoBitrate),
    optionsText("Op4", "mp2", &FormatChoices::audioCodec),
    optionsText("Op5", "128", &FormatChoices::audioBitrate),
    optionsText("Op6", "44100", &FormatChoices::audioSamples),
    optionsText("Op7", "29.97", &FormatChoices::frameRate),
    optionsText("Op8", "320x240", &FormatChoices::frameSize),
    optionsFlag("Op9", SettingKind::CheckBox, "0", &FormatChoices::sameQuality),
    optionsFlag("Op10", SettingKind::CheckBox, "0", &FormatChoices::deinterlace),
    optionsFlag("Op11", SettingKind::OptionButton, "False", &FormatChoices::mono),
    optionsFlag("Op12", SettingKind::OptionButton, "True", &FormatChoices::stereo),
    // An empty extension would name outputs without one.
    optionsText("Op13", ".avi", &FormatChoices::extension, SettingKind::RequiredText),
    // Kept apart from "Options", whose thirteen keys keep the meaning they always had.
    {QLatin1String("Queue"), QLatin1String("Jobs"), SettingKind::JobCount, QLatin1String()},
}};

} // namespace

std::span<const Setting> settingsTable()
{
    return Table;
}

std::optional<QString> readText(const Setting &setting, const QString &stored)
{
    if (setting.kind == SettingKind::RequiredText && stored.isEmpty())
        return std::nullopt;
    return stored;
}

std::optional<bool> readFlag(const Setting &setting, const QString &stored)
{
    const QString word = stored.trimmed();
    if (setting.kind == SettingKind::CheckBox) {
        // Any other number is treated as unreadable rather than guessed at.
        bool ok = false;
        const int value = word.toInt(&ok);
        if (!ok || (value != 0 && value != 1))
            return std::nullopt;
        return value == 1;
    }
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A hand edit might write a truth value as a number.
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // So "-1" and "2" are true, "0" and "0.0" false.
    return number != 0.0;
}

std::optional<int> readCount(const Setting &, const QString &stored)
{
    bool ok = false;
    const int count = stored.trimmed().toInt(&ok);
    // toInt() also fails on empty text and on numbers too large for an int, so neither reaches the
    // range check as a count.
    if (!ok || count < 1 || count > MaxJobCount)
        return std::nullopt;
    return count;
}

QString flagText(const Setting &setting, bool on)
{
    if (setting.kind == SettingKind::CheckBox)
        return on ? QStringLiteral("1") : QStringLiteral("0");
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

FormatChoices firstStartChoices()
{
    FormatChoices choices;
    for (const Setting &setting : settingsTable()) {
        // The job row has neither pointer and falls through both branches.
        if (setting.text)
            choices.*setting.text = setting.firstStart;
        else if (setting.flag)
            choices.*setting.flag = readFlag(setting, setting.firstStart).value_or(false);
    }
    return choices;
}

int defaultJobCount()
{
    // A machine with 96 threads gives 64, the most that readCount() would accept back.
    return std::clamp(QThread::idealThreadCount(), 1, MaxJobCount);
}

} // namespace velmora
