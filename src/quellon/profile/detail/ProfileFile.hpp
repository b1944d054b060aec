// ProfileFile is the profile file on disk as one writable OProfile sees it: the path, the folder
// that holds it (opened once, at open(), so that every later step names the file relative to that
// folder and paths of any length work), the file last read or saved (held open read-only, so that
// its inode number cannot be reused while it is held; never a descriptor that carries a lock) and
// the identity it had then (device, inode, size, modification time). It reads files whole and
// replaces them atomically, and records the cause of its last failure. Owned by OProfile; not
// locked, its owner serialises all calls and holds the profile's ProfileLock around refresh() and
// replace() when it saves. The size limit is an atomic setting shared by every thread.
#pragma once

#include "quellon/platform/FileLocation.hpp"
#include "quellon/profile/detail/FileSink.hpp"
#include "quellon/profile/detail/ProfileFailure.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace vos {

class ProfileLock;

class ProfileFile {
public:
    /// The largest profile opened or saved by default, 4 GiB - 1 bytes: line lengths and counts
    /// are held in 32 bits.
    static constexpr std::uint64_t defaultSizeLimit = UINT32_MAX;

    /// A file at path (absolute), not yet opened.
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    /// Opens the folder of the path, then the regular file at the path (creating it, empty, when
    /// create is set and it is missing), reads it whole into text and size and holds it; false,
    /// with failure() set, when either cannot be opened, the file cannot be read, or is larger
    /// than sizeLimit() (EFBIG). Called once, before any other operation.
    [[nodiscard]] bool open(bool create, std::unique_ptr<char[]>& text, std::size_t& size);
    /// True when the path now names a file other than the one held, or the held file changed.
    /// A missing file counts as unchanged: there is nothing to take in.
    [[nodiscard]] bool changedOnDisk() const;
    /// Opens the file the path names now (made, empty, when create is set and it is missing).
    /// When it is not the file held, unchanged, it is read whole into text and size and held
    /// from now on, and fresh is set. False, with failure() set, when it cannot be opened or
    /// read; the file held then stays.
    [[nodiscard]] bool refresh(bool create, std::unique_ptr<char[]>& text, std::size_t& size,
                               bool& fresh);
    /// The file the path finally names, symbolic links followed (see FileLocation::resolved());
    /// when it is missing, the missing name in the folder reached. Not valid, with failure() set,
    /// when a link cannot be followed.
    [[nodiscard]] FileLocation target();
    /// The status (owner, group, permission bits) that the profile at target has now: the
    /// target's, or the file held's when the target is missing. False, with failure() set, when
    /// it cannot be examined.
    [[nodiscard]] bool currentStatus(const FileLocation& target, struct stat& status);
    /// True when the process may write the profile at target, or target is missing (a save
    /// makes it anew); false, with failure() set (EACCES, EROFS, ...), otherwise (S3).
    [[nodiscard]] bool mayWrite(const FileLocation& target);
    /// What a save writes: it puts the new content into the sink, and the sink's size() is then
    /// the new file's size.
    using Content = std::function<void(FileSink&)>;
    /// Replaces the file at target (see target()) by the bytes that content puts, under lock:
    /// writes a ProfileTemporary in the target's folder with the permission bits (and, where
    /// allowed, the owner and group) of the file held, flushes it, names it (recorded in lock),
    /// renames it over the target, then flushes the folder. The new file, size bytes, is held
    /// from now on. False, with failure() set, when a step fails or the content passes
    /// sizeLimit() (EFBIG); the old file then stays unless the rename was done already, and no
    /// temporary file is left.
    [[nodiscard]] bool replace(const FileLocation& target, const Content& content,
                               std::size_t& size, ProfileLock& lock);
    [[nodiscard]] const std::string& path() const { return path_; }
    /// The cause of the last failure.
    [[nodiscard]] const ProfileFailure& failure() const { return failure_; }

    /// The largest file, in bytes, that is opened or saved; tests lower it.
    static void setSizeLimit(std::uint64_t limit);
    [[nodiscard]] static std::uint64_t sizeLimit();

private:
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
        std::int64_t size;
        std::int64_t seconds;
        std::int64_t nanoseconds;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    /// Opens the profile at the path for reading; -1 with failure_ set.
    int openPath(bool create);
    /// Reads the file open as descriptor whole and, on success, holds it (taking the
    /// descriptor over); false with failure_ set, and the descriptor is the caller's again.
    bool adopt(int descriptor, std::unique_ptr<char[]>& text, std::size_t& size);
    /// Writes content into a new temporary file next to target and renames it over target.
    bool writeAndRename(const FileLocation& target, const Content& content, std::size_t& size,
                        ProfileLock& lock);
    /// The identity of the file open as descriptor; false when it cannot be examined.
    [[nodiscard]] static bool identify(int descriptor, Identity& identity);
    /// Makes descriptor, whose identity is given, the file held.
    void hold(int descriptor, const Identity& identity);
    /// Records the current errno at path as the cause of a failure; answers false.
    bool fail(const std::string& path);
    bool fail(int error, const std::string& path);

    std::string path_;
    FileLocation location_; // the path's folder and file name, from open() on
    int descriptor_ = -1;
    Identity identity_{};
    ProfileFailure failure_;
};

} // namespace vos
