#include "profile/detail/ProfileFile.hpp"

#include "profile/detail/HugePages.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vos {

namespace {

/// The largest profile read: line lengths and counts are held in 32 bits.
constexpr std::uint64_t maxSize = UINT32_MAX;

/// The identity fields of a file's status.
template <typename Identity>
Identity identityOf(const struct stat& status) {
    return Identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

/// Reads size bytes from the start of descriptor into text; count holds the bytes read, fewer
/// when the file ended early. False on a read error.
bool readAll(int descriptor, std::size_t size, std::unique_ptr<char[]>& text, std::size_t& count) {
    text = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
    HugePages::advise(text.get(), size);
    count = 0;
    while (count < size) {
        const ssize_t got =
            pread(descriptor, text.get() + count, size - count, static_cast<off_t>(count));
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
        count += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return true;
}

/// Writes all size bytes of text to descriptor; false on an error.
bool writeAll(int descriptor, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(descriptor, text, size);
        if (put < 0 && errno != EINTR) {
            return false;
        }
        if (put > 0) {
            text += put;
            size -= static_cast<std::size_t>(put);
        }
    }
    return true;
}

/// The file that path finally names, symbolic links followed; empty when it cannot be resolved.
std::string resolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

/// Flushes the directory entry changes of directory to disk.
bool syncDirectory(const std::string& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

/// Gives descriptor the permission bits of model and, where allowed, its owner and group.
bool copyAccess(int descriptor, const struct stat& model) {
    if (fchmod(descriptor, model.st_mode & 07777) != 0) {
        return false;
    }
    if (model.st_uid != geteuid() || model.st_gid != getegid()) {
        // Only a privileged writer may hand the file to another owner; others keep their own.
        if (fchown(descriptor, model.st_uid, model.st_gid) != 0) {
            return fchmod(descriptor, model.st_mode & 0777) == 0;
        }
    }
    return true;
}

/// Writes text to the new file descriptor and flushes it to disk.
bool fill(int descriptor, const struct stat& model, const char* text, std::size_t size) {
    return copyAccess(descriptor, model) && writeAll(descriptor, text, size) &&
           fsync(descriptor) == 0;
}

} // namespace

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path)) {}

ProfileFile::~ProfileFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ProfileFile::open(bool create, std::unique_ptr<char[]>& text, std::size_t& size) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    const int descriptor = ::open(path_.c_str(), flags, 0666);
    if (descriptor < 0) {
        return false;
    }
    if (!adopt(descriptor, text, size)) {
        ::close(descriptor);
        return false;
    }
    ::close(descriptor);
    return true;
}

bool ProfileFile::changedOnDisk() const {
    struct stat named {};
    if (stat(path_.c_str(), &named) != 0) {
        return false;
    }
    Identity held{};
    return identityOf<Identity>(named) != identity_ || !identify(descriptor_, held) ||
           held != identity_;
}

bool ProfileFile::holds(int descriptor) const {
    Identity identity{};
    return identify(descriptor, identity) && identity == identity_;
}

bool ProfileFile::adopt(int descriptor, std::unique_ptr<char[]>& text, std::size_t& size) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > maxSize) {
        return false;
    }
    const int held = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        return false;
    }
    if (!readAll(held, static_cast<std::size_t>(status.st_size), text, size)) {
        ::close(held);
        return false;
    }
    hold(held, identityOf<Identity>(status));
    return true;
}

bool ProfileFile::replace(int model, const char* text, std::size_t size) {
    struct stat modelStatus {};
    const std::string target = resolvedTarget(path_);
    if (target.empty() || fstat(model, &modelStatus) != 0) {
        return false;
    }
    const std::string directory = target.substr(0, target.rfind('/') + 1);
    std::string temporary = directory + "." + target.substr(directory.size()) + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    Identity identity{};
    if (!fill(descriptor, modelStatus, text, size) || !identify(descriptor, identity) ||
        rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        ::close(descriptor);
        return false;
    }
    hold(descriptor, identity);
    return syncDirectory(directory);
}

bool ProfileFile::identify(int descriptor, Identity& identity) {
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        return false;
    }
    identity = identityOf<Identity>(status);
    return true;
}

void ProfileFile::hold(int descriptor, const Identity& identity) {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    descriptor_ = descriptor;
    identity_ = identity;
}

} // namespace vos
