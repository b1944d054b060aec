// Deleting the password's section through the registry: the password held in memory goes with
// the section's entries, announced as deleting the entry announces it.
#include "tests/registry/RegistryFixture.hpp"

#include "tests/support/RecordingListener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

/// A registry whose listener registration the test can reach, as a configuration manager's.
class ListenedRegistry : public INIManager {
public:
    ListenedRegistry()
        : INIManager(XMultiServiceFactoryRef()) {}
    using INIManager::impl_addPropertyChangeListener;
};

/// One event as the test compares it: property name, old value, new value (none when void).
struct Heard {
    std::string name;
    std::optional<std::string> oldValue;
    std::optional<std::string> newValue;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& heard, std::ostream* os) {
    *os << heard.name << " " << heard.oldValue.value_or("(void)") << " -> "
        << heard.newValue.value_or("(void)");
}

/// The change events the listener heard, as the test compares them.
std::vector<Heard> heardBy(const RecordingListener& listener) {
    std::vector<Heard> heard;
    for (const RecordingListener::Call& call : listener.calls("change")) {
        heard.push_back({call.property, RecordingListener::textOf(call.oldValue),
                         RecordingListener::textOf(call.newValue)});
    }
    return heard;
}

TEST(PasswordSection, DeletingTheSectionClearsTheHeldPasswordWithOneRemoveEvent) {
    struct Case {
        const char* what;
        const char* content;
        const char* written; // password set through its key before the deletion, or null
        const char* deleted; // the section name given to deleteKey
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"taken from the file",
         "[INet]\nServer=mail\nMailPassword=filesecret\n",
         nullptr,
         "INet",
         {{"INet/MailPassword", "filesecret", std::nullopt}}},
        {"file copy under another spelling",
         "[inet]\nmailpassword = filesecret\n",
         nullptr,
         "INET",
         {{"INET/MailPassword", "filesecret", std::nullopt}}},
        {"set in memory",
         "[INet]\nServer=mail\n",
         "memsecret",
         "inet",
         {{"inet/MailPassword", "memsecret", std::nullopt}}},
        {"set in memory, section not in the file",
         "[Other]\nX=1\n",
         "memsecret",
         "INet",
         {{"INet/MailPassword", "memsecret", std::nullopt}}},
        {"none held", "[INet]\nServer=mail\n", nullptr, "INet", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryFixture fixture(c.content);
        auto* raw = new ListenedRegistry();
        const XSimpleRegistryRef registry(raw);
        registry->open(ou(fixture.profile().string()), false, false);
        const XRegistryKeyRef root = registry->getRootKey();
        if (c.written) {
            root->openKey(u"INet/MailPassword")->setStringValue(ou(c.written));
        }
        auto* recorder = new RecordingListener();
        const XPropertyChangeListenerRef listener(recorder);
        raw->impl_addPropertyChangeListener(u"INet/MailPassword", listener);

        root->deleteKey(ou(c.deleted));
        EXPECT_EQ(heardBy(*recorder), c.heard);
        EXPECT_EQ(utf8(root->openKey(u"INet/MailPassword")->getStringValue()), "");
        const XRegistryKeyRef section = root->openKey(u"INet");
        EXPECT_EQ(section.is() ? join(section->getKeyNames()) : "", "");
        registry->close();
        EXPECT_EQ(RegistryFixture::read(fixture.profile()).find("secret"), std::string::npos);
    }
}

TEST(PasswordSection, HeldPasswordIsAnEntryOfTheSection) {
    RegistryFixture fixture("[Other]\nX=1\n");
    const XSimpleRegistryRef registry = fixture.open();
    const XRegistryKeyRef root = registry->getRootKey();
    EXPECT_EQ(join(root->getKeyNames()), "Other");
    root->openKey(u"INet/MailPassword")->setStringValue(u"memsecret");
    EXPECT_EQ(join(root->getKeyNames()), "Other,INet");
    const XRegistryKeyRef section = root->openKey(u"inet");
    ASSERT_TRUE(section.is());
    EXPECT_EQ(join(section->openKeys()), "MailPassword");
    EXPECT_EQ(utf8(section->openKey(u"MailPassword")->getStringValue()), "memsecret");
}

} // namespace
