/*
 * Splits a path into an open directory and a last name, and makes its system calls on that name
 * relative to the directory's descriptor. of() and resolved() both build their result in at();
 * resolved() reads one link, hands the target to at() with the link's directory as base, and
 * repeats until the name is no link. The path text is carried along beside this and opens nothing
 * here.
 */
#include "quellon/platform/FileLocation.hpp"

#include <cerrno>
#include <unistd.h>

FileLocation FileLocation::of(std::string_view path) {
    return at(path, AT_FDCWD, std::string(path));
}

FileLocation FileLocation::resolved() const {
    FileLocation reached;
    // The walk replaces its directory at every link, so it starts from a duplicate and leaves this
    // location's own descriptor open.
    reached.directory_ = directory_.duplicate();
    reached.name_ = name_;
    reached.path_ = path_;
    for (int links = 0; reached.valid(); ++links) {
        std::string target;
        if (!reached.readLink(target)) {
            // Not a link (EINVAL) or missing (ENOENT): the chain ends here.
            return errno == EINVAL || errno == ENOENT ? std::move(reached) : FileLocation();
        }
        // Tested after a link was read: 40 links in a row are followed, and finding a 41st gives
        // ELOOP.
        if (links == maxLinks) {
            errno = ELOOP;
            return FileLocation();
        }
        // Built before reached is replaced, as sibling() reads its path text: "/a/b" linking to
        // "../c" becomes "/a/../c".
        std::string text = target.front() == '/' ? target : reached.sibling(target);
        reached = at(target, reached.directory_.descriptor(), std::move(text));
    }
    return reached;
}

bool FileLocation::status(struct stat& result, bool follow) const {
    return fstatat(directory_.descriptor(), name_.c_str(), &result,
                   follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool FileLocation::accessible(int mode) const {
    return faccessat(directory_.descriptor(), name_.c_str(), mode, 0) == 0;
}

std::string FileLocation::directoryPath() const {
    const std::size_t slash = path_.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path_.substr(0, slash);
}

// Without a "/", rfind gives npos, and npos + 1 wraps to 0, so the prefix is empty.
std::string FileLocation::sibling(std::string_view name) const {
    // Up to and with the last "/", or nothing when there is none.
    return path_.substr(0, path_.rfind('/') + 1) + std::string(name);
}

FileLocation FileLocation::at(std::string_view path, int base, std::string text) {
    FileLocation location;
    // A NUL inside would end the C string early and name a different file.
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        errno = path.empty() ? ENOENT : EINVAL;
        return location;
    }
    const std::size_t slash = path.rfind('/');
    std::string_view folder;
    if (slash != std::string_view::npos) {
        // "/f" keeps "/" as its folder, since an empty folder means base; "a/f" gives "a".
        folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    }
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    location.directory_ = DirectoryHandle::open(folder, base);
    location.name_ = name.empty() ? std::string(".") : std::string(name);
    location.path_ = std::move(text);
    return location;
}

bool FileLocation::readLink(std::string& target) const {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length =
            readlinkat(directory_.descriptor(), name_.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        // readlinkat cuts a long target without an error, so a full buffer may hold only part of
        // it and is doubled for another try.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}
