// Keys and the registry they came from: who keeps whom alive, and keys that outlive it.
#include "tests/registry/RegistryFixture.hpp"

#include "quellon/runtime/WeakReference.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

// One name for each level of key: root, section and entry. The lifetime rules are run against all
// three.
const std::array<const char*, 3> KeyNames = {"", "Sec", "Sec/Ent"};

/// The key of the given name, the empty name standing for the root.
XRegistryKeyRef keyNamed(XSimpleRegistry& registry, const char* name) {
    // For a section or an entry this root reference is dropped on return, so the key handed back
    // has to hold the registry by itself.
    const XRegistryKeyRef root = registry.getRootKey();
    return *name ? root->openKey(ou(name)) : root;
}

class KeyLifetime : public testing::TestWithParam<const char*> {};

TEST_P(KeyLifetime, KeyKeepsItsRegistryAliveUntilClosed) {
    RegistryFixture fixture;
    XSimpleRegistryRef registry = fixture.open();
    const usr::WeakReference<XSimpleRegistry> weakRegistry(registry);
    const XRegistryKeyRef key = keyNamed(*registry, GetParam());
    // Drops the test's only counted reference, leaving the key as the registry's sole owner. The
    // weak reference observes without owning, and the reference that get returns is a temporary
    // that ends with its statement.
    registry.clear();

    EXPECT_TRUE(weakRegistry.get().is());
    EXPECT_TRUE(key->isValid());
    EXPECT_FALSE(key->isReadOnly());
    key->closeKey();
    EXPECT_FALSE(weakRegistry.get().is()) << "closeKey released the last reference";
}

// The key is declared outside the block, so it survives both the registry and the fixture. Locals
// die in reverse order, which lets the registry go before the fixture whose profile it had open.
TEST_P(KeyLifetime, ClosedKeyOutlivesItsRegistry) {
    XRegistryKeyRef key;
    usr::WeakReference<XSimpleRegistry> weakRegistry;
    {
        RegistryFixture fixture;
        const XSimpleRegistryRef registry = fixture.open();
        weakRegistry = usr::WeakReference<XSimpleRegistry>(registry);
        key = keyNamed(*registry, GetParam());
        key->closeKey();
    }
    ASSERT_FALSE(weakRegistry.get().is());
    // Every call still takes the registry's mutex, which the key keeps alive.
    EXPECT_FALSE(key->isValid());
    EXPECT_EQ(utf8(key->getKeyName()), "");
    EXPECT_FALSE(key->createLink(u"a", u"b"));
    // Calls on a closed key differ in how they fail: the name comes back empty and createLink
    // returns false, but opening a key and listing names throw.
    EXPECT_EQ(outcome([&] { return describe(key->openKey(u"Sec")); }), "InvalidRegistry");
    EXPECT_EQ(outcome([&] { return join(key->getKeyNames()); }), "InvalidRegistry");
    // Closing a key twice is allowed, even after its registry is gone.
    key->closeKey();
}

INSTANTIATE_TEST_SUITE_P(Levels, KeyLifetime, testing::ValuesIn(KeyNames));

TEST(KeyLifetime, EverythingEndsWithItsLastReference) {
    RegistryFixture fixture;
    XSimpleRegistryRef registry = fixture.open();
    const usr::WeakReference<XSimpleRegistry> weakRegistry(registry);
    // Weak references only, so that collecting the keys does not keep them alive past the block.
    std::vector<usr::WeakReference<XRegistryKey>> weakKeys;
    {
        const XRegistryKeyRef root = registry->getRootKey();
        for (const auto& key : root->openKeys()) {
            weakKeys.emplace_back(key);
            for (const auto& entry : key->openKeys()) {
                weakKeys.emplace_back(entry);
            }
        }
        weakKeys.emplace_back(root);
        weakKeys.emplace_back(root->createKey(u"Sec/New/v"));
        registry.clear();
        EXPECT_TRUE(weakRegistry.get().is()) << "the root key still holds the registry";
    }
    // Two sections, their three entries, the root and the created entry make 2 + 3 + 1 + 1 = 7.
    // The count guards the loop below, which would pass on an empty list.
    EXPECT_EQ(weakKeys.size(), 7U);
    for (const auto& weak : weakKeys) {
        EXPECT_FALSE(weak.get().is());
    }
    EXPECT_FALSE(weakRegistry.get().is());
    EXPECT_NE(RegistryFixture::read(fixture.profile()).find("New=v"), std::string::npos)
        << "the registry's end closed the profile and saved it";
}

} // namespace
