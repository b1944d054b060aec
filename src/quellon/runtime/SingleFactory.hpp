/// \file
/// usr::SingleFactory makes a new object of one implementation on every request and tells that
/// implementation's names. Its fields never change after construction, so it needs no lock; it is
/// owned by counted references.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/ServiceFactory.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

namespace usr {

/// A factory that makes a new object of one implementation on every request.
class QUELLON_RUNTIME_API SingleFactory
    : public Implements<OWeakObject, XSingleServiceFactory, XServiceInfo> {
public:
    /// A factory that calls create with serviceManager and tells implementationName and
    /// serviceNames.
    SingleFactory(XMultiServiceFactoryRef serviceManager, rtl::OUString implementationName,
                  ComponentInstantiation create, Sequence<rtl::OUString> serviceNames);

    /// The creation function's object; what it throws passes to the caller.
    [[nodiscard]] XInterfaceRef createInstance() override;
    /// As createInstance; the arguments are not used.
    [[nodiscard]] XInterfaceRef
    createInstanceWithArguments(const Sequence<UsrAny>& arguments) override;

    /// The implementation name the factory was made with.
    [[nodiscard]] rtl::OUString getImplementationName() override;
    /// Whether serviceName is one of the service names, exactly.
    [[nodiscard]] bool supportsService(const rtl::OUString& serviceName) override;
    /// The service names the factory was made with.
    [[nodiscard]] Sequence<rtl::OUString> getSupportedServiceNames() override;

protected:
    /// A new object from the creation function.
    [[nodiscard]] XInterfaceRef createNew();

private:
    const XMultiServiceFactoryRef serviceManager_;
    const rtl::OUString implementationName_;
    const ComponentInstantiation create_;
    const Sequence<rtl::OUString> serviceNames_;
};

} // namespace usr
