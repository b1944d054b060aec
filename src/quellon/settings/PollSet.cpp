/*
 * Wraps an epoll instance, owned from construction to destruction, to which descriptors are added
 * one by one.
 */
#include "quellon/settings/PollSet.hpp"

#include "quellon/settings/Error.hpp"
#include "quellon/settings/FailureCause.hpp"

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace quellon {

PollSet::PollSet()
    : descriptor_(epoll_create1(EPOLL_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw Error("cannot make a descriptor to poll: " + FailureCause::describe(errno), errno);
    }
}

PollSet::~PollSet() {
    ::close(descriptor_);
}

void PollSet::add(int descriptor) {
    epoll_event event{};
    // Without EPOLLET the event is level-triggered: the set stays readable until the queue is
    // drained.
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    // EEXIST counts as success, so adding a descriptor twice does no harm.
    if (epoll_ctl(descriptor_, EPOLL_CTL_ADD, descriptor, &event) != 0 && errno != EEXIST) {
        throw Error("cannot poll the queue of changes: " + FailureCause::describe(errno), errno);
    }
}

} // namespace quellon
