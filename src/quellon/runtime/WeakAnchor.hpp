/// \file
/// usr::WeakAnchor is the shared "alive" record of one weakly referenceable object. The object and
/// every weak reference to it each hold one count on the anchor, so the anchor outlives the object;
/// the object clears it when its last reference ends. The anchor's own mutex guards the object
/// pointer and serialises upgrades against that clearing.
#pragma once

#include "quellon/runtime/Reference.hpp"
#include "quellon/runtime/RuntimeApi.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace usr {

class OWeakObject;

/// The shared record of whether one weakly referenceable object still lives. Thread-safe.
class QUELLON_RUNTIME_API WeakAnchor {
public:
    /// An anchor with one count, owned by object.
    explicit WeakAnchor(OWeakObject* object)
        : object_(object) {}
    WeakAnchor(const WeakAnchor&) = delete;
    WeakAnchor& operator=(const WeakAnchor&) = delete;

    /// Adds one count.
    void acquire() noexcept;
    /// Drops one count; the anchor is deleted with its last one.
    void release() noexcept;

    /// A counted reference to the object's XInterface while it lives; empty once its last
    /// reference has ended (also when that happens on another thread at this moment).
    [[nodiscard]] XInterfaceRef upgrade();
    /// Called by the object when its count has reached zero: later upgrades find nothing.
    void clear() noexcept;

private:
    ~WeakAnchor() = default;

    std::atomic<std::uint32_t> count_{1};
    std::mutex mutex_;
    OWeakObject* object_;
};

} // namespace usr
