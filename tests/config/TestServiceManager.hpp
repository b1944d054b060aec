// TestServiceManager is the service manager of the configuration tests: it makes no services, and
// when it offers XComponent it keeps event listeners and tells them of its disposal. It counts the
// live instances so tests can check that none is left. Its own mutex guards its listener group.
#pragma once

#include "quellon/runtime/OInterfaceContainerHelper.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"

#include <atomic>
#include <cstddef>

class TestServiceManager : public XMultiServiceFactory, public XComponent, public usr::OWeakObject {
public:
    /// A service manager; without XComponent when offersComponent is false.
    explicit TestServiceManager(bool offersComponent = true)
        : offersComponent_(offersComponent) {
        live().fetch_add(1);
    }

    USR_FORWARD_TO_OWEAKOBJECT

    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XMultiServiceFactory::getSmartUik()) {
            out = static_cast<XMultiServiceFactory*>(this);
            return true;
        }
        if (offersComponent_ && uik == XComponent::getSmartUik()) {
            out = static_cast<XComponent*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }

    XInterfaceRef createInstance(const rtl::OUString&) override { return XInterfaceRef(); }
    XInterfaceRef createInstanceWithArguments(const rtl::OUString&,
                                              const Sequence<UsrAny>&) override {
        return XInterfaceRef();
    }
    Sequence<rtl::OUString> getAvailableServiceNames() override { return {}; }

    void dispose() override {
        listeners_.disposeAndClear(EventObject{XInterfaceRef(static_cast<XComponent*>(this))});
    }
    void addEventListener(const XEventListenerRef& listener) override {
        listeners_.addInterface(XInterfaceRef(listener.get()));
    }
    void removeEventListener(const XEventListenerRef& listener) override {
        listeners_.removeInterface(XInterfaceRef(listener.get()));
    }

    /// The number of event listeners registered now.
    [[nodiscard]] std::size_t listenerCount() const { return listeners_.getLength(); }
    /// The event listeners registered now.
    [[nodiscard]] Sequence<XInterfaceRef> listeners() const { return listeners_.getElements(); }

    /// The number of service managers alive in the process.
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

    /// A new service manager as the reference the managers are constructed with.
    static XMultiServiceFactoryRef make(TestServiceManager*& raw, bool offersComponent = true) {
        raw = new TestServiceManager(offersComponent);
        return XMultiServiceFactoryRef(raw);
    }

protected:
    ~TestServiceManager() override { live().fetch_sub(1); }

private:
    const bool offersComponent_;
    vos::OMutex mutex_;
    usr::OInterfaceContainerHelper listeners_{mutex_};
};
