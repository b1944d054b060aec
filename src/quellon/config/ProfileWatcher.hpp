// ProfileWatcher is the thread of a watching configuration manager: it waits, through
// FileNameWatch, for changes to the profile's name and calls the manager's take-in once per burst
// (all waiting inotify events are read first, then the file is compared once); where inotify
// cannot be used it calls the take-in at a fixed interval instead. It is the only thread the
// library makes; the take-in delivers the events on it, or queues them, with no lock held. Owned
// by the manager (one per watching manager); its state is shared with its thread, so that the
// thread can end after its owner when the owner ends on that thread.
#pragma once

#include "quellon/config/WatchStop.hpp"
#include "quellon/platform/FileNameWatch.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class ProfileWatcher {
public:
    /// The manager's take-in, called on the watcher thread; it takes its lock with
    /// WatchStop::acquire, so that it gives up once the watcher is asked to stop. rewritten tells
    /// that the file may have been rewritten in place (FileNameWatch::rewritten), so that its
    /// content must be compared even when its size and time are the same.
    using TakeIn = std::function<void(const WatchStop& stop, bool rewritten)>;

    /// Starts watching the profile at path (absolute): the thread calls takeIn once at once (to
    /// take in what changed between the read and the start) and then after each burst of changes,
    /// or every interval when inotify cannot watch the path. Null when no thread can be made.
    [[nodiscard]] static std::unique_ptr<ProfileWatcher>
    start(const std::string& path, std::chrono::milliseconds interval, TakeIn takeIn);
    /// Asks the thread to end and waits until it has (a take-in under way is finished first; one
    /// waiting for the lock gives up). On the watcher thread itself (a listener stops the watch)
    /// it cannot wait: the thread then ends as soon as the take-in that called it returns.
    ~ProfileWatcher();
    ProfileWatcher(const ProfileWatcher&) = delete;
    ProfileWatcher& operator=(const ProfileWatcher&) = delete;

private:
    struct Shared {
        Shared(const std::string& path, std::chrono::milliseconds every, TakeIn onChange)
            : watch(path)
            , interval(every)
            , takeIn(std::move(onChange)) {}
        WatchStop stop; // made first: the stop works also when inotify cannot
        FileNameWatch watch;
        const std::chrono::milliseconds interval;
        TakeIn takeIn;
    };

    explicit ProfileWatcher(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared)) {}

    /// The thread's work until the stop is requested.
    static void run(const std::shared_ptr<Shared>& shared);
    /// Calls the take-in; an exception that escapes it is dropped, so that the thread goes on.
    static void takeIn(const Shared& shared, bool rewritten);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
