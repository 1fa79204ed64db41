#pragma once

#include "queue/conversionqueue.h"

#include <QList>
#include <QString>
#include <QStringList>

class QUrl;

/// True when `fileName` ends in one of the extensions the source picker
/// offers by name (".avi", ".mp3", ...) or of today's common audio and video
/// files (".mp4", ".mkv", ".flac", ...), in any letter case.
bool IsMediaFileName(const QString &fileName);

/// The sources that a set of paths stands for, in the order given and each
/// once, with the folder under the destination each output goes to: a file
/// named by itself goes to the destination itself; a folder gives its media
/// files and those of its subfolders, level by level in natural name order
/// ("clip2" before "clip10"), each into the folder's own name and the
/// subfolders down to it ("album/live"). Anything else is kept as it is, so
/// a missing file is reported when its turn to convert comes. See
/// velmora::ExpandSourceTree.
QList<velmora::QueueSource> ExpandQueueSources(const QStringList &paths);

/// The paths of ExpandQueueSources(paths).
QStringList ExpandSources(const QStringList &paths);

/// The local paths among dropped URLs; other URLs are left out.
QStringList LocalPaths(const QList<QUrl> &urls);

/// What the source box shows: the path of a single source, or the name of the
/// first and how many more, "clip.mp4 (y 11 más)".
QString SourceBoxText(const QStringList &sources);

/// How many sources a summary names before "y N más".
inline constexpr int SummarisedSources = 5;

/// The source box's tooltip: the path of a single source; of several, the
/// first SummarisedSources paths one a line and, when there are more, a last
/// line "y N más". The details box lists them all.
QString SourceBoxToolTip(const QStringList &sources);

/// The sources in one line for a screen reader: the first SummarisedSources
/// file names, separated by commas, and "y N más" for the rest.
QString SourceListSummary(const QStringList &sources);
