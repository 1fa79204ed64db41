#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QUrl;

/// True when `fileName` ends in one of the extensions the source picker
/// offers by name (".avi", ".mp3", ...) or of today's common audio and video
/// files (".mp4", ".mkv", ".flac", ...), in any letter case.
bool IsMediaFileName(const QString &fileName);

/// The sources that a set of paths stands for, in the order given and each
/// once: a folder gives the media files directly inside it, in natural name
/// order ("clip2" before "clip10"); anything else is kept as it is, so a
/// missing file is reported when its turn to convert comes.
QStringList ExpandSources(const QStringList &paths);

/// The local paths among dropped URLs; other URLs are left out.
QStringList LocalPaths(const QList<QUrl> &urls);

/// What the source box shows: the path of a single source, or the name of the
/// first and how many more, "clip.mp4 (y 11 más)".
QString SourceBoxText(const QStringList &sources);

/// The source box's tooltip: every source, one a line.
QString SourceBoxToolTip(const QStringList &sources);
