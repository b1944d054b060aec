// ProfileFile is the profile file on disk as one writable OProfile sees it: the path, the file
// last read or saved (kept open, so that its inode number cannot be reused while it is held) and
// the identity it had then (device, inode, size, modification time). It reads files whole and
// replaces them atomically. Owned by OProfile; not locked, its owner serialises all calls and
// holds a ProfileLock around adopt() and replace().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vos {

class ProfileFile {
public:
    /// A file at path (absolute), not yet opened.
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    /// Opens the regular file at the path (creating it, empty, when create is set and it is
    /// missing) and reads it whole into text and size; false when it cannot be opened or read,
    /// or holds 4 GiB or more.
    [[nodiscard]] bool open(bool create, std::unique_ptr<char[]>& text, std::size_t& size);
    /// True when the path now names a file other than the one held, or the held file changed.
    /// A missing file counts as unchanged: there is nothing to take in.
    [[nodiscard]] bool changedOnDisk() const;
    /// True when descriptor is the file held, unchanged since it was read or saved.
    [[nodiscard]] bool holds(int descriptor) const;
    /// Reads the file open as descriptor whole and holds it from now on; false when it cannot be
    /// read, and the file held stays.
    [[nodiscard]] bool adopt(int descriptor, std::unique_ptr<char[]>& text, std::size_t& size);
    /// Replaces the file at the path's target by the size bytes at text: a temporary file in the
    /// target's directory, with the permission bits of the file open as model, written, flushed
    /// and renamed over it, then the directory flushed. The new file is held from now on. False
    /// when any step fails; the old file then stays unless the rename was done already.
    [[nodiscard]] bool replace(int model, const char* text, std::size_t size);
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
        std::int64_t size;
        std::int64_t seconds;
        std::int64_t nanoseconds;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    /// The identity of the file open as descriptor; false when it cannot be examined.
    [[nodiscard]] static bool identify(int descriptor, Identity& identity);
    /// Makes descriptor, whose identity is given, the file held.
    void hold(int descriptor, const Identity& identity);

    std::string path_;
    int descriptor_ = -1;
    Identity identity_{};
};

} // namespace vos
