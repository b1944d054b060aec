/// \file
/// XSingleServiceFactory makes instances of one implementation.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/UsrAny.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XSingleServiceFactory, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XSingleServiceFactory_getSmartUik() {
    return Uik{6};
}
/// The type record of XSingleServiceFactory, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XSingleServiceFactory_getReflection();

/// A factory of one implementation, as exService_getFactory and exService_getSmartFactory hand it
/// out.
class QUELLON_RUNTIME_API XSingleServiceFactory : public Usr_XInterface {
public:
    /// The identifier of this interface (XSingleServiceFactory_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XSingleServiceFactory_getSmartUik(); }

    /// A new instance of the factory's implementation (for SpecialConfigManager, the one shared
    /// instance). What the implementation raises while it is made passes to the caller:
    /// SpecialConfigManager raises InvalidRegistryException when the user's profile is not found.
    [[nodiscard]] virtual XInterfaceRef createInstance() = 0;
    /// As createInstance; the component's factories do not use the arguments.
    [[nodiscard]] virtual XInterfaceRef
    createInstanceWithArguments(const Sequence<UsrAny>& arguments) = 0;
};
