/// \file
/// usr::OWeakObject is the base of every object of the system: a thread-safe reference count (the
/// object is deleted at its last release), the anchor for weak references, the class description
/// and the lookup of the runtime's own interfaces (XInterface, XWeak). The count is atomic; the
/// weak anchor has its own lock.
///
/// A class with interface bases derives from usr::Implements (Implements.hpp), which shares the one
/// count among every base and answers its interfaces before OWeakObject's. A class that lists its
/// bases itself puts USR_FORWARD_TO_OWEAKOBJECT in its public part and ends its own
/// queryInterface with OWeakObject::queryInterface.
/// An object starts with count 0: hand the new object to a Reference at once, and do not make and
/// drop a Reference to it inside its constructor (that would end it).
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XWeak.hpp"

#include <atomic>
#include <cstdint>

namespace usr {

class WeakAnchor;

/// The type record of OWeakObject, for getImplementation.
[[nodiscard]] QUELLON_RUNTIME_API const Reflection* OWeakObject_getReflection();

/// The base of every object: an atomic reference count (the object is deleted at its last
/// release), the weak anchor and the class description. An object starts with count 0; hand it
/// to a Reference at once (usr::makeReference).
class QUELLON_RUNTIME_API OWeakObject : public XWeak {
public:
    OWeakObject() = default;
    OWeakObject(const OWeakObject&) = delete;
    OWeakObject& operator=(const OWeakObject&) = delete;

    void acquire() noexcept override;
    /// Drops one count; at zero clears the weak anchor, then deletes the object. Releasing more
    /// often than acquiring is a fault that aborts.
    void release() noexcept override;
    /// Answers XInterface and XWeak with this object's XWeak side.
    bool queryInterface(Uik uik, XInterfaceRef& out) override;
    /// This object for OWeakObject_getReflection(), otherwise null.
    void* getImplementation(const Reflection* type) override;
    [[nodiscard]] WeakAnchor* queryAdapter() override;

    /// The descriptions of the object's class; here that of OWeakObject.
    [[nodiscard]] virtual Sequence<XIdlClassRef> getIdlClasses();
    /// The description of OWeakObject, built once per process.
    [[nodiscard]] static const XIdlClassRef& getStaticIdlClass();

    /// The current count, for tests and diagnostics; may be stale at once.
    [[nodiscard]] std::uint32_t getRefCount() const noexcept {
        return count_.load(std::memory_order_relaxed);
    }

    /// Adds one count unless the count is zero; answers whether it did. Used by the weak anchor.
    [[nodiscard]] bool tryAcquire() noexcept;

protected:
    virtual ~OWeakObject();

private:
    std::atomic<std::uint32_t> count_{0};
    std::atomic<WeakAnchor*> anchor_{nullptr};
};

} // namespace usr

/// Forwards the counting and implementation lookup of every interface base to OWeakObject.
#define USR_FORWARD_TO_OWEAKOBJECT                                                                 \
    void acquire() noexcept override {                                                             \
        usr::OWeakObject::acquire();                                                               \
    }                                                                                              \
    void release() noexcept override {                                                             \
        usr::OWeakObject::release();                                                               \
    }                                                                                              \
    void* getImplementation(const usr::Reflection* type) override {                                \
        return usr::OWeakObject::getImplementation(type);                                          \
    }
