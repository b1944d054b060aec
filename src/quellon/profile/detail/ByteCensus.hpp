// ByteCensus reads a profile's text in one pass and answers what its parse is sized and steered
// by: the count of "=" (an entry holds one) and of "[" (a header holds one), whether a CR or a NUL
// byte occurs at all (when neither does, no line needs a search for them), and, when asked, a map
// with one bit per byte that marks every LF, CR and "=": the line ends and the split of an entry,
// which LineScanner then finds without searching the text again. The pass reads 64 bytes a step,
// compared 32 at a time with AVX2 where the processor has it (chosen at run time), 16 with SSE2 on
// other x86 processors, and 8 bytes of a machine word at a time elsewhere; every method answers
// the same. No state; every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vos {

class ByteCensus {
public:
    ByteCensus() = delete;

    /// What one pass found.
    struct Counts {
        std::size_t equals = 0;   // "=" bytes
        std::size_t brackets = 0; // "[" bytes
        bool cr = false;          // a CR byte occurs
        bool nul = false;         // a NUL byte occurs
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    /// The ways of counting, slowest first.
    enum class Method { Word, Sse2, Avx2 };

    /// The words of a map of size bytes: one bit per byte, the byte at offset i in bit i % 64 of
    /// word i / 64; the bits past the last byte are clear.
    [[nodiscard]] static constexpr std::size_t mapWords(std::size_t size) {
        return (size + 63) / 64;
    }

    /// The counts of the size bytes at text, by the fastest method this processor runs.
    [[nodiscard]] static Counts of(const char* text, std::size_t size) {
        return of(text, size, fastest());
    }
    /// The counts by method, which must run here (see runs()); tests and fuzzing compare them.
    [[nodiscard]] static Counts of(const char* text, std::size_t size, Method method) {
        return scan(text, size, method, nullptr);
    }
    /// The counts, and in marks (mapWords(size) words) the map of the LF, CR and "=" bytes, by
    /// the fastest method.
    [[nodiscard]] static Counts scan(const char* text, std::size_t size, std::uint64_t* marks) {
        return scan(text, size, fastest(), marks);
    }
    /// The counts and, when marks is not null, the map, by method, which must run here.
    [[nodiscard]] static Counts scan(const char* text, std::size_t size, Method method,
                                     std::uint64_t* marks);
    /// True when this processor runs method.
    [[nodiscard]] static bool runs(Method method);
    /// The fastest method this processor runs, found once.
    [[nodiscard]] static Method fastest();
};

} // namespace vos
