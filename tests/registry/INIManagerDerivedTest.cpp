// What a class derived from INIManager relies on: the internal operations, the listener
// forwarding to the profile cache, and a listener that calls back into the registry.
#include "tests/registry/RegistryFixture.hpp"

#include "tests/support/RecordingListener.hpp"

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

/// What the listener heard: the property name of each change, "disposing" for a disposal.
std::vector<std::string> namesHeardBy(const RecordingListener& listener) {
    std::vector<std::string> names;
    for (const RecordingListener::Call& call : listener.calls()) {
        names.push_back(call.kind == "change" ? call.property : call.kind);
    }
    return names;
}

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
        auto* probe = new RecordingListener();
        probe->addHook("change", [&] { seenInside = utf8(entry->getStringValue()); });
        const XPropertyChangeListenerRef listener(probe);
        derived.raw->impl_addPropertyChangeListener(u"Sec/Ent", listener);

        entry->setStringValue(u"changed");
        root->deleteKey(u"Sec/Num");
        EXPECT_EQ(namesHeardBy(*probe), std::vector<std::string>{"Sec/Ent"})
            << "only the entry it registered for";
        EXPECT_EQ(seenInside, "changed");

        derived.raw->impl_disposing(EventObject{});
        entry->setStringValue(u"unheard");
        EXPECT_EQ(namesHeardBy(*probe), (std::vector<std::string>{"Sec/Ent", "disposing"}));
    }
    EXPECT_EQ(RecordingListener::live(), 0);
}

} // namespace
