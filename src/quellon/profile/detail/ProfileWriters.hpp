// ProfileWriters is the rule of who may change a profile, taken from the file's owner, group and
// permission bits at one moment: root, the owner (who may always give himself the right), the
// members of the group when the group may write it, everyone when others may write it. The save
// lock asks it whose lock files to respect and which permission bits a lock file gets. A plain
// value made for one save; no lock.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace vos {

class ProfileWriters {
public:
    /// The writers of a profile whose status (stat) is profile.
    explicit ProfileWriters(const struct stat& profile);

    /// True when user may change the profile. For a user other than this process's, group
    /// membership is looked up in the user and group databases; one that cannot be looked up
    /// counts as no member.
    [[nodiscard]] bool includes(uid_t user) const;
    /// True when a file owned by user may be one that a save of the profile made: user is one of
    /// the writers, or this process's own (whose earlier saves may have made it).
    [[nodiscard]] bool mayHaveMade(uid_t user) const;
    /// The permission bits of a lock file whose group is lockGroup: read and write for its owner,
    /// for its group when that is the profile's group and the group may write the profile, and
    /// for the others when they may write it; nothing for anyone else, so that only a writer can
    /// open it.
    [[nodiscard]] mode_t lockMode(gid_t lockGroup) const;

    [[nodiscard]] uid_t owner() const { return owner_; }
    [[nodiscard]] gid_t group() const { return group_; }

private:
    uid_t owner_;
    gid_t group_;
    bool groupWrites_;
    bool othersWrite_;
};

} // namespace vos
