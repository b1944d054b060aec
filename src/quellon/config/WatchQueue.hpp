// WatchQueue is the queue of a configuration manager's queued delivery: the watcher thread appends
// the events of each outside change, and dispatch() delivers them on the application's thread.
// Its eventfd is readable exactly while events wait. Owned by the manager; its own mutex guards
// the queue and is never held while a listener is called.
#pragma once

#include "quellon/profile/OutsideEvents.hpp"

#include "quellon/runtime/InterfaceReferences.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class WatchQueue {
public:
    /// An empty queue; descriptor() is -1 when its eventfd cannot be made.
    WatchQueue();
    ~WatchQueue();
    WatchQueue(const WatchQueue&) = delete;
    WatchQueue& operator=(const WatchQueue&) = delete;

    /// The eventfd, readable exactly while events wait.
    [[nodiscard]] int descriptor() const { return descriptor_; }
    /// Appends the events of one take-in.
    void push(OutsideEvents events);
    /// Drops what waits; a dispatch under way makes no further call.
    void clear();
    /// Delivers what waits, oldest first, with source as the source of modify events; answers the
    /// number of entries delivered. 0 at once while a dispatch is under way (on another thread, or
    /// this call comes from one of its callbacks), so that nothing is delivered out of order.
    std::size_t dispatch(const XInterfaceRef& source);

private:
    /// Makes the descriptor unreadable (the queue is empty), under mutex_.
    void drain();
    /// Whether nothing was cleared since generation, under mutex_.
    [[nodiscard]] bool current(std::uint64_t generation);

    const int descriptor_;
    std::mutex mutex_;
    std::deque<OutsideEvents> waiting_;
    std::uint64_t generation_ = 0; // counts the clears
    bool dispatching_ = false;     // a dispatch call is under way
};
