#include "settingstable.h"

#include <QThread>

#include <algorithm>

namespace velmora {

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
    return number != 0.0;
}

std::optional<int> readCount(const Setting &, const QString &stored)
{
    bool ok = false;
    const int count = stored.trimmed().toInt(&ok);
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
    for (const Setting &setting : SettingsTable) {
        if (setting.text)
            choices.*setting.text = setting.firstStart;
        else if (setting.flag)
            choices.*setting.flag = readFlag(setting, setting.firstStart).value_or(false);
    }
    return choices;
}

int defaultJobCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, MaxJobCount);
}

} // namespace velmora
