/*
 * Finds a service by its implementation name and wraps its creation function in a factory, and
 * writes the same services into the registry. Both jobs walk one constant table, whose rows join
 * the name functions of an implementation with its creator and its factory kind. The creators hand
 * out each object through its object base, and makeFactory passes the chosen one on without
 * calling it.
 */
#include "quellon/component/ServiceTable.hpp"

#include "quellon/config/ConfigManager.hpp"
#include "quellon/config/UserConfigManager.hpp"
#include "quellon/registry/INIManager.hpp"

#include "quellon/runtime/XRegistryKey.hpp"

namespace {

/// object as the XInterface of its object base.
template <class C>
XInterfaceRef asObjectBase(const Reference<C>& object) {
    // The step through OWeakObject picks one particular XInterface base. A class with several
    // interfaces can contain more than one, and a direct cast to XInterface would then be
    // ambiguous.
    usr::OWeakObject* base = object.get();
    return XInterfaceRef(static_cast<Usr_XInterface*>(base));
}

/// A new object of class C made with serviceManager, owned by the returned reference to its
/// object base. A constructor that throws leaves nothing behind.
template <class C>
XInterfaceRef createInstance(const XMultiServiceFactoryRef& serviceManager) {
    return asObjectBase(usr::makeReference<C>(serviceManager));
}

XInterfaceRef INIManager_createInstance(const XMultiServiceFactoryRef& serviceManager) {
    return createInstance<INIManager>(serviceManager);
}

XInterfaceRef ConfigManager_createInstance(const XMultiServiceFactoryRef& serviceManager) {
    return createInstance<ConfigManager>(serviceManager);
}

XInterfaceRef SpecialConfigManager_createInstance(const XMultiServiceFactoryRef& serviceManager) {
    // This class is made by its own create function, so createInstance, which calls makeReference,
    // is not used here.
    return asObjectBase(SpecialConfigManager::create(serviceManager));
}

// Rows hold function pointers, so building the table calls nothing in the classes. The row count 3
// also stands in the type that rows() returns, so a new row changes both.
const std::array<ServiceTable::Row, 3> table{{
    {&INIManager::getImplementationName_Static, &INIManager::getSupportedServiceNames_Static,
     &INIManager_createInstance, ServiceTable::FactoryKind::Single},
    {&ConfigManager::getImplementationName_Static, &ConfigManager::getSupportedServiceNames_Static,
     &ConfigManager_createInstance, ServiceTable::FactoryKind::Single},
    {&SpecialConfigManager::getImplementationName_Static,
     &SpecialConfigManager::getSupportedServiceNames_Static, &SpecialConfigManager_createInstance,
     ServiceTable::FactoryKind::OneInstance},
}};

} // namespace

const std::array<ServiceTable::Row, 3>& ServiceTable::rows() {
    return table;
}

XSingleServiceFactoryRef ServiceTable::makeFactory(const rtl::OUString& name,
                                                   const XMultiServiceFactoryRef& serviceManager) {
    const Row* chosen = nullptr;
    // The walk goes on after a match, so were two rows to share a name, the later one would be
    // chosen.
    for (const Row& row : table) {
        if (row.implementationName() == name) {
            chosen = &row;
        }
    }
    if (chosen == nullptr) {
        return {};
    }
    const Sequence<rtl::OUString> serviceNames = chosen->serviceNames();
    if (chosen->kind == FactoryKind::OneInstance) {
        return usr::createOneInstanceFactory(serviceManager, name, chosen->create, serviceNames);
    }
    return usr::createSingleFactory(serviceManager, name, chosen->create, serviceNames);
}

void ServiceTable::writeRegistration(const XRegistryKeyRef& key) {
    for (const Row& row : table) {
        const XRegistryKeyRef services = key->createKey(
            rtl::OUString(u"/") + row.implementationName() + rtl::OUString(u"/QEX/SERVICES"));
        if (!services.is()) {
            continue;
        }
        for (const rtl::OUString& serviceName : row.serviceNames()) {
            // The returned key is dropped and given no value: that a key with the service's name
            // exists is the whole entry.
            services->createKey(serviceName);
        }
    }
}
