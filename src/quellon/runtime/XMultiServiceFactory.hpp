/// \file
/// XMultiServiceFactory, the service manager, makes instances of services by service name.
/// Implementations do their own locking.
#pragma once

#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/UsrAny.hpp"
#include "quellon/runtime/Usr_XInterface.hpp"

/// The identifier of XMultiServiceFactory, for queryInterface and `Reference(source, USR_QUERY)`.
[[nodiscard]] inline Uik XMultiServiceFactory_getSmartUik() {
    return Uik{5};
}
/// The type record of XMultiServiceFactory, the same object for the whole process.
[[nodiscard]] QUELLON_RUNTIME_API const usr::Reflection* XMultiServiceFactory_getReflection();

/// The service manager of a host: it makes instances of services by service name. A component
/// receives it with each factory (exService_getFactory) and hands it to the objects it makes.
class QUELLON_RUNTIME_API XMultiServiceFactory : public Usr_XInterface {
public:
    /// The identifier of this interface (XMultiServiceFactory_getSmartUik).
    [[nodiscard]] static Uik getSmartUik() { return XMultiServiceFactory_getSmartUik(); }

    /// A new instance of the service serviceName; an empty reference when the manager has none.
    [[nodiscard]] virtual XInterfaceRef createInstance(const rtl::OUString& serviceName) = 0;
    /// As createInstance, with arguments for the new instance.
    [[nodiscard]] virtual XInterfaceRef
    createInstanceWithArguments(const rtl::OUString& serviceName,
                                const Sequence<UsrAny>& arguments) = 0;
    /// The names of the services the manager can make.
    [[nodiscard]] virtual Sequence<rtl::OUString> getAvailableServiceNames() = 0;
};
