#include "profile/CaseFold.hpp"

#include <cstring>

namespace vos {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

/// The eight bytes of word with each ASCII upper-case letter turned into lower case.
std::uint64_t lowerWord(std::uint64_t word) {
    const std::uint64_t seven = word & ~highBits;
    const std::uint64_t aboveZ = seven + (0x7F - 'Z') * ones;
    const std::uint64_t fromA = seven + (0x80 - 'A') * ones;
    const std::uint64_t upper = (fromA ^ aboveZ) & ~word & highBits;
    return word | (upper >> 2);
}

/// A strong 64-bit finaliser: every input bit affects every output bit.
std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDULL;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ULL;
    value ^= value >> 33;
    return value;
}

/// Up to eight bytes of text from start, zero-padded, as one word.
std::uint64_t loadWord(const char* start, std::size_t count) {
    std::uint64_t word = 0;
    std::memcpy(&word, start, count < 8 ? count : 8);
    return word;
}

} // namespace

std::uint64_t CaseFold::hash(std::string_view text) {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL ^ text.size();
    for (std::size_t at = 0; at < text.size(); at += 8) {
        const std::uint64_t word = lowerWord(loadWord(text.data() + at, text.size() - at));
        state = (state ^ word) * 0x9FB21C651E98DF25ULL;
        state ^= state >> 29;
    }
    return mix(state);
}

bool CaseFold::equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::uint64_t CaseFold::combine(std::uint64_t hash, std::uint64_t number) {
    return mix(hash ^ (number * 0x9E3779B97F4A7C15ULL));
}

} // namespace vos
