// SplitMix is the small deterministic random generator of the peer benchmarks: the same seed
// gives the same numbers on every compiler and machine, unlike the standard distributions. Each
// user owns its own generator; it has no lock.
#pragma once

#include <cstdint>

class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed)
        : state_(seed) {}

    /// The next 64 random bits.
    [[nodiscard]] std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    /// A number below bound (bound > 0); the tiny modulo bias does not matter here.
    [[nodiscard]] std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t state_;
};
