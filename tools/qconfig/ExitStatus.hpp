// ExitStatus names the exit statuses of qconfig, the contract that scripts rely on. Besides
// these, a batch stopped by SIGINT or SIGTERM exits with 128 + the signal's number.
#pragma once

namespace qconfig {

enum class ExitStatus : int {
    Success = 0,
    /// A key or section that does not exist.
    NotFound = 1,
    /// A command line, or a batch line, that qconfig cannot understand.
    Usage = 2,
    /// A profile that cannot be opened or written, a value or name it refuses, or a component
    /// library that cannot be loaded.
    Failure = 3,
};

} // namespace qconfig
