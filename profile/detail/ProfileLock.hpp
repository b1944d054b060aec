// ProfileLock is the exclusive advisory lock that every writer of a profile file takes while it
// saves: a flock() on the file itself, which the kernel releases when the holder closes it or
// dies. Because a save replaces the file by renaming, acquire() checks after locking that the path
// still names the locked file and starts again when it does not. Owned by the flush that takes it.
#pragma once

#include <string>

namespace vos {

class ProfileLock {
public:
    ProfileLock() = default;
    /// Releases the lock.
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    /// Waits for and takes the lock on the file at path, creating the file when it is missing;
    /// false when the file cannot be opened or locked.
    [[nodiscard]] bool acquire(const std::string& path);
    /// The locked file, open for reading; -1 before acquire() succeeded.
    [[nodiscard]] int descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
};

} // namespace vos
