// ByteCensus counts, in one pass over a profile's text, the bytes from which its parse is sized
// and steered: "=" (an entry holds one), "[" (a header holds one), and whether a CR or a NUL byte
// occurs at all (when neither does, no line needs a search for them). The pass compares 32 bytes
// at a time with AVX2 where the processor has it (chosen at run time), 16 with SSE2 on other x86
// processors, and 8 bytes of a machine word at a time elsewhere; every method answers the same.
// No state; every function may be called from any thread.
#pragma once

#include <cstddef>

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

    /// The counts of the size bytes at text, by the fastest method this processor runs.
    [[nodiscard]] static Counts of(const char* text, std::size_t size) {
        return of(text, size, fastest());
    }
    /// The counts by method, which must run here (see runs()); tests and fuzzing compare them.
    [[nodiscard]] static Counts of(const char* text, std::size_t size, Method method);
    /// True when this processor runs method.
    [[nodiscard]] static bool runs(Method method);
    /// The fastest method this processor runs, found once.
    [[nodiscard]] static Method fastest();
};

} // namespace vos
