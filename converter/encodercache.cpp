/*
 * Keeps the answer of `ask` in a one-entry file: a first line made of Header and a key, then the
 * listing unchanged. CachedEncoderListing works out the path and the key, compares the stored
 * first line with them and, on a match, returns the rest of the file. On a mismatch it calls `ask`
 * and replaces the file, so a different FFmpeg displaces the earlier entry. Where there is no path
 * or no key, or the file cannot be written, the caller still gets what `ask` returned.
 */
#include "encodercache.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <glob.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Header = "velmora-encoders 1 ";

// Empty when stat fails. stat follows links, so pointing a link at another file changes the
// identity too.
std::string identity(const char *path)
{
    struct stat info {};
    if (::stat(path, &info) != 0)
        return {};
    std::ostringstream out;
    out << info.st_dev << ':' << info.st_ino << ':' << info.st_size << ':' << info.st_mtim.tv_sec << '.'
        << info.st_mtim.tv_nsec;
    return out.str();
}

bool makeFolders(const std::string &folder)
{
    // Creates each level in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
    // slash, which would give an empty name, and the size is tested before folder[at] is read.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace

std::string EncoderCacheFile()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    // A relative or empty value counts as unset, so the cache never depends on the current folder.
    if (cache && *cache == '/')
        return std::string(cache) + "/velmora/ffmpeg-encoders";
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.cache/velmora/ffmpeg-encoders";
    return {};
}

std::string EncoderCacheKey(const std::string &ffmpegPath)
{
    std::string key = identity(ffmpegPath.c_str());
    if (key.empty())
        return {};
    key = ffmpegPath + '=' + key;
    glob_t found{};
    // glob sorts its matches, so unchanged libraries give an unchanged key. Without a match the
    // key names the program alone.
    if (::glob("/usr/lib/*/libavcodec.so.*", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            key += ' ' + std::string(found.gl_pathv[i]) + '=' + identity(found.gl_pathv[i]);
    }
    ::globfree(&found);
    return key;
}

std::string CachedEncoderListing(const std::string &ffmpegPath, const std::function<std::string()> &ask)
{
    const std::string file = EncoderCacheFile();
    const std::string key = EncoderCacheKey(ffmpegPath);
    // The key has to fit on one line: with a newline in it, getline would read back only a part
    // and the comparison could never succeed.
    if (file.empty() || key.empty() || key.find('\n') != std::string::npos)
        return ask();

    if (std::ifstream in(file); in) {
        std::string first;
        std::getline(in, first);
        if (first.size() == Header.size() + key.size() && first.compare(0, Header.size(), Header) == 0
            && first.compare(Header.size(), std::string::npos, key) == 0) {
            std::ostringstream rest;
            rest << in.rdbuf();
            return rest.str();
        }
    }

    const std::string listing = ask();
    // Only a listing worth keeping is kept: an FFmpeg that failed to answer is asked again.
    if (listing.find("------") == std::string::npos)
        return listing;
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!makeFolders(folder))
        return listing;
    // Written aside and renamed, so a reader sees the old cache or the new one, whole.
    const std::string temporary = file + '.' + std::to_string(::getpid());
    {
        // The process id in the name keeps converters that run at the same time out of each
        // other's unfinished file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Header << key << '\n' << listing;
        // Flushing here brings out a failed open or a full disk before the rename can put a
        // cut-off listing in place.
        if (!out.flush()) {
            ::unlink(temporary.c_str());
            return listing;
        }
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        ::unlink(temporary.c_str());
    return listing;
}
