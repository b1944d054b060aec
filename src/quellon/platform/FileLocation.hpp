/// \file
/// FileLocation names one file as the open directory that holds it and the file's name in it, with
/// the path text it was reached by, for messages. Every operation on the file goes through the
/// directory's descriptor (openat, fstatat, renameat, ...), so paths of any length work, as long
/// as each of their parts fits NAME_MAX. Owned by whoever made it; no lock of its own.
#pragma once

#include "quellon/platform/DirectoryHandle.hpp"
#include "quellon/runtime/RuntimeApi.hpp"

#include <string>
#include <string_view>
#include <sys/stat.h>

/// A file named by its open directory and its name there.
class QUELLON_RUNTIME_API FileLocation {
public:
    /// The most symbolic links that resolved() follows in a row, as many as the kernel follows.
    static constexpr int maxLinks = 40;

    /// The location of no file.
    FileLocation() = default;
    /// Takes over the location of other, which then names no file.
    FileLocation(FileLocation&& other) noexcept = default;
    /// Takes over the location of other, which then names no file.
    FileLocation& operator=(FileLocation&& other) noexcept = default;
    FileLocation(const FileLocation&) = delete;
    FileLocation& operator=(const FileLocation&) = delete;

    /// The file at path, absolute or relative to the current directory. Its directory, the path
    /// up to the last "/" (the current directory when there is none), is opened now; its name is
    /// the part after the last "/" ("." when the path ends with "/"). Not valid(), with errno
    /// set, when the path is empty or holds a NUL, or its directory cannot be opened.
    [[nodiscard]] static FileLocation of(std::string_view path);

    /// The file that this one finally names: as long as the name is a symbolic link, the link's
    /// target (relative to the link's directory unless it is absolute), at most maxLinks in a
    /// row. A missing file ends the chain, so a dangling link gives its missing target. Not
    /// valid(), with errno set, when a link's directory cannot be opened, a link cannot be read
    /// or the chain is longer than maxLinks (ELOOP).
    [[nodiscard]] FileLocation resolved() const;

    /// The status of the file (fstatat), of a final symbolic link's target when follow is set,
    /// otherwise of the link itself; false with errno set when there is none to be had.
    [[nodiscard]] bool status(struct stat& result, bool follow = true) const;
    /// True when the process's real user and group may use the file as mode (R_OK, W_OK, X_OK
    /// or F_OK, as access() takes) says; false with errno set otherwise.
    [[nodiscard]] bool accessible(int mode) const;

    /// True when the location names a file (which need not exist).
    [[nodiscard]] bool valid() const { return directory_.valid(); }
    /// The open directory that holds the file.
    [[nodiscard]] const DirectoryHandle& directory() const { return directory_; }
    /// The file's name in its directory, for the *at() calls.
    [[nodiscard]] const std::string& name() const { return name_; }
    /// The path text: as given to of(), or, after a relative link, the link's directory's text
    /// joined with the link's target (not simplified: "a/../b" stays as it is).
    [[nodiscard]] const std::string& path() const { return path_; }
    /// The path text of the file's directory: "." for a relative path without "/".
    [[nodiscard]] std::string directoryPath() const;
    /// The path text of the file called name in the same directory.
    [[nodiscard]] std::string sibling(std::string_view name) const;

private:
    /// The file at path, relative to base unless it is absolute, shown as text.
    [[nodiscard]] static FileLocation at(std::string_view path, int base, std::string text);
    /// The target of the symbolic link that the name is into target; false, with errno set
    /// (EINVAL when the name is no symbolic link), when there is none.
    [[nodiscard]] bool readLink(std::string& target) const;

    DirectoryHandle directory_;
    std::string name_;
    std::string path_;
};
