// StopSignals holds SIGINT, SIGTERM and SIGPIPE blocked in the calling thread while it lives, so
// that threads started meanwhile (the library's watcher thread) inherit the mask, and hands
// SIGINT and SIGTERM out through a signalfd that can be polled. A write to a closed pipe then
// fails with EPIPE instead of ending the program. Owned by the command that waits; used by one
// thread, not locked.
#pragma once

#include <csignal>

namespace qconfig {

class StopSignals {
public:
    /// Blocks the three signals and opens the signalfd; valid() tells whether it could.
    StopSignals();
    /// Closes the signalfd, drops the three signals where pending (the stop has been seen) and
    /// restores the former mask.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
    /// Readable once SIGINT or SIGTERM has arrived.
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    sigset_t former_{};
    int descriptor_ = -1;
};

} // namespace qconfig
