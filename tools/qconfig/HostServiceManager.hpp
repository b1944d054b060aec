// HostServiceManager is qconfig's own service manager, the way an application's runtime has one:
// it knows the services from the registration entries that the component library writes into the
// host's in-memory registry, asks the library for a factory per implementation (kept until
// disposal, so a one-instance factory keeps its one object), and announces its disposal to its
// event listeners (XComponent), so that configuration managers close their profiles. Its mutex
// guards the factories and the disposed state; it is owned by counted references, and the
// component library must outlive it.
#pragma once

#include "quellon/settings/ComponentLibrary.hpp"

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OInterfaceContainerHelper.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

#include <map>

namespace qconfig {

class HostServiceManager
    : public usr::Implements<usr::OWeakObject, XMultiServiceFactory, XComponent> {
public:
    /// A service manager over library, with the library's registration entries written into a new
    /// in-memory registry. What the registration throws passes.
    [[nodiscard]] static Reference<HostServiceManager>
    create(const quellon::ComponentLibrary& library);

    /// A new instance of the service (the one instance, for a one-instance factory), or an empty
    /// reference when no implementation is registered for it. What the factory throws passes;
    /// after dispose raises RuntimeException.
    [[nodiscard]] XInterfaceRef createInstance(const rtl::OUString& serviceName) override;
    /// As createInstance, with the arguments handed to the factory.
    [[nodiscard]] XInterfaceRef
    createInstanceWithArguments(const rtl::OUString& serviceName,
                                const Sequence<UsrAny>& arguments) override;
    /// Every registered service name, in registration order.
    [[nodiscard]] Sequence<rtl::OUString> getAvailableServiceNames() override;

    /// Tells every event listener that the manager goes away and drops them and the factories.
    /// Only the first call does anything.
    void dispose() override;
    /// Registers listener for the disposal; after dispose it is told at once.
    void addEventListener(const XEventListenerRef& listener) override;
    void removeEventListener(const XEventListenerRef& listener) override;

    /// The root of the host's registry with the library's registration entries: one key per
    /// implementation, named by it.
    [[nodiscard]] const XRegistryKeyRef& registry() const { return registry_; }
    /// The service names registered below an implementation's key of the registry.
    [[nodiscard]] static Sequence<rtl::OUString> servicesOf(const XRegistryKeyRef& implementation);

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    explicit HostServiceManager(const quellon::ComponentLibrary& library);
    ~HostServiceManager() override = default;

    /// The implementation registered for serviceName, or the empty string.
    [[nodiscard]] rtl::OUString implementationOf(const rtl::OUString& serviceName) const;
    /// The factory of the implementation registered for serviceName, made on first use; empty
    /// when there is none. Raises RuntimeException after dispose.
    [[nodiscard]] XSingleServiceFactoryRef factoryFor(const rtl::OUString& serviceName);

    const quellon::ComponentLibrary& library_;
    const XRegistryKeyRef registry_;
    vos::OMutex mutex_;
    usr::OInterfaceContainerHelper listeners_;
    std::map<rtl::OUString, XSingleServiceFactoryRef> factories_;
    bool disposed_ = false;
};

} // namespace qconfig
