// AllocationMeter measures the heap a fuzz target's code uses: between start() and peak() it
// follows the bytes allocated and freed on the calling thread through the sanitizer allocator's
// hooks and keeps the highest net amount. One meter per target, used from libFuzzer's thread only.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>

class AllocationMeter {
public:
    /// Installs the allocator hooks (once per process) and starts a measurement.
    void start() {
        static const bool installed = install();
        static_cast<void>(installed);
        live() = 0;
        highest() = 0;
        active() = true;
    }
    /// Ends the measurement; the highest net number of bytes that were live meanwhile.
    [[nodiscard]] std::ptrdiff_t peak() {
        active() = false;
        return highest();
    }

private:
    static bool install() {
        return __sanitizer_install_malloc_and_free_hooks(&onAllocate, &onFree) != 0;
    }
    static void onAllocate(const volatile void*, std::size_t size) {
        if (active()) {
            live() += static_cast<std::ptrdiff_t>(size);
            if (live() > highest()) {
                highest() = live();
            }
        }
    }
    static void onFree(const volatile void* block) {
        if (active() && block != nullptr) {
            live() -= static_cast<std::ptrdiff_t>(
                __sanitizer_get_allocated_size(const_cast<const void*>(block)));
        }
    }
    static bool& active() {
        static thread_local bool flag = false;
        return flag;
    }
    static std::ptrdiff_t& live() {
        static thread_local std::ptrdiff_t bytes = 0;
        return bytes;
    }
    static std::ptrdiff_t& highest() {
        static thread_local std::ptrdiff_t bytes = 0;
        return bytes;
    }
};
