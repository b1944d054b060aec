/*
 * Runs a callback on a thread of its own, which sleeps in the stop object's waitFor until that
 * returns false. The destructor requests the stop first, because the loop has no other way out.
 */
#include "quellon/config/ProfileWatcher.hpp"

#include <system_error>

std::unique_ptr<ProfileWatcher>
ProfileWatcher::start(const std::string& path, std::chrono::milliseconds interval, TakeIn takeIn) {
    auto shared = std::make_shared<Shared>(path, interval, std::move(takeIn));
    if (!shared->stop.valid()) {
        return nullptr;
    }
    std::unique_ptr<ProfileWatcher> watcher(new ProfileWatcher(shared));
    try {
        watcher->thread_ = std::thread([shared] { run(shared); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return watcher;
}

ProfileWatcher::~ProfileWatcher() {
    shared_->stop.request();
    // A thread cannot join itself, and destroying a std::thread that is still joinable ends the
    // program, hence the detach.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void ProfileWatcher::run(const std::shared_ptr<Shared>& shared) {
    takeIn(*shared, false);
    const bool notified = shared->watch.valid();
    // Without notifications the wait becomes a poll: an interval of 500 ms gives timeout 500.
    const int timeout = notified ? -1 : static_cast<int>(shared->interval.count());
    while (shared->stop.waitFor(shared->watch.descriptor(), timeout)) {
        // When takeEvents() answers false, the thread goes back to waiting without a take-in.
        if (!notified || shared->watch.takeEvents()) {
            takeIn(*shared, notified && shared->watch.rewritten());
        }
    }
}

void ProfileWatcher::takeIn(const Shared& shared, bool rewritten) {
    try {
        shared.takeIn(shared.stop, rewritten);
    } catch (...) {
        // Nothing on this thread could handle it; the next change is taken in as usual.
    }
}
