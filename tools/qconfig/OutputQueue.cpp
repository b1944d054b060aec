#include "tools/qconfig/OutputQueue.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qconfig {

namespace {

/// A non-blocking open file of the pipe or terminal at descriptor, or -1 for other files and
/// when it cannot be opened.
int nonBlockingWriter(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

OutputQueue::OutputQueue(int descriptor)
    : descriptor_(descriptor)
    , writer_(nonBlockingWriter(descriptor)) {
    own_ = writer_ >= 0;
    if (!own_) {
        writer_ = descriptor_;
    }
}

OutputQueue::~OutputQueue() {
    if (own_) {
        ::close(writer_);
    }
}

void OutputQueue::append(std::string_view text) {
    text_.append(text);
}

bool OutputQueue::writeSome() {
    while (!text_.empty()) {
        const std::size_t chunk =
            own_ ? text_.size() : std::min<std::size_t>(text_.size(), PIPE_BUF);
        const ssize_t written = ::write(writer_, text_.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        text_.erase(0, static_cast<std::size_t>(written));
        if (!own_) {
            break; // the next piece waits until the output is writable again
        }
    }
    return true;
}

} // namespace qconfig
