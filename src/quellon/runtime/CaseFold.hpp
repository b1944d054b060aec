/// \file
/// CaseFold is the one home of ASCII letter-case folding: the lower-case form of a byte or a
/// text, equality without regard to ASCII case, and a hash that such equal texts share, eight
/// bytes at a time, fast enough for the profile's name lookups. Bytes other than 'A' to 'Z' are
/// never changed. It has no state; every function may be called from any thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

/// ASCII letter-case folding of bytes and texts, as plain functions.
class CaseFold {
public:
    CaseFold() = delete;

    /// c with an ASCII upper-case letter turned into lower case; other bytes unchanged.
    [[nodiscard]] static constexpr char lower(char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    /// A copy of text with its ASCII upper-case letters in lower case.
    [[nodiscard]] static std::string lowered(std::string_view text) {
        std::string folded(text);
        lowerInPlace(folded);
        return folded;
    }
    /// Turns the ASCII upper-case letters of text into lower case, in place.
    static void lowerInPlace(std::string& text) {
        for (char& c : text) {
            c = lower(c);
        }
    }
    /// Whole-text equality ignoring ASCII letter case (other bytes compared exactly).
    [[nodiscard]] static bool equal(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        std::size_t at = 0;
        for (; at + 8 <= a.size(); at += 8) {
            if (!equalWords(loadWord(a.data() + at), loadWord(b.data() + at))) {
                return false;
            }
        }
        return at == a.size() || equalWords(loadTail(a.data(), a.size(), a.size() - at),
                                            loadTail(b.data(), b.size(), b.size() - at));
    }
    /// A 64-bit hash of text, equal for texts that differ only in ASCII letter case; a different
    /// seed (an entry name is hashed with its section's hash) gives an unrelated hash. The high
    /// 32 bits are the best mixed.
    [[nodiscard]] static std::uint64_t hash(std::string_view text, std::uint64_t seed = 0) {
        std::uint64_t state = (0x9E3779B97F4A7C15ULL * (seed + 1)) ^ text.size();
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            state = mix(state, loadWord(text.data() + at));
        }
        if (at < text.size()) {
            state = mix(state, loadTail(text.data(), text.size(), text.size() - at));
        }
        // One more multiplication carries every bit into the high half.
        return (state ^ (state >> 32)) * 0xD6E8FEB86659FD93ULL;
    }

private:
    static constexpr std::uint64_t ones = 0x0101010101010101ULL;
    static constexpr std::uint64_t highBits = 0x8080808080808080ULL;

    /// The eight bytes of word with each ASCII upper-case letter turned into lower case: a byte
    /// gains 0x20 exactly when its low seven bits lie from 'A' to 'Z' and its high bit is clear.
    static constexpr std::uint64_t lowerWord(std::uint64_t word) {
        const std::uint64_t seven = word & ~highBits;
        const std::uint64_t aboveZ = seven + (0x7F - 'Z') * ones;
        const std::uint64_t fromA = seven + (0x80 - 'A') * ones;
        const std::uint64_t upper = (fromA ^ aboveZ) & ~word & highBits;
        return word | (upper >> 2);
    }
    /// True when two words of text are equal ignoring ASCII case; a name is mostly looked up in
    /// the spelling it was stored in, so the words are folded only when they differ.
    static constexpr bool equalWords(std::uint64_t a, std::uint64_t b) {
        return a == b || lowerWord(a) == lowerWord(b);
    }
    /// The eight bytes at start as one word.
    static std::uint64_t loadWord(const char* start) {
        std::uint64_t word;
        std::memcpy(&word, start, sizeof word);
        return word;
    }
    /// The last count (1 to 7) bytes of text, which is size bytes long, zero-padded as one word.
    static std::uint64_t loadTail(const char* text, std::size_t size, std::size_t count) {
        if constexpr (std::endian::native != std::endian::little) {
            // The loads below place the bytes by little-endian order; elsewhere, one at a time.
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const auto byte = static_cast<unsigned char>(text[size - count + i]);
                word |= static_cast<std::uint64_t>(byte) << (8 * i);
            }
            return word;
        }
        if (size >= 8) {
            // One load of the last eight bytes, shifted: cheaper than assembling the bytes.
            return loadWord(text + size - 8) >> (8 * (8 - count));
        }
        // A short text is the whole tail (count == size): two loads that overlap in its middle
        // give every byte at its place, since an overlapping byte is the same in both.
        if (size >= 4) {
            return loadPart<std::uint32_t>(text) |
                   (loadPart<std::uint32_t>(text + size - 4) << (8 * (size - 4)));
        }
        if (size >= 2) {
            return loadPart<std::uint16_t>(text) |
                   (loadPart<std::uint16_t>(text + size - 2) << (8 * (size - 2)));
        }
        return static_cast<unsigned char>(text[0]);
    }
    /// The sizeof(Part) bytes at start as the low bytes of a word.
    template <typename Part>
    static std::uint64_t loadPart(const char* start) {
        Part part;
        std::memcpy(&part, start, sizeof part);
        return part;
    }
    /// Folds one word of text, case folded, into the hash state.
    static std::uint64_t mix(std::uint64_t state, std::uint64_t word) {
        state = (state ^ lowerWord(word)) * 0x9FB21C651E98DF25ULL;
        return state ^ (state >> 29);
    }
};
