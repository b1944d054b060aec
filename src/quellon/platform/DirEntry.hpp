/// \file
/// DirEntry names one file-system entry by its absolute, lexically normalised POSIX path and
/// renders it as a host path or a file URL. It is a plain value owned by whoever holds it, with no
/// lock of its own; only Exists and Kill touch the file system, and they work for paths of any
/// length (each part within NAME_MAX), as they name the file relative to its opened folder.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/String.hpp"

#include <cstddef>

/// How a path is written: the host's own notation (POSIX), or a file URL.
enum FSysPathStyle { FSYS_STYLE_HOST = 0, FSYS_STYLE_URL = 11 };

/// One file-system entry by its absolute, normalised POSIX path.
class QUELLON_RUNTIME_API DirEntry {
public:
    /// Takes path in host style. A relative path counts from the current directory at the time
    /// of construction. "." parts, repeated "/" and a trailing "/" are dropped and ".." removes
    /// the part before it (".." at the root stays at the root); symbolic links are not resolved.
    /// An empty path, a path with a NUL byte, or a relative path when the current directory
    /// cannot be had gives the empty entry, which names no file.
    explicit DirEntry(const String& path);

    /// The absolute path: "/" for the root, otherwise without a trailing delimiter unless
    /// withDelimiter asks for one. URL style gives "file://" followed by the path, every byte
    /// other than an RFC 3986 unreserved character (letters, digits, "-", ".", "_", "~") or "/"
    /// written as "%" and two upper-case hexadecimal digits. A rendering longer than maxLength
    /// bytes is never shortened, since a shortened path names another file: the answer is then
    /// the empty text. The empty entry renders as the empty text in every style.
    [[nodiscard]] String GetFull(FSysPathStyle style = FSYS_STYLE_HOST, bool withDelimiter = false,
                                 std::size_t maxLength = String::NotFound) const;

    /// The directory that holds this entry; the root is its own parent, and the empty entry's
    /// parent is the empty entry.
    [[nodiscard]] DirEntry GetPath() const;

    /// True when something exists at the path, following symbolic links (a dangling link does
    /// not count); false for the empty entry.
    [[nodiscard]] bool Exists() const;

    /// Deletes the entry if it is not a directory (a symbolic link itself, not its target).
    /// Answers 0 on success, otherwise the errno code of the failure: ENOENT when nothing is
    /// there or the entry is empty, EISDIR (or EPERM) for a directory.
    [[nodiscard]] int Kill() const;

    /// The delimiter between the parts of a path in the given style: "/" in both.
    [[nodiscard]] static String GetAccessDelimiter(FSysPathStyle style = FSYS_STYLE_HOST);

private:
    DirEntry() = default;

    /// The absolute, normalised path; empty for the empty entry.
    String full_;
};
