/// \file
/// LazyIdlClass holds the class description of one class for the life of the process and builds
/// it at its first use. Each class keeps one as a function-local static. The runtime's global
/// mutex guards the build, so concurrent first uses build it once; once built, the description is
/// read without the mutex.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"

#include <atomic>

/// The class description of one class, built at its first use and kept for the process.
/// Thread-safe.
class QUELLON_RUNTIME_API LazyIdlClass {
public:
    /// A function that builds the description.
    using Builder = XIdlClassRef (*)();

    LazyIdlClass() = default;
    LazyIdlClass(const LazyIdlClass&) = delete;
    LazyIdlClass& operator=(const LazyIdlClass&) = delete;

    /// The description, built with build under the global mutex if it is not built yet. When
    /// build throws, the exception passes, the mutex is released and the next call tries again.
    [[nodiscard]] const XIdlClassRef& get(Builder build);

    /// A new one-element sequence holding a copy of description (the getIdlClasses answer).
    [[nodiscard]] static Sequence<XIdlClassRef> asSequence(const XIdlClassRef& description);

private:
    XIdlClassRef description_;
    // Set, with release order, only after description_ holds the built description.
    std::atomic<bool> built_{false};
};
