// HugePages asks the kernel to back large buffers of the profile model (the file's text, the
// entry index) with huge pages, so that random lookups miss the translation cache less often
// and loading takes fewer page faults. It has no state; every function may be called from any
// thread.
#pragma once

#include <cstddef>

namespace vos {

class HugePages {
public:
    HugePages() = delete;

    /// Advises huge pages for the whole huge pages inside [start, start + size); nothing for
    /// buffers too small to hold one. Only a hint: the buffer works the same either way.
    static void advise(void* start, std::size_t size);
};

} // namespace vos
