// ProfileLock is the exclusive advisory lock that every writer of a profile file holds while it
// saves: a flock() on a lock file of its own, ".<name>.lock" next to the profile's target (after
// symbolic links). The lock file is opened for reading and writing and is created with read and
// write bits for the owner and for those classes that may write the profile, so someone who may
// only read the profile cannot take the lock and hold up its writers. The lock lives exactly as
// long as the ProfileLock object: its descriptor is closed, and the lock dropped, when the object
// ends, whatever way the save ended; the kernel drops it as well when the holder dies. The lock
// file stays in the folder; it is never the profile. acquire() waits at most waitLimit() for a
// lock held by another, then fails with EWOULDBLOCK. Owned by the save that takes it; the wait
// limit is an atomic setting shared by every thread.
#pragma once

#include "platform/FileLocation.hpp"
#include "profile/detail/ProfileFailure.hpp"

#include <chrono>
#include <string>

namespace vos {

class ProfileLock {
public:
    /// How long acquire() waits for a lock held by another by default.
    static constexpr std::chrono::milliseconds defaultWaitLimit{5000};

    ProfileLock() = default;
    /// Releases the lock.
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    /// Takes the lock of the profile whose file (symbolic links resolved) is target, creating the
    /// lock file in target's directory when it is missing. False, with failure() set, when the
    /// lock file cannot be opened (no permission, a symbolic link in its place) or another
    /// holds the lock for longer than waitLimit() (EWOULDBLOCK).
    [[nodiscard]] bool acquire(const FileLocation& target);
    /// Why acquire() failed.
    [[nodiscard]] const ProfileFailure& failure() const { return failure_; }

    /// The name of the lock file of the profile whose file is called targetName.
    [[nodiscard]] static std::string lockNameOf(const std::string& targetName);
    /// The longest acquire() waits; tests lower it.
    static void setWaitLimit(std::chrono::milliseconds limit);
    [[nodiscard]] static std::chrono::milliseconds waitLimit();

private:
    /// Opens the lock file called name in folder, creating it with mode when missing; -1 with
    /// failure_ (at path) set.
    int openLockFile(const DirectoryHandle& folder, const std::string& name,
                     const std::string& path, unsigned mode);
    /// Polls for the lock on descriptor until the deadline; false with failure_ set.
    bool lockBefore(int descriptor, const std::string& path,
                    std::chrono::steady_clock::time_point deadline);

    int descriptor_ = -1;
    ProfileFailure failure_;
};

} // namespace vos
