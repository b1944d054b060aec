#include "quellon/profile/detail/UnnamedFile.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vos {

namespace {

std::atomic<bool> unnamedEnabled{true};

/// The path through which the kernel lets an unnamed file open as descriptor be linked in by an
/// unprivileged process.
std::string procPathOf(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

} // namespace

UnnamedFile::Outcome UnnamedFile::make(int folder, unsigned mode, int& descriptor) {
    if (!unnamedEnabled) {
        descriptor = -1;
        return Outcome::Unsupported;
    }
    descriptor = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor < 0) {
        // Kernels without O_TMPFILE open the folder itself and refuse to write it (EISDIR).
        const bool unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return unsupported ? Outcome::Unsupported : Outcome::Failed;
    }
    struct stat linkable {};
    if (stat(procPathOf(descriptor).c_str(), &linkable) != 0) {
        ::close(descriptor);
        descriptor = -1;
        return Outcome::Unsupported;
    }
    return Outcome::Made;
}

void UnnamedFile::setEnabled(bool enabled) {
    unnamedEnabled = enabled;
}

bool UnnamedFile::link(int descriptor, int folder, const std::string& name) {
    return linkat(AT_FDCWD, procPathOf(descriptor).c_str(), folder, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

} // namespace vos
