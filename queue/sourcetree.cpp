/*
 * Expands named files and folders into one flat list of sources, each with the folder its output
 * goes under. One TreeWalk serves a whole expansion: addNamed takes the paths in turn, walk
 * descends depth first, and both hand files to add. Two sets last across all the paths, one of
 * path bytes already listed and one of folders already walked, so an earlier path decides the name
 * under which a shared folder appears. Names are decoded to text only for comparing and matching;
 * the paths themselves stay bytes.
 */
#include "sourcetree.h"

#include "naturalorder.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

/// The extensions named in the picker's filters, and those of the audio and video files
/// people keep today, which the picker's list predates: a folder of .mp4 or .flac files
/// must not give nothing. With their dot, lower case.
const QStringList &mediaExtensions()
{
    static const QStringList extensions{
        // The source picker's own.
        QStringLiteral(".flv"),  QStringLiteral(".mpg"),  QStringLiteral(".avi"),  QStringLiteral(".mpeg"),
        QStringLiteral(".mov"),  QStringLiteral(".wav"),  QStringLiteral(".mp3"),
        // Today's.
        QStringLiteral(".mp4"),  QStringLiteral(".m4v"),  QStringLiteral(".mkv"),  QStringLiteral(".webm"),
        QStringLiteral(".wmv"),  QStringLiteral(".asf"),  QStringLiteral(".3gp"),  QStringLiteral(".3g2"),
        QStringLiteral(".ts"),   QStringLiteral(".mts"),  QStringLiteral(".m2ts"), QStringLiteral(".vob"),
        QStringLiteral(".m2v"),  QStringLiteral(".ogv"),  QStringLiteral(".dv"),   QStringLiteral(".rm"),
        QStringLiteral(".rmvb"), QStringLiteral(".m4a"),  QStringLiteral(".aac"),  QStringLiteral(".ac3"),
        QStringLiteral(".flac"), QStringLiteral(".ogg"),  QStringLiteral(".oga"),  QStringLiteral(".opus"),
        QStringLiteral(".wma"),  QStringLiteral(".mp2"),  QStringLiteral(".aif"),  QStringLiteral(".aiff"),
        QStringLiteral(".amr"),
    };
    return extensions;
}

/// A folder's identity, whatever name reaches it.
struct FolderId
{
    // Inode numbers are unique only within one file system, so the device is needed too.
    dev_t device;
    ino_t inode;

    bool operator==(const FolderId &) const = default;
};

size_t qHash(const FolderId &id, size_t seed = 0)
{
    return qHashMulti(seed, quint64(id.device), quint64(id.inode));
}

bool naturalLessBytes(const QByteArray &a, const QByteArray &b)
{
    return naturalLess(QFile::decodeName(a), QFile::decodeName(b));
}

/// The name a named folder gives its outputs' folder: its last part as named, or, for
/// "." and "..", the name they stand for; empty for the root.
QByteArray ownName(const QByteArray &path)
{
    // "/media/clips//" is trimmed to "/media/clips" and gives "clips". A link keeps its own name,
    // since only the cases below are resolved.
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const QByteArray last = trimmed.mid(trimmed.lastIndexOf('/') + 1);
    if (!last.isEmpty() && last != "." && last != "..")
        return last;
    // With a null buffer realpath allocates the result, which must be freed here. "/" resolves to
    // itself and leaves an empty name.
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray real(resolved);
    std::free(resolved);
    return real.mid(real.lastIndexOf('/') + 1);
}

class TreeWalk
{
public:
    SourceExpansion result;

    void addNamed(const QByteArray &path)
    {
        struct stat info;
        // Missing paths and everything that is not a folder go in unfiltered, with no check of the
        // extension.
        if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            add({path, {}});
            return;
        }
        // Walked already, under this name or as a subfolder of another.
        if (m_walked.contains({info.st_dev, info.st_ino}))
            return;
        const qsizetype before = result.sources.size();
        walk(path, ownName(path), info);
        if (result.sources.size() == before)
            result.emptyFolders << path;
    }

private:
    void add(const SourceEntry &entry)
    {
        // Compared byte for byte: "a.mp4" and "./a.mp4" count as two paths.
        if (m_seen.contains(entry.path))
            return;
        m_seen.insert(entry.path);
        result.sources << entry;
    }

    void walk(const QByteArray &path, const QByteArray &folder, const struct stat &info)
    {
        // Marked before descending, or a link back to this folder would recurse without end.
        m_walked.insert({info.st_dev, info.st_ino});
        DIR *directory = ::opendir(path.constData());
        if (!directory) {
            result.unreadableFolders << path;
            return;
        }
        // Belongs to the directory stream, and closedir closes it with the stream.
        const int descriptor = ::dirfd(directory);
        QList<QByteArray> files;
        QList<std::pair<QByteArray, struct stat>> folders;
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            // Also drops "." and "..", which readdir returns.
            if (name.startsWith('.'))
                continue;
            struct stat entryInfo;
            // With flags of 0 links are followed, so a dangling link fails here and is skipped.
            if (::fstatat(descriptor, entry->d_name, &entryInfo, 0) != 0)
                continue;
            if (S_ISDIR(entryInfo.st_mode))
                folders.append({name, entryInfo});
            else if (S_ISREG(entryInfo.st_mode) && IsMediaFileName(QFile::decodeName(name))
                     && ::faccessat(descriptor, entry->d_name, R_OK, 0) == 0)
                files << name;
        }
        ::closedir(directory);

        // readdir promises no order. The directory is already closed, so deep trees don't hold a
        // descriptor per level.
        std::sort(files.begin(), files.end(), naturalLessBytes);
        std::sort(folders.begin(), folders.end(),
                  [](const auto &a, const auto &b) { return naturalLessBytes(a.first, b.first); });
        // Keeps the root from giving "//name".
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        for (const QByteArray &name : std::as_const(files))
            add({prefix + name, folder});
        for (const auto &[name, subfolderInfo] : std::as_const(folders)) {
            // Tested when its turn comes, not while listing, because walking an earlier sibling
            // may have reached the same folder through a link.
            if (m_walked.contains({subfolderInfo.st_dev, subfolderInfo.st_ino}))
                continue;
            // Below a folder named "music", "live" becomes "music/live"; below the root it is just
            // "live".
            walk(prefix + name, folder.isEmpty() ? name : folder + '/' + name, subfolderInfo);
        }
    }

    QSet<QByteArray> m_seen;
    QSet<FolderId> m_walked;
};

} // namespace

bool IsMediaFileName(const QString &fileName)
{
    const QStringList &extensions = mediaExtensions();
    return std::any_of(extensions.cbegin(), extensions.cend(), [&](const QString &extension) {
        // The size test refuses a bare ".mp4"; "a.mp4" passes with 5 characters against 4.
        return fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size();
    });
}

bool IsInsideFolder(const QString &folder)
{
    if (folder.isEmpty())
        return true;
    // Splitting keeps empty parts, so "/etc", "a//b" and "a/" are all refused. So is "a/../b",
    // though it would stay inside.
    const QStringList parts = folder.split(QLatin1Char('/'));
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

SourceExpansion ExpandSourceTree(const QList<QByteArray> &paths)
{
    TreeWalk walk;
    for (const QByteArray &path : paths)
        walk.addNamed(path);
    return walk.result;
}

} // namespace velmora
