#include "temporaryoutput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Mark = ".velmora-XXXXXX";

/// The longest file name most Linux file systems take.
constexpr std::size_t MaxName = 255;

int syncPath(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Renames without replacing: atomically where the file system can, else by a
/// hard link (which fails on an existing name) and removal of the old name.
int renameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

/// Whether `name` holds a frame-number pattern ("%d", "%03d") that FFmpeg's
/// image muxer fills in, writing many files instead of one.
bool hasFramePattern(std::string_view name)
{
    for (auto at = name.find('%'); at != std::string_view::npos; at = name.find('%', at + 1)) {
        auto next = at + 1;
        while (next < name.size() && std::isdigit(static_cast<unsigned char>(name[next])))
            ++next;
        if (next < name.size() && name[next] == 'd')
            return true;
    }
    return false;
}

} // namespace

bool WritesThroughTemporary(std::string_view destination)
{
    if (destination.empty() || destination == "-" || hasFramePattern(destination))
        return false;
    // "pipe:1", "file:x.avi", "rtmp://host": a scheme of two or more letters
    // before the first colon, with no slash before it.
    const auto colon = destination.find(':');
    if (colon != std::string_view::npos && colon >= 2) {
        const auto scheme = destination.substr(0, colon);
        if (std::all_of(scheme.begin(), scheme.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
            }))
            return false;
    }
    return true;
}

std::string TemporaryTemplate(std::string_view destination, std::size_t &suffixLength)
{
    const auto slash = destination.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : destination.substr(0, slash + 1);
    std::string_view name = slash == std::string_view::npos ? destination : destination.substr(slash + 1);

    // A leading dot (".avi" alone) is a hidden name, not an extension.
    const auto dot = name.rfind('.');
    const std::string_view extension =
        dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
    std::string_view stem = name.substr(0, name.size() - extension.size());
    if (!stem.empty() && stem.front() == '.')
        stem.remove_prefix(1);

    const std::size_t fixed = 1 + Mark.size() + extension.size();
    if (fixed + stem.size() > MaxName) {
        std::size_t keep = fixed < MaxName ? MaxName - fixed : 0;
        // Cut between characters, not inside one.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem = stem.substr(0, keep);
    }
    suffixLength = extension.size();
    std::string result(folder);
    result += '.';
    result += stem;
    result += Mark;
    result += extension;
    return result;
}

std::optional<TemporaryOutput> TemporaryOutput::Create(const std::string &destination)
{
    // Through a symbolic link FFmpeg would have written the file it points to;
    // replacing the link itself would lose it.
    std::string target = destination;
    struct stat info {};
    if (::lstat(destination.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char *resolved = ::realpath(destination.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    std::size_t suffixLength = 0;
    std::string path = TemporaryTemplate(target, suffixLength);
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffixLength));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return TemporaryOutput(std::string(buffer.data()), target);
}

TemporaryOutput::TemporaryOutput(std::string path, std::string destination)
    : m_path(std::move(path))
    , m_destination(std::move(destination))
{
}

TemporaryOutput::TemporaryOutput(TemporaryOutput &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_destination(std::move(other.m_destination))
{
    other.m_path.clear();
}

TemporaryOutput &TemporaryOutput::operator=(TemporaryOutput &&other) noexcept
{
    if (this != &other) {
        Discard();
        m_path = std::move(other.m_path);
        m_destination = std::move(other.m_destination);
        other.m_path.clear();
    }
    return *this;
}

TemporaryOutput::~TemporaryOutput()
{
    Discard();
}

void TemporaryOutput::Discard()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

void TemporaryOutput::StartWriteback() const
{
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

int TemporaryOutput::Commit(bool replace)
{
    // Without the data on the disk first, a power cut soon after the rename
    // could leave an empty file under the destination's name.
    int result = syncPath(m_path, 0);
    struct stat existing {};
    const mode_t mode = ::stat(m_destination.c_str(), &existing) == 0 ? (existing.st_mode & 0777) : modeForNewFile();
    if (result == 0 && ::chmod(m_path.c_str(), mode) != 0)
        result = errno;
    if (result == 0) {
        if (replace)
            result = ::rename(m_path.c_str(), m_destination.c_str()) == 0 ? 0 : errno;
        else
            result = renameNoReplace(m_path, m_destination);
    }
    if (result != 0) {
        Discard();
        return result;
    }
    m_path.clear();
    const auto slash = m_destination.rfind('/');
    syncPath(slash == std::string::npos ? std::string(".") : m_destination.substr(0, slash + 1), O_DIRECTORY);
    return 0;
}
