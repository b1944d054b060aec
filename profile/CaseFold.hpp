// CaseFold holds the ASCII case-insensitive hashing and comparison of section and entry names.
// It has no state; every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace vos {

class CaseFold {
public:
    CaseFold() = delete;

    /// The byte with ASCII upper-case letters turned into lower case; other bytes unchanged.
    [[nodiscard]] static char lower(char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    /// A 64-bit hash of text that is equal for texts differing only in ASCII letter case.
    [[nodiscard]] static std::uint64_t hash(std::string_view text);
    /// Whole-text equality ignoring ASCII letter case.
    [[nodiscard]] static bool equal(std::string_view a, std::string_view b);
    /// Combines a hash with a small number (a section's index) into a new hash.
    [[nodiscard]] static std::uint64_t combine(std::uint64_t hash, std::uint64_t number);
};

} // namespace vos
