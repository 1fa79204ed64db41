#pragma once

#include "benchtools.h"
#include "commandline.h"
#include "joboptions.h"
#include "presettable.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace velmora::bench {

/// The shell line that runs `converter` on `source` as a job would with `preset`,
/// writing next to nothing but its output in `outFolder` (named after the source, with
/// the preset's extension) and discarding what it prints.
inline QString converterShellLine(const QString &converter, const QString &preset, const QString &source,
                                  const QString &outFolder)
{
    JobOptions job;
    const auto extension = PresetTable::ApplyPreset(preset, job);
    job.setText(JobField::SourceFile, source);
    job.setText(JobField::DestFile,
                outFolder + QLatin1Char('/') + QFileInfo(source).fileName().chopped(4) + extension.value_or(QString()));
    QStringList words = SplitCommandLine(ComposeCommandLine(QStringLiteral("avformat.dll"), job, true));
    words[0] = converter;
    QStringList quoted;
    for (const QString &word : words)
        quoted << shellQuoted(word);
    return quoted.join(QLatin1Char(' ')) + QStringLiteral(" >/dev/null 2>&1\n");
}

} // namespace velmora::bench
