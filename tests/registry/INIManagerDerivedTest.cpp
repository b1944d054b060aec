// What a class derived from INIManager relies on: the internal operations, the listener
// forwarding to the profile cache, and a listener that calls back into the registry.
#include "tests/registry/RegistryFixture.hpp"

#include "runtime/OWeakObject.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

/// An INIManager that opens its internal operations to the test and counts its closes, the way
/// a configuration manager overrides close.
class DerivedRegistry : public INIManager {
public:
    DerivedRegistry()
        : INIManager(XMultiServiceFactoryRef()) {}

    void close() override {
        ++closes;
        INIManager::close();
    }

    using INIManager::impl_addPropertyChangeListener;
    using INIManager::impl_disposing;
    using INIManager::impl_flush;
    using INIManager::impl_isOpen;
    using INIManager::impl_removePropertyChangeListener;
    using INIManager::impl_setDefaults;

    int closes = 0;
};

/// A property change listener that records what it hears and runs a hook inside each call.
class Listener : public XPropertyChangeListener, public usr::OWeakObject {
public:
    explicit Listener(std::function<void()> hook)
        : hook_(std::move(hook)) {
        ++live;
    }

    USR_FORWARD_TO_OWEAKOBJECT
    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XPropertyChangeListener_getSmartUik() || uik == XEventListener_getSmartUik()) {
            out = static_cast<XPropertyChangeListener*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }
    void propertyChange(const PropertyChangeEvent& event) override {
        calls.push_back(utf8(event.PropertyName));
        hook_();
    }
    void disposing(const EventObject&) override { calls.push_back("disposing"); }

    std::vector<std::string> calls;
    static inline int live = 0;

protected:
    ~Listener() override { --live; }

private:
    std::function<void()> hook_;
};

struct Derived {
    DerivedRegistry* raw = new DerivedRegistry();
    XSimpleRegistryRef registry{raw};
};

TEST(INIManagerDerived, OpenAndDestroyCloseThroughTheOverride) {
    RegistryFixture fixture;
    const fs::path second = fixture.directory() / "second.ini";
    Derived derived;
    derived.registry->open(ou(fixture.profile().string()), false, false);
    EXPECT_EQ(derived.raw->closes, 0);
    derived.registry->open(ou(second.string()), false, true);
    EXPECT_EQ(derived.raw->closes, 1) << "reopening closes the first file";
    EXPECT_THROW(derived.registry->open(u"", false, true), InvalidRegistryException);
    EXPECT_EQ(derived.raw->closes, 2) << "a failed open closes the file that was open";
    derived.registry->open(ou(second.string()), false, false);
    derived.registry->destroy();
    EXPECT_EQ(derived.raw->closes, 3);
    EXPECT_FALSE(fs::exists(second));
}

TEST(INIManagerDerived, FlushWritesWhileOpenAndDefaultsLeaveTheCacheAlone) {
    RegistryFixture fixture;
    Derived derived;
    derived.registry->open(ou(fixture.profile().string()), false, false);
    EXPECT_TRUE(derived.raw->impl_isOpen());
    derived.registry->getRootKey()->createKey(u"Sec/New/flushed");
    derived.raw->impl_flush();
    EXPECT_NE(RegistryFixture::read(fixture.profile()).find("New=flushed"), std::string::npos);

    derived.raw->impl_setDefaults();
    EXPECT_FALSE(derived.raw->impl_isOpen());
    EXPECT_TRUE(derived.registry->isReadOnly());
    EXPECT_EQ(utf8(derived.registry->getURL()), "");
}

TEST(INIManagerDerived, ListenersHearKeyWritesAndMayCallBack) {
    RegistryFixture fixture;
    Derived derived;
    derived.registry->open(ou(fixture.profile().string()), false, false);
    const XRegistryKeyRef root = derived.registry->getRootKey();
    const XRegistryKeyRef entry = root->openKey(u"Sec/Ent");
    std::string seenInside;
    {
        // The listener reads through the registry on the thread that is being notified.
        auto* probe = new Listener([&] { seenInside = utf8(entry->getStringValue()); });
        const XPropertyChangeListenerRef listener(probe);
        derived.raw->impl_addPropertyChangeListener(u"Sec/Ent", listener);

        entry->setStringValue(u"changed");
        root->deleteKey(u"Sec/Num");
        EXPECT_EQ(probe->calls, std::vector<std::string>{"Sec/Ent"})
            << "only the entry it registered for";
        EXPECT_EQ(seenInside, "changed");

        derived.raw->impl_disposing(EventObject{});
        entry->setStringValue(u"unheard");
        EXPECT_EQ(probe->calls, (std::vector<std::string>{"Sec/Ent", "disposing"}));
    }
    EXPECT_EQ(Listener::live, 0);
}

} // namespace
