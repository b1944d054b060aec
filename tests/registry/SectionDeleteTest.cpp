// Deleting a section through the registry removes its entries one by one: one remove event per
// entry, in the order the section lists them, and a file that keeps every other byte, copies of
// the entries included in the removal.
#include "tests/registry/RegistryFixture.hpp"

#include "tests/support/RecordingListener.hpp"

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

/// Each change event the listener heard as "property:old value" (new values of removals are void,
/// "+new" marks one that is not).
std::vector<std::string> removalsHeardBy(const RecordingListener& listener) {
    std::vector<std::string> events;
    for (const RecordingListener::Call& call : listener.calls("change")) {
        const std::string old = call.oldValue.hasString() ? utf8(call.oldValue.getString()) : "";
        events.push_back(call.property + ":" + old + (call.newValue.hasString() ? "+new" : ""));
    }
    return events;
}

/// Deletes section S of the profile through the root key with a listener filed under "S";
/// answers the events it heard. The registry is flushed and closed afterwards.
std::vector<std::string> deleteSection(const RegistryFixture& fixture) {
    std::vector<std::string> heard;
    {
        auto* raw = new ListenedRegistry();
        const XSimpleRegistryRef registry(raw);
        registry->open(ou(fixture.profile().string()), false, false);
        auto* recorder = new RecordingListener();
        const XPropertyChangeListenerRef listener(recorder);
        raw->impl_addPropertyChangeListener(u"S", listener);
        registry->getRootKey()->deleteKey(u"S");
        raw->impl_flush();
        heard = removalsHeardBy(*recorder);
        registry->close();
    }
    EXPECT_EQ(RecordingListener::live(), 0);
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
