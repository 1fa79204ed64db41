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

/// The presets in the order the format list shows them: the 28 device and
/// container targets, then today's targets, which the converter plans from the
/// source (their only option is TargetFormat, the converter's recipe name).
const QList<Preset> &rows();

/// How many of rows() are the device and container targets, before today's.
inline constexpr qsizetype DevicePresetCount = 28;

/// Assigns the options of the preset called exactly `name` (case and blanks
/// count) to `job` and returns its extension. Any other name assigns nothing
/// and gives nullopt; "Formato Personalizado" is not a preset.
std::optional<QString> ApplyPreset(const QString &name, JobTarget &job);

} // namespace PresetTable
