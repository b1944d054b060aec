/*
 * Double-checked build: the acquire load of built_ pairs with the release store, so a caller that
 * reads true also sees the finished description_.
 */
#include "quellon/runtime/LazyIdlClass.hpp"

#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/XIdlClass.hpp"

const XIdlClassRef& LazyIdlClass::get(Builder build) {
    if (built_.load(std::memory_order_acquire)) {
        return description_;
    }
    vos::OGuard guard(vos::OMutex::getGlobalMutex());
    // Another thread may have finished the build while this one waited; the mutex already orders
    // this read.
    if (!built_.load(std::memory_order_relaxed)) {
        description_ = build();
        built_.store(true, std::memory_order_release);
    }
    return description_;
}

Sequence<XIdlClassRef> LazyIdlClass::asSequence(const XIdlClassRef& description) {
    Sequence<XIdlClassRef> classes(XIdlClass_getReflection(), 1);
    classes[0] = description;
    return classes;
}
