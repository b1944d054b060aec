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
    /// A 64-bit hash of text, equal for texts that differ only in ASCII letter case; a different
    /// seed (an entry name is hashed with its section's hash) gives an unrelated hash. The high 32
    /// bits are the best mixed.
    [[nodiscard]] static std::uint64_t hash(std::string_view text, std::uint64_t seed = 0);
    /// Whole-text equality ignoring ASCII letter case.
    [[nodiscard]] static bool equal(std::string_view a, std::string_view b);
};

} // namespace vos
