// ProfileTemporaries names the temporary files of a profile's saves and removes those left by
// saves whose process was killed. A temporary file is ".<name>.<pid>.XXXXXX" in the folder of the
// profile's target (name: the target's file name, pid: the saving process, XXXXXX: six random
// letters and digits); nothing else in the folder is ever touched. No state; callers hold the
// profile's ProfileLock around removeStale(), so no save of a running process is in between.
#pragma once

#include "platform/FileLocation.hpp"

#include <string>
#include <sys/types.h>

namespace vos {

class ProfileTemporaries {
public:
    ProfileTemporaries() = delete;

    /// A new temporary file name, with a fresh random part, for the profile whose file is called
    /// targetName, made by process pid.
    [[nodiscard]] static std::string newName(const std::string& targetName, pid_t pid);
    /// Removes the temporary files of the profile at target whose process no longer runs.
    static void removeStale(const FileLocation& target);
};

} // namespace vos
