#include "quellon/config/WatchStop.hpp"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

/// How long the watcher waits between two tries to take a held mutex, in milliseconds.
constexpr int retryMilliseconds = 1;

} // namespace

WatchStop::WatchStop()
    : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WatchStop::~WatchStop() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void WatchStop::request() {
    if (requested_.exchange(true)) {
        return;
    }
    const std::uint64_t one = 1;
    while (write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool WatchStop::waitFor(int descriptor, int timeout) const {
    return wait(descriptor, timeout);
}

bool WatchStop::acquire(vos::IMutex& mutex) const {
    while (!requested()) {
        if (mutex.tryToAcquire()) {
            return true;
        }
        static_cast<void>(wait(-1, retryMilliseconds));
    }
    return false;
}

bool WatchStop::wait(int descriptor, int timeout) const {
    // A negative descriptor is skipped by poll: then only the stop is waited for.
    pollfd waits[2] = {{descriptor_, POLLIN, 0}, {descriptor, POLLIN, 0}};
    while (!requested() && poll(waits, 2, timeout) < 0 && errno == EINTR) {
    }
    return !requested();
}
