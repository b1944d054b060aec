// WritePermission probes whether qconfig may change its profile before the first change: not
// opened read-only, and the folder of the file that the path finally names (symbolic links
// followed) writable and searchable, so that a save can replace the file there. The folder is
// probed once per run. Owned by ProfileWrites; used by one thread, not locked.
#pragma once

#include <string>
#include <utility>

namespace qconfig {

class WritePermission {
public:
    /// The permission to change file; readOnly refuses every change.
    WritePermission(std::string file, bool readOnly)
        : file_(std::move(file))
        , readOnly_(readOnly) {}

    /// Throws a CommandFailure with status 3, naming the cause, unless the profile may be
    /// changed.
    void check();

private:
    const std::string file_;
    const bool readOnly_;
    bool checked_ = false;
};

} // namespace qconfig
