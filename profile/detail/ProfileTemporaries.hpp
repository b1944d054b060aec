// ProfileTemporaries names the temporary files of a profile's saves and removes those left by
// saves whose process was killed. A temporary file is ".<name>.<pid>.XXXXXX" next to the profile's
// target (name: the target's file name, pid: the saving process, XXXXXX: six characters that
// mkostemp chooses); nothing else in the folder is ever touched. No state; callers hold the
// profile's ProfileLock around removeStale(), so no save of a running process is in between.
#pragma once

#include <string>
#include <sys/types.h>

namespace vos {

class ProfileTemporaries {
public:
    ProfileTemporaries() = delete;

    /// The mkostemp template of a temporary file of the profile at target made by process pid.
    [[nodiscard]] static std::string templateFor(const std::string& target, pid_t pid);
    /// Removes the temporary files of the profile at target whose process no longer runs.
    static void removeStale(const std::string& target);
};

} // namespace vos
