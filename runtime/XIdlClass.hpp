// XIdlClass describes a class of the object model: its name, its superclasses and the interface
// types it adds.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/Reflection.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Sequence.hpp"
#include "runtime/Usr_XInterface.hpp"

[[nodiscard]] inline Uik XIdlClass_getSmartUik() {
    return Uik{3};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XIdlClass_getReflection();

class QUELLON_RUNTIME_API XIdlClass : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XIdlClass_getSmartUik(); }

    [[nodiscard]] virtual rtl::OUString getName() = 0;
    /// The superclass descriptions; empty for a root class.
    [[nodiscard]] virtual Sequence<XIdlClassRef> getSuperclasses() = 0;
    /// The type records of the interfaces the class adds, in the order it was made with.
    [[nodiscard]] virtual Sequence<const usr::Reflection*> getInterfaces() = 0;
    /// True when other describes the same class.
    [[nodiscard]] virtual bool equals(const XIdlClassRef& other) = 0;
};
