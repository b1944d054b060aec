// ProfileTemporary is the temporary file of one save (S2 of profile/OProfile.hpp): made in the
// folder of the profile's target without a name (O_TMPFILE) where the file system allows it, so
// that a save killed while it writes leaves nothing, and otherwise under a fresh name of its own.
// Before the file gets a name its device and inode number and the random part of its name are
// recorded in the save's lock file; a file made under its name at once has the name reserved
// there before it is made and its inode recorded right after. So the next save can tell, without
// doubt, a temporary file of a killed save from every other file and remove exactly that one
// (C1). A temporary that was not renamed over the profile is removed when the object ends. Owned
// by one save, which holds the profile's ProfileLock for its whole life; not locked.
#pragma once

#include "quellon/platform/FileLocation.hpp"

#include <cstdint>
#include <string>

namespace vos {

class ProfileLock;
class ProfileWriters;

class ProfileTemporary {
public:
    /// What a save records of its temporary file before the file gets a name.
    struct Record {
        std::uint64_t device = 0; ///< 0 with inode 0: the name is reserved, the file not yet made
        std::uint64_t inode = 0;
        std::string unique; ///< the random part of the name (letters and digits)
    };

    /// The temporary file of a save of the profile at target under lock; nothing is made yet.
    /// Both must outlive the object.
    ProfileTemporary(const FileLocation& target, ProfileLock& lock);
    /// Removes the file when it has a name and was not renamed over the profile, and closes it.
    ~ProfileTemporary();
    ProfileTemporary(const ProfileTemporary&) = delete;
    ProfileTemporary& operator=(const ProfileTemporary&) = delete;

    /// Makes the file, open for reading and writing: unnamed where the folder's file system
    /// supports that, otherwise under a fresh name, recorded first. False with errno set.
    [[nodiscard]] bool create();
    /// The descriptor to write the content through; -1 before create().
    [[nodiscard]] int descriptor() const { return descriptor_; }
    /// Gives an unnamed file a fresh name in the folder, recorded in the lock file first; a named
    /// one keeps its name. False with errno set.
    [[nodiscard]] bool name();
    /// The file's name in the folder; empty while it has none.
    [[nodiscard]] const std::string& fileName() const { return name_; }
    /// Renames the named file over the target; false with errno set.
    [[nodiscard]] bool renameOverTarget();

    /// The name of a temporary file of the profile whose file is called targetName, with the
    /// random part unique, in a folder whose names have at most limit bytes.
    [[nodiscard]] static std::string nameOf(const std::string& targetName,
                                            const std::string& unique, std::size_t limit);
    /// Removes the temporary file that a killed save of the profile at target recorded, when the
    /// name it gives is still that very file: a regular file with the recorded device and inode
    /// (any, for a name reserved before its file was made), no other name, owned by one of
    /// writers (or by this process's user). Nothing else is ever removed.
    static void removeLeftover(const FileLocation& target, const Record& record,
                               const ProfileWriters& writers);

private:
    /// Makes the file under a fresh name, reserved in the lock first and recorded with its inode
    /// right after; false with errno set.
    bool createNamed();
    /// Records the file as it would be called with unique in the lock; false with errno set.
    bool record(const std::string& unique);

    const FileLocation& target_;
    ProfileLock& lock_;
    int descriptor_ = -1;
    std::string name_;
    bool renamed_ = false;
};

} // namespace vos
