/*
 * Builds a class description on the first request, under the global mutex, and hands out the
 * stored one afterwards.
 */
#include "registry/LazyIdlClass.hpp"

#include "runtime/OGuard.hpp"
#include "runtime/OMutex.hpp"
#include "runtime/XIdlClass.hpp"

const XIdlClassRef& LazyIdlClass::get(Builder build) {
    vos::OGuard guard(vos::OMutex::getGlobalMutex());
    if (!built_) {
        description_ = build();
        // Set after build() returns, so a build that throws is tried again.
        built_ = true;
    }
    return description_;
}

Sequence<XIdlClassRef> LazyIdlClass::asSequence(const XIdlClassRef& description) {
    Sequence<XIdlClassRef> classes(XIdlClass_getReflection(), 1);
    classes[0] = description;
    return classes;
}
