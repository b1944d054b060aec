// quellon::FlushResult is the answer of Settings::flush: whether the changes reached the disk
// and, when they did not, the Error that says why. A plain value without locking.
#pragma once

#include "quellon/settings/Error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace quellon {

/// Saved, or the failure.
class FlushResult {
public:
    /// A save that reached the disk (or had nothing to write).
    FlushResult() = default;
    /// A save that failed for failure.
    explicit FlushResult(Error failure)
        : failure_(std::move(failure)) {}

    /// True when the changes reached the disk.
    [[nodiscard]] bool saved() const { return !failure_.has_value(); }
    /// saved().
    explicit operator bool() const { return saved(); }
    /// The cause (EWOULDBLOCK: locked by another process, EEXIST: the lock file's name taken by
    /// another file, ENOSPC: no space left on device, EROFS: read-only file system, ...); an
    /// empty code when saved.
    [[nodiscard]] std::error_code code() const {
        return failure_ ? failure_->code() : std::error_code();
    }
    /// "cannot write FILE: CAUSE"; empty when saved.
    [[nodiscard]] std::string message() const {
        return failure_ ? failure_->what() : std::string();
    }
    /// The file the failure concerns (the profile, its lock file or its folder); empty when saved.
    [[nodiscard]] std::filesystem::path file() const {
        return failure_ ? failure_->file() : std::filesystem::path();
    }
    /// The failure; empty when saved.
    [[nodiscard]] const std::optional<Error>& error() const { return failure_; }

private:
    std::optional<Error> failure_;
};

} // namespace quellon
