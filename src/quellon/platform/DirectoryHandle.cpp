/*
 * Opens directories as O_PATH descriptors and closes each once: a moved-from handle keeps -1,
 * which the destructor skips. open() walks a long path through openPiece(), where the descriptor
 * just reached is the base for the next piece. An O_PATH descriptor cannot be passed to fsync, so
 * sync() opens the directory again through openForReading().
 */
#include "quellon/platform/DirectoryHandle.hpp"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>
#include <utility>

DirectoryHandle::~DirectoryHandle() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

DirectoryHandle DirectoryHandle::open(std::string_view path, int base) {
    DirectoryHandle reached;
    while (path.size() >= PATH_MAX) {
        // The longest leading piece that ends at a "/" and that the kernel takes in one call.
        const std::size_t cut = path.substr(0, PATH_MAX - 1).rfind('/');
        // A cut of 0 means the only "/" in reach is the leading one; the piece before it would be
        // empty and would open base instead of the root.
        if (cut == std::string_view::npos || cut == 0) {
            errno = ENAMETOOLONG;
            return DirectoryHandle();
        }
        DirectoryHandle next =
            openPiece(path.substr(0, cut), reached.valid() ? reached.descriptor_ : base);
        if (!next.valid()) {
            return next;
        }
        // The assignment closes the previous piece's descriptor, which openPiece() needed as its
        // base until now.
        reached = std::move(next);
        // What follows is relative to the piece reached, even after repeated "/".
        const std::size_t rest = path.find_first_not_of('/', cut);
        path.remove_prefix(rest == std::string_view::npos ? path.size() : rest);
    }
    return openPiece(path, reached.valid() ? reached.descriptor_ : base);
}

DirectoryHandle DirectoryHandle::duplicate() const {
    return DirectoryHandle(descriptor_ < 0 ? -1 : fcntl(descriptor_, F_DUPFD_CLOEXEC, 0));
}

int DirectoryHandle::openForReading() const {
    return openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool DirectoryHandle::sync() const {
    const int readable = openForReading();
    if (readable < 0) {
        return false;
    }
    const bool synced = fsync(readable) == 0;
    // close() may overwrite errno, so the value fsync left is kept for the caller.
    const int error = errno;
    ::close(readable);
    errno = error;
    return synced;
}

bool DirectoryHandle::accessible(int mode) const {
    return faccessat(descriptor_, ".", mode, 0) == 0;
}

DirectoryHandle DirectoryHandle::openPiece(std::string_view path, int base) {
    // The copy adds the NUL that a view into a longer path lacks, and "." stands for the empty
    // path, which openat would refuse with ENOENT.
    const std::string piece = path.empty() ? std::string(".") : std::string(path);
    return DirectoryHandle(openat(base, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}
