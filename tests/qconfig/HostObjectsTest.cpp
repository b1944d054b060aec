// qconfig's host objects: its in-memory registry and its service manager over the built component
// library.
#include "quellon/settings/ComponentLibrary.hpp"
#include "tools/qconfig/HostServiceManager.hpp"
#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/MemoryRegistryKey.hpp"
#include "tools/qconfig/ProfileCommands.hpp"

#include "tests/support/ScratchDirectory.hpp"

#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/RuntimeException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using qconfig::HostServiceManager;
using qconfig::MemoryRegistryKey;

std::string text(const rtl::OUString& value) {
    return OUStringToString(value).str();
}

struct NameCase {
    const char* name;
    /// The full name of the key that createKey makes, or "" when it refuses the name.
    const char* created;
    /// What getResolvedName answers afterwards.
    const char* resolved;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "'" << c.name << "'";
}

class MemoryRegistryNames : public testing::TestWithParam<NameCase> {};

// Each case gets a registry of its own, so the name is resolved where no key of another case
// exists.
TEST_P(MemoryRegistryNames, CreateThenResolve) {
    const NameCase& c = GetParam();
    const XRegistryKeyRef root = MemoryRegistryKey::createRegistry();
    const XRegistryKeyRef made = root->createKey(rtl::OUString::createFromAscii(c.name));
    // createKey answers a refused name with an empty reference, not an exception, so the reference
    // is tested before its name is asked for.
    EXPECT_EQ(made.is() ? text(made->getKeyName()) : "", c.created) << c.name;
    EXPECT_EQ(text(root->getResolvedName(rtl::OUString::createFromAscii(c.name))), c.resolved);
}

// One leading slash is optional, so a and /a make the same key. The empty name and / both mean the
// root, which resolves to / but cannot be created. a//b, a/ and //a each hold an empty part and
// are refused by both calls.
INSTANTIATE_TEST_SUITE_P(Names, MemoryRegistryNames,
                         testing::Values(NameCase{"a", "/a", "/a"},
                                         NameCase{"/a/b/c", "/a/b/c", "/a/b/c"},
                                         NameCase{"a/b", "/a/b", "/a/b"}, NameCase{"", "", "/"},
                                         NameCase{"/", "", "/"}, NameCase{"a//b", "", ""},
                                         NameCase{"a/", "", ""}, NameCase{"//a", "", ""}));

TEST(MemoryRegistry, KeysHoldNoValuesAndDeletedKeysEnd) {
    const XRegistryKeyRef root = MemoryRegistryKey::createRegistry();
    const XRegistryKeyRef leaf = root->createKey(u"a/b");
    EXPECT_EQ(leaf->getValueType(), RegistryValueType::NOT_DEFINED);
    EXPECT_THROW(leaf->setStringValue(u"x"), InvalidValueException);
    EXPECT_THROW((void)leaf->getStringValue(), InvalidValueException);

    // The path a/b made its missing parent a as well, so deleting a takes b with it; leaf still
    // refers to an object, but one that has ended and throws when its keys are asked for.
    root->deleteKey(u"a");
    EXPECT_FALSE(leaf->isValid()) << "a key below a deleted one ends with it";
    EXPECT_THROW((void)leaf->openKeys(), InvalidRegistryException);
    EXPECT_EQ(root->getKeyNames().getLen(), 0u);
    root->closeKey();
    EXPECT_FALSE(root->isValid());
    // A closed registry throws here, whereas a bad name in an open one only gives an empty
    // reference.
    EXPECT_THROW((void)root->createKey(u"x"), InvalidRegistryException);
}

TEST(MemoryRegistry, SiblingsWhoseNamesShareAStartStayApartAtEveryLevel) {
    const XRegistryKeyRef root = MemoryRegistryKey::createRegistry();
    const XRegistryKeyRef parent = root->createKey(u"ab");
    root->createKey(u"a");
    root->createKey(u"abc");
    // x/y makes x and then y below it, and the same call two lines down changes nothing, so ab
    // ends with two children, x and xy, while y belongs to x.
    parent->createKey(u"x/y");
    parent->createKey(u"xy");
    parent->createKey(u"x/y");
    // getKeyNames gives the full names of the direct children in the order they were made, here
    // /ab before /a, not sorted.
    const Sequence<rtl::OUString> top = root->getKeyNames();
    ASSERT_EQ(top.getLen(), 3u) << "creating an existing key makes no second one";
    EXPECT_EQ(text(top[0]), "/ab");
    EXPECT_EQ(text(top[1]), "/a");
    EXPECT_EQ(text(top[2]), "/abc");
    EXPECT_EQ(text(parent->getResolvedName(u"x/y")), "/ab/x/y");
    EXPECT_EQ(text(parent->getResolvedName(u"xy")), "/ab/xy");
    EXPECT_EQ(text(parent->getResolvedName(u"x")), "/ab/x");
    EXPECT_EQ(parent->getKeyNames().getLen(), 2u);
    EXPECT_FALSE(parent->openKey(u"b").is()) << "a key is no child of its own name's end";
    EXPECT_FALSE(root->openKey(u"b").is());
    EXPECT_FALSE(root->openKey(u"ab/y").is());
    root->deleteKey(u"ab/x");
    EXPECT_TRUE(parent->openKey(u"xy").is()) << "deleting a key leaves a sibling sharing its start";
    EXPECT_FALSE(parent->openKey(u"x").is());
}

