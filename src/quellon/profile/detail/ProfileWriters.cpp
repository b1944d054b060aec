/*
 * Answers who could change a profile, and which mode its lock file gets, from one stat result. The
 * constructor copies the ids and the two write bits, so later changes to the file are not noticed.
 * Group membership is asked only when no simpler rule has decided.
 */
#include "quellon/profile/detail/ProfileWriters.hpp"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vos {

namespace {

/// True when this process has group among its groups.
bool processIsMember(gid_t group) {
    if (getegid() == group) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    // A failed call gives -1, so the loop below does not run and the answer is no.
    const int got = groups.empty() ? 0 : getgroups(count, groups.data());
    for (int at = 0; at < got; ++at) {
        if (groups[static_cast<std::size_t>(at)] == group) {
            return true;
        }
    }
    return false;
}

/// True when the user database knows user as a member of group (primary or supplementary).
bool userIsMember(uid_t user, gid_t group) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit. The buffer doubles from 4096 bytes up to 1 MiB, after
    // which found stays null. The strings of entry lie in buffer, which must therefore outlive the
    // use of pw_name below.
    while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1U << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr) {
        return false;
    }
    if (found->pw_gid == group) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        // A short array makes getgrouplist store the needed count; without a larger count,
        // retrying could loop forever.
        if (count <= static_cast<int>(groups.size())) {
            return false;
        }
        groups.resize(static_cast<std::size_t>(count));
    }
    for (int at = 0; at < count; ++at) {
        if (groups[static_cast<std::size_t>(at)] == group) {
            return true;
        }
    }
    return false;
}

} // namespace

ProfileWriters::ProfileWriters(const struct stat& profile)
    : owner_(profile.st_uid)
    , group_(profile.st_gid)
    , groupWrites_((profile.st_mode & S_IWGRP) != 0)
    , othersWrite_((profile.st_mode & S_IWOTH) != 0) {}

bool ProfileWriters::includes(uid_t user) const {
    if (user == 0 || user == owner_ || othersWrite_) {
        return true;
    }
    if (!groupWrites_) {
        return false;
    }
    // This process is judged by the groups it really runs with, which can differ from the
    // database.
    return user == geteuid() ? processIsMember(group_) : userIsMember(user, group_);
}

bool ProfileWriters::mayHaveMade(uid_t user) const {
    return user == geteuid() || includes(user);
}

mode_t ProfileWriters::lockMode(gid_t lockGroup) const {
    // A profile of mode 0664 gives 0660 when the lock has its group, otherwise 0600.
    return static_cast<mode_t>(S_IRUSR | S_IWUSR |
                               (groupWrites_ && lockGroup == group_ ? S_IRGRP | S_IWGRP : 0) |
                               (othersWrite_ ? S_IROTH | S_IWOTH : 0));
}

} // namespace vos
