#include "profile/detail/ProfileLock.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vos {

namespace {

/// How often acquire() starts again because the file was replaced while it waited.
constexpr int maxAttempts = 1000;

/// Waits for the exclusive lock on descriptor; false on an error other than an interruption.
bool lockExclusive(int descriptor) {
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

/// True when path still names the file open as descriptor.
bool pathNames(const std::string& path, int descriptor) {
    struct stat held {};
    struct stat named {};
    return fstat(descriptor, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

ProfileLock::~ProfileLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ProfileLock::acquire(const std::string& path) {
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const int descriptor =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (descriptor < 0) {
            return false;
        }
        if (!lockExclusive(descriptor)) {
            ::close(descriptor);
            return false;
        }
        if (pathNames(path, descriptor)) {
            descriptor_ = descriptor;
            return true;
        }
        ::close(descriptor);
    }
    return false;
}

} // namespace vos
