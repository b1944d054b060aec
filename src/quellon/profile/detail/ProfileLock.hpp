// ProfileLock is the exclusive lock that every writer of a profile holds while it saves: an
// flock() on a lock file that exists only for the save, ".<name>.lock" beside the profile's target
// (after symbolic links; shortened by SiblingName where it would be too long). The lock file is
// made unnamed, set up and locked, then linked in, so it appears whole and already held (S1); it
// is opened for reading and writing, and only those who may change the profile may do that (L1,
// ProfileWriters). A writer waits for a holder within the wait limit (L2). A lock file that a
// killed save left is taken over by the next save, which then removes the temporary file recorded
// in it (C1). Lock files are recognised by their owner (a writer, or this process's user), their
// single name, their size (at most 4 KiB) and their content (the lock's own first line, nothing,
// or NUL bytes); any other file that has the name is never waited for nor removed, and the save
// fails at once (EEXIST, L3). The rules are those of profile/OProfile.hpp. Owned by the save that
// takes it; the object releases the lock when it ends (the name is removed while the lock is
// still held, then the file closed), and the kernel drops it when the holder dies. The wait limit
// is an atomic setting shared by every thread.
#pragma once

#include "quellon/platform/DirectoryHandle.hpp"
#include "quellon/platform/FileLocation.hpp"
#include "quellon/profile/detail/ProfileFailure.hpp"
#include "quellon/profile/detail/ProfileTemporary.hpp"

#include <chrono>
#include <string>
#include <sys/stat.h>

namespace vos {

class ProfileWriters;

class ProfileLock {
public:
    /// How long acquire() waits for a lock held by another by default.
    static constexpr std::chrono::milliseconds defaultWaitLimit{5000};

    ProfileLock() = default;
    /// Releases the lock: removes the lock file's name, then closes it.
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    /// Takes the lock of the profile whose file (symbolic links resolved) is target and whose
    /// writers are writers, waiting at most wait for a holder. False, with failure() set, when
    /// another holds it for longer (EWOULDBLOCK), a lock file of a writer cannot be opened for
    /// that long (EACCES), the name is taken by a file that is no lock file of a writer (EEXIST,
    /// at once), or the lock file cannot be made (the cause of the failing call).
    [[nodiscard]] bool acquire(const FileLocation& target, const ProfileWriters& writers,
                               std::chrono::milliseconds wait);
    /// Records the temporary file of the save in the lock file (before that file gets a name);
    /// false with errno set.
    [[nodiscard]] bool record(const ProfileTemporary::Record& temporary);
    /// Why acquire() failed.
    [[nodiscard]] const ProfileFailure& failure() const { return failure_; }

    /// The name of the lock file of the profile whose file is called targetName, in a folder
    /// whose names have at most limit bytes.
    [[nodiscard]] static std::string lockNameOf(const std::string& targetName, std::size_t limit);
    /// The longest acquire() waits in a flush; tests lower it.
    static void setWaitLimit(std::chrono::milliseconds limit);
    [[nodiscard]] static std::chrono::milliseconds waitLimit();

private:
    /// What a look at an existing name found.
    enum class Found {
        Opened,     ///< a lock file of a writer, now open
        Gone,       ///< nothing any more: try again
        Foreign,    ///< a file that is no lock file of a writer
        Unopenable, ///< a writer's lock file that this process may not open (yet)
        Failed,     ///< an error, in failure_
    };
    /// What an attempt to make the lock file gave.
    enum class Made {
        Held,   ///< made, linked in and held
        Taken,  ///< the name exists
        Failed, ///< an error, in failure_
    };

    /// Makes the lock file, held, under the lock's name.
    Made create(const ProfileWriters& writers);
    /// Makes it unnamed and links it in.
    Made createUnnamed(int descriptor, const ProfileWriters& writers);
    /// Makes it under its name at once, where unnamed files are not supported.
    Made createNamed(const ProfileWriters& writers);
    /// Opens the file that has the lock's name, when it is a lock file of a writer.
    Found openExisting(const ProfileWriters& writers, int& descriptor);
    /// Whether the file open as descriptor, which has the lock's name, is a writer's lock file.
    Found examine(int descriptor, const ProfileWriters& writers);
    /// Records errno as the failure; answers Failed.
    Found failed();
    /// Polls for the lock on descriptor until the deadline; false with failure_ set.
    bool lockBefore(int descriptor, std::chrono::steady_clock::time_point deadline);
    /// True when the lock's name still names the file open as descriptor.
    [[nodiscard]] bool stillNames(int descriptor) const;
    /// Takes over the lock file of a killed save, held now: removes the temporary file it
    /// records and makes the file this save's (C1).
    void takeOver(const FileLocation& target, const ProfileWriters& writers);
    /// Records cause as the failure of acquire(); answers false.
    bool fail(int cause);

    DirectoryHandle folder_;
    std::string name_;
    std::string path_;
    int descriptor_ = -1;
    ProfileFailure failure_;
};

} // namespace vos
