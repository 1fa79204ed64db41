#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora {

/// True when fileName ends in the extension of an audio or video file, in any letter
/// case, with something before it: the source picker's filters (".avi", ".mp3", ...)
/// and the containers people keep today (".mp4", ".mkv", ".flac", ...).
bool IsMediaFileName(const QString &fileName);

/// True when folder, as a path relative to a destination, names that destination or a
/// folder inside it: empty, or names joined by '/' none of which is empty, "." or "..".
/// A folder read from anywhere but a source expansion is checked with this before an
/// output is written under it.
bool IsInsideFolder(const QString &folder);

/// One file a named path stands for, as bytes so that a name that is not valid UTF-8
/// still reaches its file.
struct SourceEntry
{
    /// The path as named or, for a file found in a folder, the folder as named, '/' and
    /// its path inside it.
    QByteArray path;
    /// Where its output goes, relative to the destination: empty for a file named by
    /// itself, else the named folder's own name and the subfolders down to the file,
    /// joined by '/'. Made of directory entries' names only, so it never leaves the
    /// destination.
    QByteArray folder;

    bool operator==(const SourceEntry &) const = default;
};

/// What a set of named paths gives.
struct SourceExpansion
{
    QList<SourceEntry> sources;
    /// Named folders that hold no media file at any depth.
    QList<QByteArray> emptyFolders;
    /// Folders, named or found inside one, that could not be listed.
    QList<QByteArray> unreadableFolders;
};

/// The sources a set of paths stands for, in the order given and each path once. A
/// folder gives the readable media files in it and, after them, those of its
/// subfolders, each level in natural name order ("clip2" before "clip10"); hidden
/// files and folders are left out. Symbolic links are followed, but a folder already
/// walked (by any name) is not walked again, so a link back up the tree ends there.
/// Anything else is kept as it is, so a missing file is reported when its turn comes.
SourceExpansion ExpandSourceTree(const QList<QByteArray> &paths);

} // namespace velmora
