#include "profile/detail/ProfileLock.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vos {

namespace {

/// How long a waiting writer sleeps between two attempts at a held lock.
constexpr std::chrono::microseconds pollInterval{500};

std::atomic<std::chrono::milliseconds::rep> waitLimitMs{ProfileLock::defaultWaitLimit.count()};

/// The mode of the lock file of the profile at target: read and write for the owner, and for the
/// group and the others where they may write the profile.
unsigned lockModeOf(const FileLocation& target) {
    struct stat status {};
    const unsigned mode = target.status(status) ? status.st_mode : 0;
    return 0600 | ((mode & S_IWGRP) ? 0060 : 0) | ((mode & S_IWOTH) ? 0006 : 0);
}

/// True when name in folder (not followed) still names the file open as descriptor.
bool stillNames(const DirectoryHandle& folder, const std::string& name, int descriptor) {
    struct stat held {};
    struct stat named {};
    return fstat(descriptor, &held) == 0 &&
           fstatat(folder.descriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

ProfileLock::~ProfileLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ProfileLock::acquire(const FileLocation& target) {
    const std::string name = lockNameOf(target.name());
    const std::string path = target.sibling(name);
    const DirectoryHandle& folder = target.directory();
    const auto deadline = std::chrono::steady_clock::now() + waitLimit();
    const unsigned mode = lockModeOf(target);
    // A lock file removed or replaced while this writer waited is no lock any more: start again.
    for (;;) {
        const int descriptor = openLockFile(folder, name, path, mode);
        if (descriptor < 0) {
            return false;
        }
        if (!lockBefore(descriptor, path, deadline)) {
            ::close(descriptor);
            return false;
        }
        if (stillNames(folder, name, descriptor)) {
            descriptor_ = descriptor;
            return true;
        }
        ::close(descriptor);
    }
}

std::string ProfileLock::lockNameOf(const std::string& targetName) {
    return "." + targetName + ".lock";
}

void ProfileLock::setWaitLimit(std::chrono::milliseconds limit) {
    waitLimitMs = limit.count();
}

std::chrono::milliseconds ProfileLock::waitLimit() {
    return std::chrono::milliseconds(waitLimitMs.load());
}

int ProfileLock::openLockFile(const DirectoryHandle& folder, const std::string& name,
                              const std::string& path, unsigned mode) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    for (;;) {
        const int created =
            openat(folder.descriptor(), name.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (created >= 0) {
            // The creator's umask must not take away the bits of the profile's other writers.
            static_cast<void>(fchmod(created, mode));
            return created;
        }
        if (errno != EEXIST) {
            break;
        }
        const int existing = openat(folder.descriptor(), name.c_str(), flags);
        if (existing >= 0) {
            return existing;
        }
        if (errno != ENOENT) {
            break;
        }
        // Removed between the two opens: make it again.
    }
    failure_ = ProfileFailure{errno, path};
    return -1;
}

bool ProfileLock::lockBefore(int descriptor, const std::string& path,
                             std::chrono::steady_clock::time_point deadline) {
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            failure_ = ProfileFailure{errno, path};
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

} // namespace vos
