/*
 * Keeps an object alive through one atomic count and ties it to a weak anchor that is created only
 * when queryAdapter() is first called. The last release() clears the anchor, then deletes the
 * object; the destructor clears it again and drops the object's own count on it. tryAcquire()
 * turns a weak hold into a counted one.
 */
#include "quellon/runtime/OWeakObject.hpp"

#include "quellon/runtime/StandardClass.hpp"
#include "quellon/runtime/WeakAnchor.hpp"

#include <cassert>
#include <cstdlib>

namespace usr {

namespace {

/// The count an object carries while it is being deleted, so that references made and dropped by
/// its destructor never reach zero a second time.
constexpr std::uint32_t kCountWhileDeleting = 1U << 30;

} // namespace

OWeakObject::~OWeakObject() {
    if (WeakAnchor* anchor = anchor_.load(std::memory_order_acquire)) {
        anchor->clear();
        anchor->release();
    }
}

void OWeakObject::acquire() noexcept {
    count_.fetch_add(1, std::memory_order_relaxed);
}

// fetch_sub answers the count before the drop: 2 leaves one holder, 1 was the last, and 0 has
// wrapped around, which aborts even where assert is compiled out.
void OWeakObject::release() noexcept {
    const std::uint32_t previous = count_.fetch_sub(1, std::memory_order_acq_rel);
    assert(previous != 0 && "OWeakObject released more often than acquired");
    if (previous == 0) {
        std::abort();
    }
    if (previous != 1) {
        return;
    }
    // Must precede the store below: tryAcquire() refuses only a zero count, so it would succeed on
    // the large count of a dying object.
    if (WeakAnchor* anchor = anchor_.load(std::memory_order_acquire)) {
        anchor->clear();
    }
    count_.store(kCountWhileDeleting, std::memory_order_relaxed);
    delete this;
}

bool OWeakObject::tryAcquire() noexcept {
    std::uint32_t current = count_.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so each retry tests the fresh count.
    while (current != 0) {
        if (count_.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

bool OWeakObject::queryInterface(Uik uik, XInterfaceRef& out) {
    if (uik == Usr_XInterface_getSmartUik() || uik == XWeak_getSmartUik()) {
        out = static_cast<XWeak*>(this);
        return true;
    }
    return false;
}

void* OWeakObject::getImplementation(const Reflection* type) {
    return type == OWeakObject_getReflection() ? this : nullptr;
}

WeakAnchor* OWeakObject::queryAdapter() {
    WeakAnchor* anchor = anchor_.load(std::memory_order_acquire);
    if (anchor == nullptr) {
        auto* fresh = new WeakAnchor(this);
        // When another thread stored its anchor first, the failed exchange writes that one into
        // anchor, and this thread drops its own.
        if (anchor_.compare_exchange_strong(anchor, fresh, std::memory_order_acq_rel)) {
            anchor = fresh;
        } else {
            fresh->release();
        }
    }
    // This count is the caller's, apart from the one the object keeps until its destructor.
    anchor->acquire();
    return anchor;
}

Sequence<XIdlClassRef> OWeakObject::getIdlClasses() {
    Sequence<XIdlClassRef> classes(XIdlClass_getReflection(), 1);
    classes[0] = getStaticIdlClass();
    return classes;
}

const XIdlClassRef& OWeakObject::getStaticIdlClass() {
    static const XIdlClassRef description =
        createStandardClass(rtl::OUString::createFromAscii("OWeakObject"), XIdlClassRef(),
                            {Usr_XInterface_getReflection(), XWeak_getReflection()});
    return description;
}

} // namespace usr
