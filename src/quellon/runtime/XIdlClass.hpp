/// \file
/// XIdlClass describes a class of the object model: its name, its superclasses and the interface
/// types it adds.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Reflection.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XIdlClass, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XIdlClass_getSmartUik() {
    return Uik{3};
}
/// The type record of XIdlClass, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XIdlClass_getReflection();

/// The description of a class of the object model (getIdlClasses of an object): its name,
/// superclasses and added interfaces. Descriptions never change; any thread may read them.
class QUELLON_RUNTIME_API XIdlClass : public Usr_XInterface {
public:
    /// The identifier of this interface (XIdlClass_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XIdlClass_getSmartUik(); }

    /// The class's name, such as "INIManager".
    [[nodiscard]] virtual rtl::OUString getName() = 0;
    /// The superclass descriptions; empty for a root class.
    [[nodiscard]] virtual Sequence<XIdlClassRef> getSuperclasses() = 0;
    /// The type records of the interfaces the class adds, in the order it was made with.
    [[nodiscard]] virtual Sequence<const usr::Reflection*> getInterfaces() = 0;
    /// True when other describes the same class.
    [[nodiscard]] virtual bool equals(const XIdlClassRef& other) = 0;
};
