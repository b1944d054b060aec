// WatchStop is the stop request of one ProfileWatcher thread: an eventfd that any thread sets
// once and that the watcher polls together with its inotify descriptor, so that it ends without
// delay also while it waits for the registry's mutex. Shared by the watcher and its thread; the
// request is atomic, and nothing else changes after construction.
#pragma once

#include "quellon/runtime/IMutex.hpp"

#include <atomic>

class WatchStop {
public:
    /// A stop not yet requested; valid() tells whether its eventfd could be made.
    WatchStop();
    ~WatchStop();
    WatchStop(const WatchStop&) = delete;
    WatchStop& operator=(const WatchStop&) = delete;

    [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
    /// Asks the thread to end; later calls do nothing more.
    void request();
    [[nodiscard]] bool requested() const { return requested_.load(); }
    /// Blocks until events can be read from descriptor (-1: none), timeout milliseconds have
    /// passed (-1: no limit) (true for both) or the stop is requested (false).
    [[nodiscard]] bool waitFor(int descriptor, int timeout) const;
    /// Takes the mutex, trying again each millisecond while another thread holds it, so that a
    /// thread that holds it while it stops this watcher never waits for it; false, without the
    /// mutex, once the stop is requested.
    [[nodiscard]] bool acquire(vos::IMutex& mutex) const;

private:
    /// Blocks for at most timeout milliseconds (-1: no limit) until descriptor is readable or the
    /// stop is requested; false when the stop is requested.
    [[nodiscard]] bool wait(int descriptor, int timeout) const;

    int descriptor_ = -1;
    std::atomic<bool> requested_{false};
};
