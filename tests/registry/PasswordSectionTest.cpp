// Deleting the password's section through the registry: the password held in memory goes with
// the section's entries, announced as deleting the entry announces it.
#include "tests/registry/RegistryFixture.hpp"

#include "runtime/OWeakObject.hpp"
#include "runtime/XPropertyChangeListener.hpp"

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

/// A property change listener that records every event it receives.
class Recorder : public XPropertyChangeListener, public usr::OWeakObject {
public:
    USR_FORWARD_TO_OWEAKOBJECT
    bool queryInterface(Uik uik, XInterfaceRef& out) override {
        if (uik == XPropertyChangeListener_getSmartUik() || uik == XEventListener_getSmartUik()) {
            out = static_cast<XPropertyChangeListener*>(this);
            return true;
        }
        return usr::OWeakObject::queryInterface(uik, out);
    }
    void propertyChange(const PropertyChangeEvent& event) override {
        heard.push_back({utf8(event.PropertyName), textOf(event.OldValue), textOf(event.NewValue)});
    }
    void disposing(const EventObject&) override {}

    std::vector<Heard> heard;

private:
    static std::optional<std::string> textOf(const UsrAny& value) {
        return value.isVoid() ? std::nullopt : std::optional(utf8(value.getString()));
    }
};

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
        auto* recorder = new Recorder();
        const XPropertyChangeListenerRef listener(recorder);
        raw->impl_addPropertyChangeListener(u"INet/MailPassword", listener);

        root->deleteKey(ou(c.deleted));
        EXPECT_EQ(recorder->heard, c.heard);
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
