/*
 * Refuses a change early, with a message naming the cause, by testing the read-only flag and then
 * the target's folder.
 */
#include "tools/qconfig/WritePermission.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include "quellon/platform/FileLocation.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace qconfig {

namespace {

/// The file that file finally names, symbolic links followed; the file itself when a link
/// cannot be followed.
FileLocation targetOf(const std::string& file) {
    FileLocation location = FileLocation::of(file);
    FileLocation target = location.resolved();
    // The moves are needed because the conditional would otherwise copy the chosen local.
    return target.valid() ? std::move(target) : std::move(location);
}

} // namespace

void WritePermission::check() {
    if (readOnly_) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": opened read-only");
    }
    if (checked_) {
        return;
    }
    const FileLocation target = targetOf(file_);
    // Replacing a file changes its folder, so the rights of the folder count here, not those of
    // the file.
    if (!target.valid() || !target.directory().accessible(W_OK | X_OK)) {
        throw CommandFailure(ExitStatus::Failure, "cannot write " + file_ + ": its directory " +
                                                      target.directoryPath() + ": " +
                                                      std::strerror(errno));
    }
    // Set only after a success, so a refused check probes again on the next call.
    checked_ = true;
}

} // namespace qconfig
