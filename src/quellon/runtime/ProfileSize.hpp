/// \file
/// ProfileSize holds the size bound of profile files, for the code that reaches profiles only
/// through the component (hosts, the settings library, qconfig), so that they can refuse an input
/// that no profile could hold while they read it instead of after. No state; any thread.
#pragma once

#include <cstdint>

/// The size bound of profile files.
class ProfileSize {
public:
    ProfileSize() = delete;

    /// The largest profile that is opened or saved, 4 GiB - 1 bytes: line lengths and counts are
    /// held in 32 bits. No value or line longer than this can be saved.
    static constexpr std::uint64_t largest = UINT32_MAX;
};
