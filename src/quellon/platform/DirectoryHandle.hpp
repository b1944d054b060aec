/// \file
/// DirectoryHandle is an open descriptor of one directory, reached by a path of any length: a path
/// longer than the kernel takes in one call (PATH_MAX) is walked a piece at a time with openat, so
/// that the files in the directory can then be named relative to it and no call ever passes the
/// whole path. Owned by whoever opened it, which closes the descriptor when it ends; no lock of its
/// own, as the descriptor may be used from any thread.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <fcntl.h>
#include <string_view>

/// An open descriptor of a directory (O_PATH: it needs no right to read the directory).
class QUELLON_RUNTIME_API DirectoryHandle {
public:
    /// The handle of no directory.
    DirectoryHandle() = default;
    /// Closes the descriptor.
    ~DirectoryHandle();
    /// Takes the descriptor of other, which then holds none.
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    /// Closes the descriptor held and takes the one of other, which then holds none.
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    /// Opens the directory at path, following symbolic links as the kernel does: an absolute path
    /// from the root, a relative one from base (AT_FDCWD: the current directory; otherwise an
    /// open directory's descriptor). The empty path is base itself. Every part of the path must
    /// fit NAME_MAX; the path as a whole may be of any length. On failure the handle is not
    /// valid() and errno tells why (ENOENT, ENOTDIR, EACCES, ELOOP, ...).
    [[nodiscard]] static DirectoryHandle open(std::string_view path, int base = AT_FDCWD);

    /// Another handle of the same directory; not valid(), with errno set, when the process has no
    /// descriptor left.
    [[nodiscard]] DirectoryHandle duplicate() const;
    /// Opens the directory itself for reading (O_RDONLY | O_DIRECTORY | O_CLOEXEC), as listing it
    /// or flushing it to disk needs; the caller owns and closes the answer, -1 with errno set
    /// when the directory may not be read.
    [[nodiscard]] int openForReading() const;
    /// Flushes the directory's entries to disk; false, with errno set, when that fails.
    [[nodiscard]] bool sync() const;
    /// True when the process's real user and group may use the directory itself as mode (R_OK,
    /// W_OK, X_OK or F_OK, as access() takes) says; false with errno set otherwise.
    [[nodiscard]] bool accessible(int mode) const;

    /// True when a directory is open.
    [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
    /// The descriptor, for the *at() calls; -1 when none is open. It stays this handle's.
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    /// Takes descriptor over (-1: none).
    explicit DirectoryHandle(int descriptor)
        : descriptor_(descriptor) {}
    /// Opens the directory at path, shorter than PATH_MAX, relative to base.
    [[nodiscard]] static DirectoryHandle openPiece(std::string_view path, int base);

    int descriptor_ = -1;
};
