/*
 * Keeps the output in order by emptying the buffer before a piece that does not fit goes straight
 * to the descriptor, and attempts no more writes after the first error.
 */
#include "quellon/profile/detail/FileSink.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace vos {

bool FileSink::put(std::string_view bytes) {
    if (failed_) {
        return false;
    }
    size_ += bytes.size();
    if (used_ + bytes.size() <= buffer_.size()) {
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }
    return flushBuffer() && writeAll(bytes);
}

bool FileSink::flushBuffer() {
    if (failed_) {
        return false;
    }
    const std::size_t used = std::exchange(used_, 0);
    return writeAll({buffer_.data(), used});
}

bool FileSink::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor_, bytes.data(), bytes.size());
        // An interrupted call wrote nothing, so the loop tries the same bytes again; after a
        // partial write it goes on with the rest.
        if (put < 0 && errno != EINTR) {
            failed_ = true;
            return false;
        }
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
    }
    return true;
}

} // namespace vos
