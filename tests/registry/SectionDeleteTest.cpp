// Deleting a section through the registry removes its entries one by one: one remove event per
// entry, in the order the section lists them, and a file that keeps every other byte, copies of
// the entries included in the removal.
#include "tests/registry/RegistryFixture.hpp"

#include "runtime/OWeakObject.hpp"
#include "runtime/XPropertyChangeListener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// An INIManager that lets the test file listeners with its profile cache.
class ListenedRegistry : public INIManager {
public:
    ListenedRegistry()
        : INIManager(XMultiServiceFactoryRef()) {}

    using INIManager::impl_addPropertyChangeListener;
    using INIManager::impl_flush;
};

/// Records each event as "property:old value" (new values of removals are void).
class RemovalRecorder : public XPropertyChangeListener, public usr::OWeakObject {
public:
    RemovalRecorder() { ++live; }

    USR_FORWARD_TO_OWEAKOBJECT
    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XPropertyChangeListener_getSmartUik() || uik == XEventListener_getSmartUik()) {
            out = static_cast<XPropertyChangeListener*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }
    void propertyChange(const PropertyChangeEvent& event) override {
        const std::string old = event.OldValue.hasString() ? utf8(event.OldValue.getString()) : "";
        events.push_back(utf8(event.PropertyName) + ":" + old +
                         (event.NewValue.hasString() ? "+new" : ""));
    }
    void disposing(const EventObject&) override {}

    std::vector<std::string> events;
    static inline int live = 0;

protected:
    ~RemovalRecorder() override { --live; }
};

/// Deletes section S of the profile through the root key with a listener filed under "S";
/// answers the events it heard. The registry is flushed and closed afterwards.
std::vector<std::string> deleteSection(const RegistryFixture& fixture) {
    std::vector<std::string> heard;
    {
        auto* raw = new ListenedRegistry();
        const XSimpleRegistryRef registry(raw);
        registry->open(ou(fixture.profile().string()), false, false);
        auto* recorder = new RemovalRecorder();
        const XPropertyChangeListenerRef listener(recorder);
        raw->impl_addPropertyChangeListener(u"S", listener);
        registry->getRootKey()->deleteKey(u"S");
        raw->impl_flush();
        heard = recorder->events;
        registry->close();
    }
    EXPECT_EQ(RemovalRecorder::live, 0);
    return heard;
}

TEST(SectionDelete, SmallSectionGivesItsEventsInListOrderAndKeepsTheRest) {
    const RegistryFixture fixture("[Keep]\na=1\n[S]\nx=1\n; note\nY = 2\nx=3\n\nz=\"q\"\n"
                                  "[Other]\nb=2\n[s]\nw=4\nY=5\n");
    EXPECT_EQ(deleteSection(fixture), (std::vector<std::string>{"S:1", "S:2", "S:q", "S:4"}));
    EXPECT_EQ(RegistryFixture::read(fixture.profile()),
              "[Keep]\na=1\n[S]\n; note\n\n[Other]\nb=2\n[s]\n");
}

TEST(SectionDelete, LargeSectionWithCommentsAndCopiesLeavesExactlyTheOtherLines) {
    std::string profile = "[Before]\nkeep=1\n[S]\n";
    std::string expected = "[Before]\nkeep=1\n[S]\n";
    std::vector<std::string> events;
    for (int i = 0; i < 3000; ++i) {
        if (i % 7 == 0) {
            profile += "; comment " + std::to_string(i) + "\n";
            expected += "; comment " + std::to_string(i) + "\n";
        }
        if (i % 11 == 10) {
            profile += "key" + std::to_string(i / 2) + " = copy\n"; // a later copy of an entry
        }
        profile += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
        events.push_back("S:value " + std::to_string(i));
    }
    profile += "\n[After]\nkeep=2\n";
    expected += "\n[After]\nkeep=2\n";
    const RegistryFixture fixture(profile);
    EXPECT_EQ(deleteSection(fixture), events);
    EXPECT_EQ(RegistryFixture::read(fixture.profile()), expected);
}

} // namespace
