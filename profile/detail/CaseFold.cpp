#include "profile/detail/CaseFold.hpp"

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

/// The eight bytes at start as one word.
std::uint64_t loadWord(const char* start) {
    std::uint64_t word;
    std::memcpy(&word, start, sizeof word);
    return word;
}

/// The last count (1 to 7) bytes of text, which is size bytes long, zero-padded as one word.
std::uint64_t loadTail(const char* text, std::size_t size, std::size_t count) {
    if (size >= 8) {
        // One load of the last eight bytes, shifted: cheaper than assembling the bytes.
        return loadWord(text + size - 8) >> (8 * (8 - count));
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[size - count + i]))
                << (8 * i);
    }
    return word;
}

/// Folds one word of text into the hash state.
std::uint64_t foldWord(std::uint64_t state, std::uint64_t word) {
    state = (state ^ lowerWord(word)) * 0x9FB21C651E98DF25ULL;
    return state ^ (state >> 29);
}

} // namespace

std::uint64_t CaseFold::hash(std::string_view text, std::uint64_t seed) {
    std::uint64_t state = (0x9E3779B97F4A7C15ULL * (seed + 1)) ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        state = foldWord(state, loadWord(text.data() + at));
    }
    if (at < text.size()) {
        state = foldWord(state, loadTail(text.data(), text.size(), text.size() - at));
    }
    // One more multiplication carries every bit into the high half.
    return (state ^ (state >> 32)) * 0xD6E8FEB86659FD93ULL;
}

bool CaseFold::equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t at = 0;
    for (; at + 8 <= a.size(); at += 8) {
        if (lowerWord(loadWord(a.data() + at)) != lowerWord(loadWord(b.data() + at))) {
            return false;
        }
    }
    return at == a.size() || lowerWord(loadTail(a.data(), a.size(), a.size() - at)) ==
                                 lowerWord(loadTail(b.data(), b.size(), b.size() - at));
}

} // namespace vos
