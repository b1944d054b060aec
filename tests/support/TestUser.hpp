// TestUser is a user that a child process of a test becomes, to act as another user than the
// test's own (root): a user id, a primary group and supplementary groups, none of which needs an
// entry in the user databases. Plain value; no locking.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

struct TestUser {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups; ///< supplementary groups

    /// Makes the calling process this user (groups first, the user id last); false when the
    /// system refuses, as it does when the process is not privileged.
    [[nodiscard]] bool become() const {
        return setgroups(groups.size(), groups.data()) == 0 && setgid(group) == 0 &&
               setuid(user) == 0;
    }
};
