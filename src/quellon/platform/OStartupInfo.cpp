/*
 * Reads the link /proc/self/exe into a string that grows until the target fits, then copies it to
 * the caller's buffer whole or not at all.
 */
#include "quellon/platform/OStartupInfo.hpp"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

/// The target of the link at path, or the empty text when it cannot be read.
std::string readLink(const char* path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(path, target.data(), target.size());
        if (length < 0) {
            return std::string();
        }
        // A length equal to the buffer's may mean a cut target: 256 bytes read leads to a retry
        // with 512.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

namespace vos {

OStartupInfo::TStartupError OStartupInfo::getExecutableFile(char* buffer,
                                                            std::uint32_t size) const {
    if (buffer == nullptr || size == 0) {
        return E_BufferTooSmall;
    }
    // Done before the first step that can fail, so the later error returns leave an empty text.
    buffer[0] = '\0';
    const std::string path = readLink("/proc/self/exe");
    if (path.empty() || path.front() != '/') {
        return E_NotAvailable;
    }
    // The NUL needs a byte too: a path of 10 bytes fits from size 11 on.
    if (path.size() >= size) {
        return E_BufferTooSmall;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return E_None;
}

} // namespace vos
