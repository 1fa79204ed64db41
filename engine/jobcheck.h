#pragma once

#include "joboptions.h"

#include <QString>
#include <QStringList>

namespace velmora {

/// Why a job cannot be started, in the words its callers and stored logs rely on:
/// "No source filename defined", "No destination filename defined", "Source and
/// destination are the same file" (the same file under any name: links are followed,
/// hard links compared by inode), "Unable to locate avformat.dll"; empty when it can.
QString refusalOf(const JobOptions &options, const QString &converterFile);

/// The converter's argument list for a job, program first: the command line the job
/// composes (see ComposeCommandLine) as the system receives it, so that what runs is
/// exactly that line.
QStringList converterArguments(const QString &converterFile, const JobOptions &options, bool overWrite);

} // namespace velmora
