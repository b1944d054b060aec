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

/// Runs steps over the text 64 bytes a step, storing what each step marks into marks when given;
/// the last, shorter step reads a copy padded with blanks, which no step marks or counts. Steps
/// is one method: read(at) answers the marks of the 64 bytes at at and counts them, flush() must
/// be called at least every Steps::stepsPerFlush steps, and counts() answers the counts after a
/// last flush(). Inlined into each method, so that its steps are too.
template <typename Steps>
[[gnu::always_inline]] inline Counts scanSteps(Steps& steps, const char* text, std::size_t size,
                                               std::uint64_t* marks) {
    std::size_t unflushed = 0;
    std::size_t at = 0;
    for (; size - at >= stepBytes; at += stepBytes) {
        const std::uint64_t found = steps.read(text + at);
        if (marks != nullptr) {
            marks[at / stepBytes] = found;
        }
        if (++unflushed == Steps::stepsPerFlush) {
            steps.flush();
            unflushed = 0;
        }
    }
    if (at < size) {
        char tail[stepBytes];
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, text + at, size - at);
        const std::uint64_t found = steps.read(tail);
        if (marks != nullptr) {
            marks[at / stepBytes] = found;
        }
    }
    steps.flush();
    return steps.counts();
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

/// The portable method: eight bytes of a machine word at a time.
class WordSteps {
public:
    static constexpr std::size_t stepsPerFlush = SIZE_MAX;

    std::uint64_t read(const char* at) {
        std::uint64_t found = 0;
        for (unsigned part = 0; part < stepBytes / 8; ++part) {
            std::uint64_t word = 0;
            std::memcpy(&word, at + 8 * part, sizeof word);
            const std::uint64_t equals = bytesEqual(word, '=');
            const std::uint64_t cr = bytesEqual(word, '\r');
            found |= packHighBits(bytesEqual(word, '\n') | cr | equals) << (8 * part);
            counts_.equals += static_cast<std::size_t>(std::popcount(equals));
            counts_.brackets += static_cast<std::size_t>(std::popcount(bytesEqual(word, '[')));
            cr_ |= cr;
            nul_ |= bytesEqual(word, '\0');
        }
        return found;
    }
    void flush() {}
    [[nodiscard]] Counts counts() const {
        Counts counts = counts_;
        counts.cr = cr_ != 0;
        counts.nul = nul_ != 0;
        return counts;
    }

private:
    Counts counts_;
    std::uint64_t cr_ = 0;
    std::uint64_t nul_ = 0;
};

Counts scanWords(const char* text, std::size_t size, std::uint64_t* marks) {
    WordSteps steps;
    return scanSteps(steps, text, size, marks);
}

#ifdef QUELLON_CENSUS_X86

// The vectorised methods count "=" and "[" in byte lanes, each of which a step raises by at most
// its parts, and add the lanes up (as sums of absolute differences from zero) before any lane can
// pass 255.

/// The SSE2 method: 16 bytes at a time.
class Sse2Steps {
public:
    static constexpr std::size_t stepsPerFlush = 255 / (stepBytes / 16);

    std::uint64_t read(const char* at) {
        std::uint64_t found = 0;
        for (unsigned part = 0; part < stepBytes / 16; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            const __m128i equals = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('='));
            const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
            const __m128i marked =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), cr), equals);
            found |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(marked))} << (16 * part);
            equals_ = _mm_sub_epi8(equals_, equals);
            brackets_ = _mm_sub_epi8(brackets_, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('[')));
            cr_ = _mm_or_si128(cr_, cr);
            nul_ = _mm_or_si128(nul_, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        }
        return found;
    }
    void flush() {
        counts_.equals += sumLanes(equals_);
        counts_.brackets += sumLanes(brackets_);
        equals_ = _mm_setzero_si128();
        brackets_ = _mm_setzero_si128();
    }
    [[nodiscard]] Counts counts() const {
        Counts counts = counts_;
        counts.cr = _mm_movemask_epi8(cr_) != 0;
        counts.nul = _mm_movemask_epi8(nul_) != 0;
        return counts;
    }

private:
    /// The sum of the 16 byte lanes of lanes.
    static std::size_t sumLanes(__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }

    Counts counts_;
    __m128i equals_ = _mm_setzero_si128();
    __m128i brackets_ = _mm_setzero_si128();
    __m128i cr_ = _mm_setzero_si128();
    __m128i nul_ = _mm_setzero_si128();
};

Counts scanSse2(const char* text, std::size_t size, std::uint64_t* marks) {
    Sse2Steps steps;
    return scanSteps(steps, text, size, marks);
}

/// The AVX2 method: 32 bytes at a time. Made and used only inside code built for AVX2.
class Avx2Steps {
public:
    static constexpr std::size_t stepsPerFlush = 255 / (stepBytes / 32);

    __attribute__((target("avx2"))) Avx2Steps()
        : equals_(_mm256_setzero_si256())
        , brackets_(_mm256_setzero_si256())
        , cr_(_mm256_setzero_si256())
        , nul_(_mm256_setzero_si256()) {}

    __attribute__((target("avx2"))) std::uint64_t read(const char* at) {
        std::uint64_t found = 0;
        for (unsigned part = 0; part < stepBytes / 32; ++part) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
            const __m256i equals = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('='));
            const __m256i cr = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
            const __m256i marked = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')), cr), equals);
            found |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(marked))}
                     << (32 * part);
            equals_ = _mm256_sub_epi8(equals_, equals);
            brackets_ = _mm256_sub_epi8(brackets_, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('[')));
            cr_ = _mm256_or_si256(cr_, cr);
            nul_ = _mm256_or_si256(nul_, _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
        }
        return found;
    }
    __attribute__((target("avx2"))) void flush() {
        counts_.equals += sumLanes(equals_);
        counts_.brackets += sumLanes(brackets_);
        equals_ = _mm256_setzero_si256();
        brackets_ = _mm256_setzero_si256();
    }
    [[nodiscard]] __attribute__((target("avx2"))) Counts counts() const {
        Counts counts = counts_;
        counts.cr = _mm256_movemask_epi8(cr_) != 0;
        counts.nul = _mm256_movemask_epi8(nul_) != 0;
        return counts;
    }

private:
    /// The sum of the 32 byte lanes of lanes.
    __attribute__((target("avx2"))) static std::size_t sumLanes(__m256i lanes) {
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        const __m128i pairs =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<std::size_t>(_mm_cvtsi128_si64(pairs)) +
               static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
    }

    Counts counts_;
    __m256i equals_;
    __m256i brackets_;
    __m256i cr_;
    __m256i nul_;
};

__attribute__((target("avx2"))) Counts scanAvx2(const char* text, std::size_t size,
                                                std::uint64_t* marks) {
    Avx2Steps steps;
    return scanSteps(steps, text, size, marks);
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
