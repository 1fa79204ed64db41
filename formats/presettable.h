#pragma once

#include "joboptions.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// One fixed output target of the format list: a device or container with the
/// converter options it needs and the extension of the file it writes.
struct Preset
{
    QString name;
    /// With its leading dot, such as ".avi".
    QString extension;
    /// Only the options this target cares about; every other option of the job is left alone.
    QList<std::pair<JobField, QString>> texts;
    /// Turns on both DeInterlace and SameQuality. No preset ever turns a switch off.
    bool switchesOn = false;
};

namespace PresetTable {

/// The 28 presets in the order the format list shows them.
const QList<Preset> &rows();

/// Assigns the options of the preset called exactly `name` (case and blanks
/// count) to `job` and returns its extension. Any other name assigns nothing
/// and gives nullopt; "Formato Personalizado" is not a preset.
std::optional<QString> ApplyPreset(const QString &name, JobTarget &job);

} // namespace PresetTable
