#include "quellon/profile/detail/HugePages.hpp"

#include <cstdint>
#include <sys/mman.h>

namespace vos {

namespace {

constexpr std::uintptr_t hugePageSize = std::uintptr_t{2} << 20;

} // namespace

void HugePages::advise(void* start, std::size_t size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t last = (begin + size) & ~(hugePageSize - 1);
    if (first < last) {
        // A kernel without transparent huge pages refuses; the buffer is fine as it is.
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
}

} // namespace vos
