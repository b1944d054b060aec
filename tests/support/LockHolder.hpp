// LockHolder is a child process that takes an exclusive flock on a file and holds it until the
// object ends, for tests of the save lock. Owned by one test; not locked.
#pragma once

#include "tests/support/ChildProcess.hpp"

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

/// A process that holds a lock until the test ends: it reports on ready once it has it (one
/// byte, 'y'; 'n' when it could not take it) and then waits for the release channel to close.
class LockHolder {
public:
    /// The child opens path with flags as user (0: unchanged) and takes an exclusive flock.
    LockHolder(const std::string& path, int flags, uid_t user) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            return;
        }
        child_ = std::make_unique<ChildProcess>([&] {
            ::close(ready[0]);
            ::close(release[1]);
            const bool dropped = user == 0 || setuid(user) == 0;
            const int descriptor = dropped ? ::open(path.c_str(), flags | O_CLOEXEC) : -1;
            const bool locked = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
            static_cast<void>(write(ready[1], locked ? "y" : "n", 1));
            char ignored = 0;
            static_cast<void>(read(release[0], &ignored, 1));
            return 0;
        });
        ::close(ready[1]);
        ::close(release[0]);
        char answer = 0;
        locked_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        release_ = release[1];
    }
    ~LockHolder() {
        if (release_ >= 0) {
            ::close(release_);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    [[nodiscard]] bool locked() const { return locked_; }
    /// Kills the holder and waits for it.
    void kill() {
        child_->killNow();
        static_cast<void>(child_->wait());
    }

private:
    std::unique_ptr<ChildProcess> child_;
    int release_ = -1;
    bool locked_ = false;
};
