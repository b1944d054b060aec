// XMultiServiceFactory, the service manager, makes instances of services by service name.
// Implementations do their own locking.
#pragma once

#include "runtime/InterfaceReferences.hpp"
#include "runtime/OUString.hpp"
#include "runtime/RuntimeApi.hpp"
#include "runtime/Sequence.hpp"
#include "runtime/UsrAny.hpp"
#include "runtime/Usr_XInterface.hpp"

// The static XMultiServiceFactory::getSmartUik returns this value, which keeps the number in one
// place.
[[nodiscard]] inline Uik XMultiServiceFactory_getSmartUik() {
    return Uik{5};
}
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XMultiServiceFactory_getReflection();

// The component's entry functions hand a reference to this interface on to
// ServiceTable::makeFactory.
class QUELLON_RUNTIME_API XMultiServiceFactory : public Usr_XInterface {
public:
    [[nodiscard]] static Uik getSmartUik() { return XMultiServiceFactory_getSmartUik(); }

    // The result is a plain XInterfaceRef: a caller queries it for the interface it needs and
    // tests that with is().
    [[nodiscard]] virtual XInterfaceRef createInstance(const rtl::OUString& serviceName) = 0;
    [[nodiscard]] virtual XInterfaceRef
    createInstanceWithArguments(const rtl::OUString& serviceName,
                                const Sequence<UsrAny>& arguments) = 0;
    [[nodiscard]] virtual Sequence<rtl::OUString> getAvailableServiceNames() = 0;
};
