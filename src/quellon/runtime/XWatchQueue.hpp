/// \file
/// XWatchQueue is the extension interface of the watching configuration managers (found with
/// queryInterface) that queues the events of outside changes for the application's own thread
/// instead of delivering them on the watcher thread. Implementations do their own locking.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

#include <cstdint>

/// The identifier of XWatchQueue, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XWatchQueue_getSmartUik() {
    return Uik{1005};
}

/// Queued delivery of a watch (see XProfileWatch): the watcher thread takes in each outside
/// change and appends its events to a queue; a descriptor is readable exactly while the queue
/// holds something, and dispatch() delivers what waits on the calling thread, in order, with no
/// lock of the library held. Own writes are reported as always, on the writer's thread.
class XWatchQueue : public Usr_XInterface {
public:
    /// The identifier of this interface (XWatchQueue_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XWatchQueue_getSmartUik(); }

    /// Starts watching as XProfileWatch::startWatching does, with queued delivery; a manager that
    /// watches already changes to queued delivery. False while no profile is open.
    [[nodiscard]] virtual bool startQueuedWatching() = 0;
    /// The descriptor to poll for reading (poll, epoll, an event loop's watch): readable exactly
    /// while events wait for dispatch(). Never read it; it stays the same for the manager's life.
    /// -1 when it cannot be made.
    [[nodiscard]] virtual std::int32_t getPollDescriptor() = 0;
    /// Delivers the events that wait, oldest first, on the calling thread, and answers how many
    /// entry changes it delivered. While a dispatch is under way, another call (from another
    /// thread, or from one of its callbacks) answers 0 at once, so nothing is delivered out of
    /// order. Stopping the watch drops what waits, and a dispatch under way makes no further call.
    virtual std::uint32_t dispatch() = 0;
};

/// A counted reference to a XWatchQueue.
using XWatchQueueRef = Reference<XWatchQueue>;
