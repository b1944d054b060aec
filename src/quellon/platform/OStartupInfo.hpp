/// \file
/// OStartupInfo answers questions about how the running process was started, such as where its
/// executable lies. It keeps no state, so any number of them may be used from any thread.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <cstdint>

namespace vos {

/// How the running process was started.
class QUELLON_RUNTIME_API OStartupInfo {
public:
    /// Results of the queries; E_None is 0.
    enum TStartupError : std::int32_t { E_None = 0, E_NotAvailable = 1, E_BufferTooSmall = 2 };

    OStartupInfo() = default;

    /// Writes the absolute path of the running executable, NUL-terminated, into buffer, which
    /// holds size bytes, and answers E_None. The path is read from /proc/self/exe, so symbolic
    /// links on the way are resolved. Answers E_NotAvailable when the path cannot be read and
    /// E_BufferTooSmall when it does not fit with its NUL (or buffer is null); either way
    /// buffer holds the empty text if it has room for one byte.
    [[nodiscard]] TStartupError getExecutableFile(char* buffer, std::uint32_t size) const;
};

} // namespace vos
