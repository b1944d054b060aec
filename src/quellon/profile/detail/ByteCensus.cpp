#include "quellon/profile/detail/ByteCensus.hpp"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUELLON_CENSUS_X86 1
#endif

namespace vos {

namespace {

using Counts = ByteCensus::Counts;

/// The bytes read in one step, one bit of a map word each.
constexpr std::size_t stepBytes = 64;

/// What one step of 64 bytes found: one bit per byte in each mask.
struct Block {
    std::uint64_t marks;    // LF, CR and "="
    std::uint64_t equals;   // "="
    std::uint64_t brackets; // "["
    std::uint64_t cr;       // CR, nonzero when one occurs
    std::uint64_t nul;      // NUL, nonzero when one occurs
};

/// Takes the block of the step that starts at byte 64 * word into counts and, when given, marks.
void take(const Block& block, std::size_t word, std::uint64_t* marks, Counts& counts) {
    if (marks != nullptr) {
        marks[word] = block.marks;
    }
    counts.equals += static_cast<std::size_t>(std::popcount(block.equals));
    counts.brackets += static_cast<std::size_t>(std::popcount(block.brackets));
    counts.cr = counts.cr || block.cr != 0;
    counts.nul = counts.nul || block.nul != 0;
}

/// Runs read over the text 64 bytes a step; the last, shorter step reads a copy padded with
/// blanks, which no mask marks. Inlined into each method, so that read is too.
template <Block (*read)(const char*)>
[[gnu::always_inline]] inline Counts scanSteps(const char* text, std::size_t size,
                                               std::uint64_t* marks) {
    Counts counts;
    std::size_t at = 0;
    for (; size - at >= stepBytes; at += stepBytes) {
        take(read(text + at), at / stepBytes, marks, counts);
    }
    if (at < size) {
        char tail[stepBytes];
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, text + at, size - at);
        take(read(tail), at / stepBytes, marks, counts);
    }
    return counts;
}

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;

/// The high bit of each byte of word that equals c, and no other bit (exact: no carries between
/// bytes, since the sum is taken over the low seven bits only).
std::uint64_t bytesEqual(std::uint64_t word, unsigned char c) {
    const std::uint64_t diff = word ^ (ones * c);
    return ~(((diff & lows) + lows) | diff) & ~lows;
}

/// The high bits of the eight bytes of bits (no other bit set) as the eight low bits, byte i's in
/// bit i: the multiplication moves bit 8i + 7 to bit 56 + i, and no two of its partial products
/// meet.
std::uint64_t packHighBits(std::uint64_t bits) {
    return ((bits >> 7) * 0x0102040810204080ULL) >> 56;
}

Block readWords(const char* at) {
    Block block{};
    for (unsigned part = 0; part < stepBytes / 8; ++part) {
        std::uint64_t word = 0;
        std::memcpy(&word, at + 8 * part, sizeof word);
        const std::uint64_t equals = bytesEqual(word, '=');
        const std::uint64_t cr = bytesEqual(word, '\r');
        const unsigned shift = 8 * part;
        block.marks |= packHighBits(bytesEqual(word, '\n') | cr | equals) << shift;
        block.equals |= packHighBits(equals) << shift;
        block.brackets |= packHighBits(bytesEqual(word, '[')) << shift;
        block.cr |= cr;
        block.nul |= bytesEqual(word, '\0');
    }
    return block;
}

Counts scanWords(const char* text, std::size_t size, std::uint64_t* marks) {
    return scanSteps<readWords>(text, size, marks);
}

#ifdef QUELLON_CENSUS_X86

/// The mask of the bytes of block that equal c.
std::uint64_t maskSse2(__m128i block, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

Block readSse2(const char* at) {
    Block block{};
    for (unsigned part = 0; part < stepBytes / 16; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        const std::uint64_t equals = maskSse2(bytes, '=');
        const std::uint64_t cr = maskSse2(bytes, '\r');
        const unsigned shift = 16 * part;
        block.marks |= (maskSse2(bytes, '\n') | cr | equals) << shift;
        block.equals |= equals << shift;
        block.brackets |= maskSse2(bytes, '[') << shift;
        block.cr |= cr;
        block.nul |= maskSse2(bytes, '\0');
    }
    return block;
}

Counts scanSse2(const char* text, std::size_t size, std::uint64_t* marks) {
    return scanSteps<readSse2>(text, size, marks);
}

/// The mask of the bytes of block that equal c.
__attribute__((target("avx2"))) std::uint64_t maskAvx2(__m256i block, char c) {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(c))));
}

__attribute__((target("avx2"))) Block readAvx2(const char* at) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const std::uint64_t equals = maskAvx2(low, '=') | maskAvx2(high, '=') << 32;
    const std::uint64_t cr = maskAvx2(low, '\r') | maskAvx2(high, '\r') << 32;
    const std::uint64_t lf = maskAvx2(low, '\n') | maskAvx2(high, '\n') << 32;
    return Block{lf | cr | equals, equals, maskAvx2(low, '[') | maskAvx2(high, '[') << 32, cr,
                 maskAvx2(low, '\0') | maskAvx2(high, '\0')};
}

__attribute__((target("avx2"))) Counts scanAvx2(const char* text, std::size_t size,
                                                std::uint64_t* marks) {
    return scanSteps<readAvx2>(text, size, marks);
}

#endif

} // namespace

ByteCensus::Counts ByteCensus::scan(const char* text, std::size_t size, Method method,
                                    std::uint64_t* marks) {
    switch (method) {
#ifdef QUELLON_CENSUS_X86
    case Method::Avx2:
        return scanAvx2(text, size, marks);
    case Method::Sse2:
        return scanSse2(text, size, marks);
#endif
    default:
        return scanWords(text, size, marks);
    }
}

bool ByteCensus::runs(Method method) {
#ifdef QUELLON_CENSUS_X86
    switch (method) {
    case Method::Avx2:
        return __builtin_cpu_supports("avx2");
    case Method::Sse2:
        return __builtin_cpu_supports("sse2");
    case Method::Word:
        return true;
    }
#endif
    return method == Method::Word;
}

ByteCensus::Method ByteCensus::fastest() {
    static const Method method = runs(Method::Avx2)   ? Method::Avx2
                                 : runs(Method::Sse2) ? Method::Sse2
                                                      : Method::Word;
    return method;
}

} // namespace vos
