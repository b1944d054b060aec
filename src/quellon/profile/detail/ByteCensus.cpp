#include "quellon/profile/detail/ByteCensus.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUELLON_CENSUS_X86 1
#endif

namespace vos {

namespace {

using Counts = ByteCensus::Counts;

/// Counts the bytes of [at, end) one at a time: the tail that a wider step leaves.
void countBytes(const char* at, const char* end, Counts& counts) {
    for (; at < end; ++at) {
        counts.equals += static_cast<std::size_t>(*at == '=');
        counts.brackets += static_cast<std::size_t>(*at == '[');
        counts.cr = counts.cr || *at == '\r';
        counts.nul = counts.nul || *at == '\0';
    }
}

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;

/// The high bit of each byte of word that equals c, and no other bit (exact: no carries between
/// bytes, since the sum is taken over the low seven bits only).
std::uint64_t bytesEqual(std::uint64_t word, unsigned char c) {
    const std::uint64_t diff = word ^ (ones * c);
    return ~(((diff & lows) + lows) | diff) & ~lows;
}

Counts countWords(const char* text, std::size_t size) {
    Counts counts;
    const char* at = text;
    std::uint64_t special = 0;
    for (; size - static_cast<std::size_t>(at - text) >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        counts.equals += static_cast<std::size_t>(std::popcount(bytesEqual(word, '=')));
        counts.brackets += static_cast<std::size_t>(std::popcount(bytesEqual(word, '[')));
        special |= bytesEqual(word, '\r') | (bytesEqual(word, '\0') >> 1);
    }
    counts.cr = (special & ~lows) != 0;
    counts.nul = (special & (~lows >> 1)) != 0;
    countBytes(at, text + size, counts);
    return counts;
}

#ifdef QUELLON_CENSUS_X86

Counts countSse2(const char* text, std::size_t size) {
    Counts counts;
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i brackets = _mm_set1_epi8('[');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    __m128i crSeen = _mm_setzero_si128();
    __m128i nulSeen = _mm_setzero_si128();
    const char* at = text;
    for (; size - static_cast<std::size_t>(at - text) >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        counts.equals += static_cast<std::size_t>(
            std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, equals)))));
        counts.brackets += static_cast<std::size_t>(std::popcount(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, brackets)))));
        crSeen = _mm_or_si128(crSeen, _mm_cmpeq_epi8(block, cr));
        nulSeen = _mm_or_si128(nulSeen, _mm_cmpeq_epi8(block, nul));
    }
    counts.cr = _mm_movemask_epi8(crSeen) != 0;
    counts.nul = _mm_movemask_epi8(nulSeen) != 0;
    countBytes(at, text + size, counts);
    return counts;
}

__attribute__((target("avx2"))) Counts countAvx2(const char* text, std::size_t size) {
    Counts counts;
    const __m256i equals = _mm256_set1_epi8('=');
    const __m256i brackets = _mm256_set1_epi8('[');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i nul = _mm256_setzero_si256();
    __m256i crSeen = _mm256_setzero_si256();
    __m256i nulSeen = _mm256_setzero_si256();
    const char* at = text;
    for (; size - static_cast<std::size_t>(at - text) >= 32; at += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        counts.equals += static_cast<std::size_t>(std::popcount(
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, equals)))));
        counts.brackets += static_cast<std::size_t>(std::popcount(
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, brackets)))));
        crSeen = _mm256_or_si256(crSeen, _mm256_cmpeq_epi8(block, cr));
        nulSeen = _mm256_or_si256(nulSeen, _mm256_cmpeq_epi8(block, nul));
    }
    counts.cr = _mm256_movemask_epi8(crSeen) != 0;
    counts.nul = _mm256_movemask_epi8(nulSeen) != 0;
    countBytes(at, text + size, counts);
    return counts;
}

#endif

} // namespace

ByteCensus::Counts ByteCensus::of(const char* text, std::size_t size, Method method) {
    switch (method) {
#ifdef QUELLON_CENSUS_X86
    case Method::Avx2:
        return countAvx2(text, size);
    case Method::Sse2:
        return countSse2(text, size);
#endif
    default:
        return countWords(text, size);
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
