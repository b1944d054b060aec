/*
 * Describes a class by its name, optional superclass and added interfaces, copying its fixed
 * fields into a new sequence for each list asked for.
 */
#include "quellon/runtime/StandardClass.hpp"

namespace usr {

StandardClass::StandardClass(rtl::OUString name, XIdlClassRef superclass,
                             std::initializer_list<const Reflection*> interfaces)
    : name_(std::move(name))
    , superclass_(std::move(superclass))
    , interfaces_(interfaces) {}

rtl::OUString StandardClass::getName() {
    return name_;
}

Sequence<XIdlClassRef> StandardClass::getSuperclasses() {
    // A root class answers a sequence of length 0, not one holding an empty reference, so callers
    // can use every element.
    if (!superclass_.is()) {
        return Sequence<XIdlClassRef>(XIdlClass_getReflection(), 0);
    }
    Sequence<XIdlClassRef> superclasses(XIdlClass_getReflection(), 1);
    superclasses[0] = superclass_;
    return superclasses;
}

Sequence<const Reflection*> StandardClass::getInterfaces() {
    Sequence<const Reflection*> interfaces(interfaces_.size());
    for (std::size_t index = 0; index < interfaces_.size(); ++index) {
        interfaces[index] = interfaces_[index];
    }
    return interfaces;
}

bool StandardClass::equals(const XIdlClassRef& other) {
    // Identity decides: two descriptions with equal names still differ. The cast makes both sides
    // XIdlClass pointers to compare.
    return other.get() == static_cast<XIdlClass*>(this);
}

XIdlClassRef createStandardClass(const rtl::OUString& name, const XIdlClassRef& superclass,
                                 std::initializer_list<const Reflection*> interfaces) {
    return makeReference<StandardClass>(name, superclass, interfaces);
}

} // namespace usr
