/*
 * Implements a service factory around a plain creation function. The constructor stores the
 * service manager, names and function; each creation request ends in createNew(), which passes the
 * manager to that function. Callers reach the object through queryInterface() or through the two
 * free functions at the end, which return it already held by a counted reference.
 */
#include "runtime/SingleFactory.hpp"

#include "runtime/OneInstanceFactory.hpp"

namespace usr {

SingleFactory::SingleFactory(XMultiServiceFactoryRef serviceManager,
                             rtl::OUString implementationName, ComponentInstantiation create,
                             Sequence<rtl::OUString> serviceNames)
    : serviceManager_(std::move(serviceManager))
    , implementationName_(std::move(implementationName))
    , create_(create)
    , serviceNames_(std::move(serviceNames)) {}

bool SingleFactory::queryInterface(Uik uik, XInterfaceRef& out) {
    if (uik == XSingleServiceFactory_getSmartUik()) {
        // The cast selects the base that matches uik, so out refers to the interface asked for and
        // not just to some base of the object.
        out = static_cast<XSingleServiceFactory*>(this);
        return true;
    }
    if (uik == XServiceInfo_getSmartUik()) {
        out = static_cast<XServiceInfo*>(this);
        return true;
    }
    // Identifiers not handled above are left to the base class, whose answer is returned
    // unchanged.
    return OWeakObject::queryInterface(uik, out);
}

// Calls the creation function anew each time and keeps no result; a null function gives an empty
// reference.
XInterfaceRef SingleFactory::createNew() {
    return create_ ? create_(serviceManager_) : XInterfaceRef();
}

XInterfaceRef SingleFactory::createInstance() {
    return createNew();
}

// The arguments are not used; the call takes the same path as createInstance().
XInterfaceRef SingleFactory::createInstanceWithArguments(const Sequence<UsrAny>&) {
    return createInstance();
}

rtl::OUString SingleFactory::getImplementationName() {
    return implementationName_;
}

// Compares whole names exactly, including letter case; an empty list supports nothing.
bool SingleFactory::supportsService(const rtl::OUString& serviceName) {
    for (const rtl::OUString& name : serviceNames_) {
        if (name == serviceName) {
            return true;
        }
    }
    return false;
}

Sequence<rtl::OUString> SingleFactory::getSupportedServiceNames() {
    return serviceNames_;
}

XSingleServiceFactoryRef createSingleFactory(const XMultiServiceFactoryRef& serviceManager,
                                             const rtl::OUString& implementationName,
                                             ComponentInstantiation create,
                                             const Sequence<rtl::OUString>& serviceNames) {
    return XSingleServiceFactoryRef(
        new SingleFactory(serviceManager, implementationName, create, serviceNames));
}

// Takes the same parameters as createSingleFactory() but makes a OneInstanceFactory, so callers
// choose the kind of factory by the function they call.
XSingleServiceFactoryRef createOneInstanceFactory(const XMultiServiceFactoryRef& serviceManager,
                                                  const rtl::OUString& implementationName,
                                                  ComponentInstantiation create,
                                                  const Sequence<rtl::OUString>& serviceNames) {
    return XSingleServiceFactoryRef(
        new OneInstanceFactory(serviceManager, implementationName, create, serviceNames));
}

} // namespace usr