/// A service manager over the built component library, and a profile in a fresh directory.
class HostServiceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes the file at the end of this statement, so the profile is
        // complete before a test opens it.
        std::ofstream(profile) << "[User]\nLanguage=1033\n";
        manager = HostServiceManager::create(library);
    }
    // This also runs after a test that disposed the manager itself, so dispose has to bear being
    // called again.
    void TearDown() override { manager->dispose(); }

    /// A ConfigManager of the manager with the profile open.
    XSimpleRegistryRef openConfigManager() {
        const XSimpleRegistryRef registry(
            manager->createInstance(u"com.dorvik.quellon.config.ConfigManager"), USR_QUERY);
        EXPECT_TRUE(registry.is());
        registry->open(StringToOUString(String(profile.string())), false, false);
        return registry;
    }

    // Members are destroyed in reverse order, so library, declared first, outlives the manager
    // that was made from it. profile has to follow scratch, whose path its initialiser reads.
    quellon::ComponentLibrary library{QUELLON_COMPONENT_FILE};
    ScratchDirectory scratch;
    std::filesystem::path profile = scratch.path() / "host.ini";
    Reference<HostServiceManager> manager;
};

TEST_F(HostServiceManagerTest, MakesServicesByTheirRegisteredNames) {
    const Sequence<rtl::OUString> names = manager->getAvailableServiceNames();
    ASSERT_EQ(names.getLen(), 3u);
    EXPECT_EQ(text(names[0]), "com.dorvik.quellon.config.INIManager");
    EXPECT_EQ(text(names[2]), "com.dorvik.quellon.config.SpecialConfigManager");

    const XServiceInfoRef info(manager->createInstance(u"com.dorvik.quellon.config.INIManager"),
                               USR_QUERY);
    ASSERT_TRUE(info.is());
    EXPECT_EQ(text(info->getImplementationName()), "com.dorvik.quellon.comp.extensions.INIManager");
    EXPECT_FALSE(manager->createInstance(u"com.dorvik.quellon.comp.extensions.INIManager").is())
        << "implementation names are not service names";
}

TEST_F(HostServiceManagerTest, DisposalClosesAndFlushesItsConfigManagers) {
    const XSimpleRegistryRef registry = openConfigManager();
    registry->getRootKey()->createKey(u"User/Name")->setStringValue(u"Ada");
    // The test has not flushed the new entry itself, so the disposal is the last chance for
    // Name=Ada to reach the file that is read below. registry still holds its reference, which
    // keeps the object alive to be asked whether it is valid.
    manager->dispose();
    EXPECT_FALSE(registry->isValid()) << "the manager was told of the disposal";
    std::stringstream written;
    written << std::ifstream(profile).rdbuf();
    EXPECT_NE(written.str().find("Name=Ada"), std::string::npos) << written.str();
    // After disposal even a registered name throws, while an unknown name before it only gives an
    // empty reference.
    EXPECT_THROW((void)manager->createInstance(u"com.dorvik.quellon.config.INIManager"),
                 RuntimeException);
    manager->dispose();
}

TEST_F(HostServiceManagerTest, ProfileCommandsRunOnlyTheCommandsOfAProfile) {
    const XSimpleRegistryRef registry = openConfigManager();
    std::ostringstream out;
    std::ostringstream err;
    qconfig::Reporter messages(err);
    qconfig::ProfileCommands commands(registry, false, out, messages, {}, {-1, 0});
    // A refusal travels as an exception and must leave out and err untouched, which the two checks
    // at the end rely on.
    for (const char* topLevel : {"services", "batch", "watch", "merge"}) {
        try {
            commands.run(qconfig::Command::fromWords({topLevel}, false));
            ADD_FAILURE() << topLevel << " ran as a profile command";
        } catch (const qconfig::CommandFailure& failure) {
            EXPECT_EQ(failure.status(), qconfig::ExitStatus::Usage) << topLevel;
        }
    }
    // The profile's section is User, yet user finds it: the old name is matched without regard to
    // case, and the new one is taken as written.
    commands.run(qconfig::Command::fromWords({"rename-section", "user", "Person"}, false));
    commands.run(qconfig::Command::fromWords({"check"}, false));
    commands.run(qconfig::Command::fromWords({"list", "--all"}, false));
    // This single line shows that the rename kept the entry and that neither rename-section nor
    // check printed anything to out on success.
    EXPECT_EQ(out.str(), "Person/Language=1033\n");
    EXPECT_EQ(err.str(), "");
}

} // namespace
