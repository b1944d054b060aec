/*
 * Serves a request in three steps: the registry is searched for an implementation of the service
 * name, that implementation's factory is taken from a cache or requested from the library, and the
 * factory makes the object. The registry is filled in create, before the manager is handed out,
 * and the methods here only read it afterwards. The mutex covers the factory cache and the
 * disposed flag, while registry searches and the factories' own code run outside it.
 */
#include "tools/qconfig/HostServiceManager.hpp"

#include "tools/qconfig/MemoryRegistryKey.hpp"

#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/RuntimeException.hpp"

#include <vector>

namespace qconfig {

Sequence<rtl::OUString> HostServiceManager::servicesOf(const XRegistryKeyRef& implementation) {
    const XRegistryKeyRef services = implementation->openKey(u"QEX/SERVICES");
    if (!services.is()) {
        return {};
    }
    // The names arrive as full paths such as "/Impl/QEX/SERVICES/Name", and the loop cuts each
    // down to "Name" in place.
    Sequence<rtl::OUString> names = services->getKeyNames();
    for (rtl::OUString& name : names) {
        name = MemoryRegistryKey::lastPart(name);
    }
    return names;
}

// listeners_ is built on mutex_, so the class must keep declaring mutex_ before it.
HostServiceManager::HostServiceManager(const quellon::ComponentLibrary& library)
    : library_(library)
    , registry_(MemoryRegistryKey::createRegistry())
    , listeners_(mutex_) {}

Reference<HostServiceManager> HostServiceManager::create(const quellon::ComponentLibrary& library) {
    const Reference<HostServiceManager> manager = usr::makeReference<HostServiceManager>(library);
    // The manager is already held by a reference here, so an exception from the library releases
    // it.
    library.writeRegistration(manager->registry_);
    return manager;
}

// A linear search with exact comparison; when two implementations register the same service, the
// one registered first wins.
rtl::OUString HostServiceManager::implementationOf(const rtl::OUString& serviceName) const {
    for (const XRegistryKeyRef& implementation : registry_->openKeys()) {
        for (const rtl::OUString& service : servicesOf(implementation)) {
            if (service == serviceName) {
                return MemoryRegistryKey::lastPart(implementation->getKeyName());
            }
        }
    }
    return {};
}

XSingleServiceFactoryRef HostServiceManager::factoryFor(const rtl::OUString& serviceName) {
    const rtl::OUString implementation = implementationOf(serviceName);
    vos::OGuard guard(mutex_);
    // Checked before the empty name, so a disposed manager throws even for a service that nobody
    // registered.
    if (disposed_) {
        throw RuntimeException(u"the service manager has been disposed", XInterfaceRef());
    }
    if (implementation.isEmpty()) {
        return {};
    }
    // The subscript creates an empty slot on first use. If getFactory throws or yields no usable
    // factory, the slot stays empty and the next request tries again.
    XSingleServiceFactoryRef& factory = factories_[implementation];
    if (!factory.is()) {
        const XInterfaceRef made = library_.getFactory(
            implementation, XMultiServiceFactoryRef(this), registry_->openKey(implementation));
        factory = XSingleServiceFactoryRef(made, USR_QUERY);
    }
    return factory;
}

XInterfaceRef HostServiceManager::createInstance(const rtl::OUString& serviceName) {
    const XSingleServiceFactoryRef factory = factoryFor(serviceName);
    // factoryFor has released the mutex by now, so the factory may call back into the manager.
    return factory.is() ? factory->createInstance() : XInterfaceRef();
}

XInterfaceRef HostServiceManager::createInstanceWithArguments(const rtl::OUString& serviceName,
                                                              const Sequence<UsrAny>& arguments) {
    const XSingleServiceFactoryRef factory = factoryFor(serviceName);
    return factory.is() ? factory->createInstanceWithArguments(arguments) : XInterfaceRef();
}

Sequence<rtl::OUString> HostServiceManager::getAvailableServiceNames() {
    std::vector<rtl::OUString> all;
    for (const XRegistryKeyRef& implementation : registry_->openKeys()) {
        for (const rtl::OUString& service : servicesOf(implementation)) {
            all.push_back(service);
        }
    }
    Sequence<rtl::OUString> names(all.size());
    for (std::size_t index = 0; index < all.size(); ++index) {
        names[index] = all[index];
    }
    return names;
}

void HostServiceManager::dispose() {
    // Declared outside the locked block so that the factories are released without the mutex held
    // and only after the listeners have been told.
    std::map<rtl::OUString, XSingleServiceFactoryRef> factories;
    {
        vos::OGuard guard(mutex_);
        if (disposed_) {
            return;
        }
        disposed_ = true;
        factories.swap(factories_);
    }
    const XInterfaceRef self(static_cast<XComponent*>(this));
    listeners_.disposeAndClear(EventObject{self});
}

void HostServiceManager::addEventListener(const XEventListenerRef& listener) {
    {
        vos::OGuard guard(mutex_);
        // The flag is tested and the listener added under one lock, so a listener either gets in
        // before dispose sets the flag or is told directly below.
        if (!disposed_) {
            listeners_.addInterface(XInterfaceRef(listener));
            return;
        }
    }
    if (listener.is()) {
        listener->disposing(EventObject{XInterfaceRef(static_cast<XComponent*>(this))});
    }
}

void HostServiceManager::removeEventListener(const XEventListenerRef& listener) {
    listeners_.removeInterface(XInterfaceRef(listener));
}

} // namespace qconfig
