/*
 * Makes objects through a stored creation function and answers questions about the implementation
 * from the names stored beside it. Creation requests run from createInstanceWithArguments to
 * createInstance to createNew, which alone calls the function. The two maker functions at the end
 * take the same four values and differ only in the factory class they construct.
 */
#include "quellon/runtime/SingleFactory.hpp"

#include "quellon/runtime/OneInstanceFactory.hpp"
#include "quellon/runtime/ServiceNames.hpp"

namespace usr {

SingleFactory::SingleFactory(XMultiServiceFactoryRef serviceManager,
                             rtl::OUString implementationName, ComponentInstantiation create,
                             Sequence<rtl::OUString> serviceNames)
    : serviceManager_(std::move(serviceManager))
    , implementationName_(std::move(implementationName))
    , create_(create)
    , serviceNames_(std::move(serviceNames)) {}

XInterfaceRef SingleFactory::createNew() {
    // A null creation function gives an empty reference instead of a call through a null pointer,
    // so callers must be ready for an empty result.
    return create_ ? create_(serviceManager_) : XInterfaceRef();
}

XInterfaceRef SingleFactory::createInstance() {
    return createNew();
}

XInterfaceRef SingleFactory::createInstanceWithArguments(const Sequence<UsrAny>&) {
    // This is a virtual call, so a derived class that overrides createInstance changes what this
    // method returns too.
    return createInstance();
}

rtl::OUString SingleFactory::getImplementationName() {
    return implementationName_;
}

bool SingleFactory::supportsService(const rtl::OUString& serviceName) {
    return ServiceNames::contains(serviceNames_, serviceName);
}

Sequence<rtl::OUString> SingleFactory::getSupportedServiceNames() {
    return serviceNames_;
}

XSingleServiceFactoryRef createSingleFactory(const XMultiServiceFactoryRef& serviceManager,
                                             const rtl::OUString& implementationName,
                                             ComponentInstantiation create,
                                             const Sequence<rtl::OUString>& serviceNames) {
    // Each call makes a separate factory, even for equal arguments.
    return makeReference<SingleFactory>(serviceManager, implementationName, create, serviceNames);
}

XSingleServiceFactoryRef createOneInstanceFactory(const XMultiServiceFactoryRef& serviceManager,
                                                  const rtl::OUString& implementationName,
                                                  ComponentInstantiation create,
                                                  const Sequence<rtl::OUString>& serviceNames) {
    return makeReference<OneInstanceFactory>(serviceManager, implementationName, create,
                                             serviceNames);
}

} // namespace usr
