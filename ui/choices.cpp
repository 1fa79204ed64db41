/*
 * Moves the window's choices between a Choices object and the settings store. Reading and writing
 * walk the same settings table, so both use the same path and kind for a setting. Reading starts
 * from the first-start values and overwrites those that parse.
 */
#include "choices.h"

#include "inifile.h"

#include <QSettings>
#include <QVariant>

std::unique_ptr<QSettings> OpenChoicesStore()
{
    return std::make_unique<QSettings>(velmora::IniFile::format(), QSettings::UserScope, QStringLiteral("Velmora"),
                                       QStringLiteral("Velmora"));
}

Choices ReadChoices(QSettings &store)
{
    Choices c;
    for (const velmora::Setting &setting : velmora::settingsTable()) {
        // A value set in this run as another type is as unreadable as a damaged line.
        const QVariant value = store.value(setting.path());
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString stored = value.toString();
        // The text and flag fields point to members of Choices; whichever is set names the kind
        // and the target. An entry with neither is the job count.
        if (setting.text) {
            if (const std::optional<QString> text = velmora::readText(setting, stored))
                c.*setting.text = *text;
        } else if (setting.flag) {
            if (const std::optional<bool> on = velmora::readFlag(setting, stored))
                c.*setting.flag = *on;
        } else if (const std::optional<int> jobs = velmora::readCount(setting, stored)) {
            c.jobs = *jobs;
        }
    }
    // Selecting "Stereo" deselects "Mono"; deselecting it leaves "Mono" alone.
    if (c.stereo)
        c.mono = false;
    return c;
}

bool WriteChoices(QSettings &store, const Choices &c)
{
    for (const velmora::Setting &setting : velmora::settingsTable()) {
        if (setting.text)
            store.setValue(setting.path(), c.*setting.text);
        else if (setting.flag)
            store.setValue(setting.path(), velmora::flagText(setting, c.*setting.flag));
        else if (c.jobs > 0)
            store.setValue(setting.path(), QString::number(c.jobs));
        else
            store.remove(setting.path());
    }
    // QSettings delays its writing; syncing first makes the status below tell how this write went.
    store.sync();
    return store.status() == QSettings::NoError;
}
