// XSingleServiceFactory makes instances of one implementation.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Sequence.hpp"
#include "runtime/UsrAny.hpp"
#include "runtime/Usr_XInterface.hpp"

[[nodiscard]] inline Uik XSingleServiceFactory_getSmartUik() {
    return Uik{6};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XSingleServiceFactory_getReflection();

// Settings.cpp queries the component's factory for this interface and makes its configuration
// manager through it.
class QUELLON_RUNTIME_API XSingleServiceFactory : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XSingleServiceFactory_getSmartUik(); }

    // Can raise as well as return: Settings::user turns an InvalidRegistryException from here into
    // its own Error for the user's profile.
    [[nodiscard]] virtual XInterfaceRef createInstance() = 0;
    [[nodiscard]] virtual XInterfaceRef
    createInstanceWithArguments(const Sequence<UsrAny>& arguments) = 0;
};
