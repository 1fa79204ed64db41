#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Whether the converter writes `destination` through a hidden temporary file:
/// a plain path, not standard output ("-", "pipe:1"), a protocol URL
/// ("rtmp://...", "file:..."), nor a frame-number pattern ("f%03d.png").
bool WritesThroughTemporary(std::string_view destination);

/// The template of the hidden file beside `destination`, for mkstemps:
/// "dir/.clip.velmora-XXXXXX.avi" for "dir/clip.avi". It keeps the extension, so
/// FFmpeg picks the same container as for the real name, and fits the longest
/// file name a folder takes. `suffixLength` receives the extension's length.
std::string TemporaryTemplate(std::string_view destination, std::size_t &suffixLength);

/// The hidden file FFmpeg writes in the destination's folder (same file system,
/// so that putting it in place is one rename). It replaces the destination only
/// through Commit; otherwise it is removed, at the latest when the object goes.
class TemporaryOutput
{
public:
    /// Creates a new, empty hidden file beside `destination` (or beside the file a
    /// symbolic link of that name points to), exclusively, under a name no other
    /// process has. Nothing, with errno set, when the folder refuses.
    static std::optional<TemporaryOutput> Create(const std::string &destination);

    TemporaryOutput(TemporaryOutput &&other) noexcept;
    TemporaryOutput &operator=(TemporaryOutput &&other) noexcept;
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;
    ~TemporaryOutput();

    const std::string &path() const { return m_path; }
    /// The file the temporary one stands for.
    const std::string &destination() const { return m_destination; }

    /// Starts writing what the file holds so far to the disk, without waiting: the
    /// disk then works while FFmpeg still does, and Commit's wait for the data is
    /// short. Harmless to call often; errors are left for Commit to meet.
    void StartWriteback() const;

    /// Writes the file through to the disk, gives it the permissions the
    /// destination has (or a new file would get) and renames it over the
    /// destination; without `replace` an existing destination is left alone and
    /// the result is EEXIST. Returns 0 or the errno of the step that failed, in
    /// which case the temporary file is removed.
    int Commit(bool replace);
    /// Removes the temporary file.
    void Discard();

private:
    TemporaryOutput(std::string path, std::string destination);

    std::string m_path;
    std::string m_destination;
};
