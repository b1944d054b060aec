/*
 * Hands batches of events from push to dispatch and keeps the eventfd in step with waiting_ under
 * one mutex. dispatch swaps the whole queue out and delivers it unlocked, so a callback can call
 * push, clear or dispatch without deadlock. clear raises generation_, which a running dispatch
 * compares through current, since its batch is no longer in waiting_.
 */
#include "quellon/config/WatchQueue.hpp"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

WatchQueue::WatchQueue()
    : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WatchQueue::~WatchQueue() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void WatchQueue::push(OutsideEvents events) {
    if (events.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(events));
    const std::uint64_t one = 1;
    // Signals just for the first waiting batch, as the descriptor then stays readable until drain;
    // a write interrupted by a signal is tried again.
    while (waiting_.size() == 1 && write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WatchQueue::clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
    ++generation_;
    drain();
}

std::size_t WatchQueue::dispatch(const XInterfaceRef& source) {
    std::deque<OutsideEvents> batch;
    std::uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (dispatching_) {
            return 0;
        }
        dispatching_ = true;
        batch.swap(waiting_);
        generation = generation_;
        drain();
    }
    // Ends this call's turn on every way out, an exception included.
    struct Turn {
        WatchQueue& queue;
        ~Turn() {
            const std::lock_guard<std::mutex> lock(queue.mutex_);
            queue.dispatching_ = false;
        }
    } const turn{*this};
    std::size_t delivered = 0;
    for (const OutsideEvents& events : batch) {
        delivered += events.deliver(source, [this, generation] { return current(generation); });
    }
    return delivered;
}

void WatchQueue::drain() {
    std::uint64_t count = 0;
    // One read resets the counter to 0; if it is 0 already, the non-blocking read fails with
    // EAGAIN and the loop ends.
    while (read(descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool WatchQueue::current(std::uint64_t generation) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return generation_ == generation;
}
