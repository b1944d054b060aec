// Deleting a section through the registry removes its entries one by one: one remove event per
// entry, in the order the section lists them, and a file that keeps every other byte, copies of
// the entries included in the removal. A section left with nothing but blank lines goes with its
// header and is no longer listed.
#include "tests/registry/RegistryFixture.hpp"

#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XEntryText.hpp"
#include "quellon/runtime/XEntryValues.hpp"
#include "quellon/runtime/XPropertyChangeListener.hpp"
#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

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

TEST(SectionDelete, AnEmptiedSectionGoesWithItsHeaderUnlessACommentStays) {
    struct Case {
        const char* profile;
        const char* saved;
        std::vector<std::string> sections;
    };
    const Case cases[] = {
        {"[Keep]\na=1\n\n[S]\nx=1\n\n[Other]\nb=2\n",
         "[Keep]\na=1\n\n[Other]\nb=2\n",
         {"Keep", "Other"}},
        {"[S]\n\n[Keep]\na=1\n", "[Keep]\na=1\n", {"Keep"}},
        {"[S]\nx=1\n# why\n[Keep]\n", "[S]\n# why\n[Keep]\n", {"S", "Keep"}},
    };
    for (const Case& item : cases) {
        const RegistryFixture fixture(item.profile);
        static_cast<void>(deleteSection(fixture));
        EXPECT_EQ(RegistryFixture::read(fixture.profile()), item.saved) << item.profile;
        std::vector<std::string> listed;
        for (const rtl::OUString& name : fixture.open(true)->getRootKey()->getKeyNames()) {
            listed.push_back(utf8(name));
        }
        EXPECT_EQ(listed, item.sections) << item.profile;
    }
}

TEST(EntryValues, EveryCopyOfARepeatedEntryThroughTheExtension) {
    const RegistryFixture fixture("[a/b]\nk=1\nk = 2\n[S]\nName[de]=x\n");
    const XSimpleRegistryRef registry = fixture.open(true);
    const XEntryValuesRef values(registry, USR_QUERY);
    ASSERT_TRUE(values.is()) << "the registry does not answer XEntryValues";
    const Sequence<rtl::OUString> copies = values->getEntryValues(u" A/B", u"K");
    ASSERT_EQ(copies.getLen(), 2U);
    EXPECT_EQ(utf8(copies[0]), "1");
    EXPECT_EQ(utf8(copies[1]), "2");
    EXPECT_EQ(values->getEntryValues(u"S", u"name[DE]").getLen(), 1U);
    EXPECT_EQ(values->getEntryValues(u"S", u"missing").getLen(), 0U);
    registry->close();
    EXPECT_EQ(values->getEntryValues(u"S", u"name[DE]").getLen(), 0U) << "read while closed";
}

TEST(EntryValues, TextAndNamesAsTheFileHoldsThem) {
    const RegistryFixture fixture("[a/b]\nk=\"  1 \"\nk=2\n[S]\nLatin=caf\xe9\n"
                                  "[INet]\nMailPassword=filesecret\n");
    const XSimpleRegistryRef registry = fixture.open(true);
    const XEntryTextRef values(registry, USR_QUERY);
    ASSERT_TRUE(values.is());
    struct Case {
        const char* section;
        const char* entry;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {" A/B", "K", "  1 "},                  // the first copy, unquoted; no key path needed
        {"S", "latin", "caf\xe9"},              // a byte that is no UTF-8 stays as it is
        {"inet", "MAILPASSWORD", "filesecret"}, // the password rule of the key
        {"S", "missing", std::nullopt},
        {"Nowhere", "k", std::nullopt},
    };
    for (const Case& item : cases) {
        String text("left over");
        const bool found = values->readText(item.section, item.entry, text);
        EXPECT_EQ(found, item.text.has_value()) << item.entry;
        EXPECT_EQ(text.str(), item.text.value_or("")) << item.entry;
    }
    EXPECT_EQ(values->readSectionNames().str(), "a/b\0S\0INet\0"s);
    EXPECT_EQ(values->readEntryNames(" s ").str(), "Latin\0"s);
    EXPECT_EQ(values->readEntryNames("inet").str(), "MailPassword\0"s) << "the held password";
    EXPECT_EQ(values->readEntryNames("Nowhere").str(), "");
    registry->close();
    String text;
    EXPECT_FALSE(values->readText("S", "latin", text)) << "read while closed";
    EXPECT_EQ(values->readSectionNames().str(), "") << "listed while closed";
}

} // namespace
