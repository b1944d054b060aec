// The four entry points of the component library, loaded from the built library at run time the
// way a host's runtime loads them.
#include "quellon/settings/ComponentLibrary.hpp"
#include "tools/qconfig/MemoryRegistryKey.hpp"

#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "quellon/runtime/XSingleServiceFactory.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the component library from the outside, through one ComponentLibrary object that is made
// at the first call and shared by the tests after it. The factory tests ask for a factory by
// implementation name, in wide or in narrow characters, and then compare the objects it creates by
// identity. The registration tests let the library write into an in-memory registry and read the
// resulting key tree back. The version test looks at the byte layout and the text of the record.
// Tests that may create a SpecialConfigManager run on the EntryPoints fixture, whose profile must
// exist before the object is made.
const quellon::ComponentLibrary& component() {
    static const quellon::ComponentLibrary library(QUELLON_COMPONENT_FILE);
    return library;
}

/// The object's identity: its Usr_XInterface as the object answers it.
Usr_XInterface* identity(const XInterfaceRef& object) {
    XInterfaceRef self;
    EXPECT_TRUE(object->queryInterface(Usr_XInterface::getSmartUik(), self));
    // The local reference is released on return, so the pointer is good only for comparison, and
    // only while the caller still holds the object.
    return self.get();
}

/// The factory from exService_getFactory, with no service manager and no registry key.
XInterfaceRef hostFactory(const rtl::OUString& name) {
    return component().getFactory(name, XMultiServiceFactoryRef(), XRegistryKeyRef());
}

/// The implementation name an object reports.
std::string implementationOf(const XInterfaceRef& object) {
    const XServiceInfoRef info(object, USR_QUERY);
    // An object without XServiceInfo yields a text that equals no implementation name, so the
    // caller's comparison fails with a readable message instead of calling through an empty
    // reference.
    return info.is() ? OUStringToString(info->getImplementationName()).str() : "(no XServiceInfo)";
}

/// The simple names of the subkeys of key, from their full names.
std::vector<std::string> childNames(const XRegistryKeyRef& key) {
    std::vector<std::string> names;
    for (const rtl::OUString& name : key->getKeyNames()) {
        // The order of getKeyNames is kept, because the registration test compares the result as
        // an ordered list.
        names.push_back(OUStringToString(qconfig::MemoryRegistryKey::lastPart(name)).str());
    }
    return names;
}

/// A directory with the user's own profile, found through XDG_CONFIG_HOME, so that the
/// SpecialConfigManager can be made.
class EntryPoints : public testing::Test {
protected:
    void SetUp() override {
        const auto product = scratch.path() / "Ambrelo 5.2";
        std::filesystem::create_directories(product);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before a test can read it.
        std::ofstream(product / "vantle.ini") << "[User]\nLanguage=1033\n";
    }

    // Must stay declared before configHome, whose initialiser reads the path. Members end in
    // reverse order, so the variable's guard also ends before the directory does.
    ScratchDirectory scratch;
    ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", scratch.path().string()};
};

struct FactoryCase {
    const char* implementation;
    const char* service;
    // True when two createInstance calls on one factory must give the same object.
    bool oneInstance;
};

// GoogleTest finds this overload by the argument's type and shows the implementation name for a
// parameter instead of its raw bytes.
void PrintTo(const FactoryCase& c, std::ostream* os) {
    *os << c.implementation;
}

class FactoryKinds : public EntryPoints, public testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryKinds, HostFactoryMakesTheImplementation) {
    const FactoryCase& c = GetParam();
    const XInterfaceRef factory = hostFactory(rtl::OUString::createFromAscii(c.implementation));
    const XSingleServiceFactoryRef single(factory, USR_QUERY);
    // The checks on references are assertions, since the lines after them call through the
    // reference and must not run when it is empty.
    ASSERT_TRUE(single.is());
    const XServiceInfoRef info(factory, USR_QUERY);
    ASSERT_TRUE(info.is());
    EXPECT_EQ(OUStringToString(info->getImplementationName()).str(), c.implementation);
    EXPECT_TRUE(info->supportsService(rtl::OUString::createFromAscii(c.service)));

    // Both objects are held until the identities are compared. If the first were released early,
    // the second could be placed at the same address and look like the same object.
    const XInterfaceRef first = single->createInstance();
    const XInterfaceRef second = single->createInstance();
    ASSERT_TRUE(first.is() && second.is());
    EXPECT_EQ(implementationOf(first), c.implementation);
    // The comparison is itself a bool and is matched with the flag, so both directions are tested:
    // INIManager with false fails if the objects are equal, SpecialConfigManager with true fails
    // if they differ.
    EXPECT_EQ(identity(first) == identity(second), c.oneInstance)
        << "a one-instance factory hands out one object, a single factory a new one each time";
}

TEST_P(FactoryKinds, SmartFactoryMakesTheImplementation) {
    const FactoryCase& c = GetParam();
    XInterfaceRef factory;
    // This entry point takes the name in narrow characters and hands the factory back through its
    // last argument rather than as a result.
    component().getSmartFactory(c.implementation, XMultiServiceFactoryRef(), factory);
    const XSingleServiceFactoryRef single(factory, USR_QUERY);
    ASSERT_TRUE(single.is());
    const XInterfaceRef first = single->createInstance();
    const XInterfaceRef second = single->createInstance();
    EXPECT_EQ(implementationOf(first), c.implementation);
    EXPECT_EQ(identity(first) == identity(second), c.oneInstance);
}

INSTANTIATE_TEST_SUITE_P(
    ServiceTable, FactoryKinds,
    testing::Values(FactoryCase{"com.dorvik.quellon.comp.extensions.INIManager",
                                "com.dorvik.quellon.config.INIManager", false},
                    FactoryCase{"com.dorvik.quellon.comp.extensions.ConfigManager",
                                "com.dorvik.quellon.config.ConfigManager", false},
                    FactoryCase{"com.dorvik.quellon.comp.extensions.SpecialConfigManager",
                                "com.dorvik.quellon.config.SpecialConfigManager", true}));

struct NoFactoryCase {
    const char* name;
    const char* why;
};

void PrintTo(const NoFactoryCase& c, std::ostream* os) {
    *os << c.why;
}

class NoFactory : public EntryPoints, public testing::WithParamInterface<NoFactoryCase> {};

// The lookup must match a whole implementation name exactly, so a near miss gives an empty
// reference and not an exception.
TEST_P(NoFactory, HostFactoryIsNull) {
    EXPECT_FALSE(hostFactory(rtl::OUString::createFromAscii(GetParam().name)).is())
        << GetParam().why;
}

TEST_P(NoFactory, SmartFactoryClearsTheReference) {
    // The reference starts out filled with an unrelated object. An entry point that merely left
    // its argument alone on an unknown name would therefore fail the check below.
    XInterfaceRef factory(qconfig::MemoryRegistryKey::createRegistry());
    component().getSmartFactory(GetParam().name, XMultiServiceFactoryRef(), factory);
    EXPECT_FALSE(factory.is()) << GetParam().why;
}

// The names differ from a valid one in a single respect, such as case, a blank, or one letter more
// or less than a match needs. ConfigManagerX would slip through a comparison that stops at the
// length of the table's name, and the bare prefix through one that stops at the length of the name
// asked for.
INSTANTIATE_TEST_SUITE_P(
    Names, NoFactory,
    testing::Values(
        NoFactoryCase{"com.dorvik.quellon.comp.extensions.configmanager", "letter case differs"},
        NoFactoryCase{"COM.DORVIK.QUELLON.COMP.EXTENSIONS.INIMANAGER", "all upper case"},
        NoFactoryCase{"com.dorvik.quellon.comp.extensions.INIManager ", "trailing blank"},
        NoFactoryCase{" com.dorvik.quellon.comp.extensions.INIManager", "leading blank"},
        NoFactoryCase{"com.dorvik.quellon.config.INIManager", "a service name"},
        NoFactoryCase{"com.dorvik.quellon.config.SpecialConfigManager", "a service name"},
        NoFactoryCase{"com.dorvik.quellon.comp.extensions.", "a prefix of every name"},
        NoFactoryCase{"com.dorvik.quellon.comp.extensions.ConfigManagerX", "one more letter"},
        NoFactoryCase{"", "empty"}));

// The exported function is called directly here, because hostFactory takes a string reference and
// so has no way to pass a null name.
TEST_F(EntryPoints, NullNameGivesNoFactory) {
    (void)component();
    XMultiServiceFactoryIfc manager;
    XRegistryKeyIfc key;
    // RTLD_NOLOAD gives a handle only for a library that is already in the process, which is why
    // component() is called first. The symbol then comes from the same loaded copy that the other
    // tests use.
    auto getFactory = reinterpret_cast<exService_getFactory_Function>(
        dlsym(dlopen(QUELLON_COMPONENT_FILE, RTLD_NOW | RTLD_NOLOAD), "exService_getFactory"));
    ASSERT_NE(getFactory, nullptr);
    EXPECT_FALSE(getFactory(nullptr, manager, key).is());

    XInterfaceRef factory(qconfig::MemoryRegistryKey::createRegistry());
    component().getSmartFactory(nullptr, XMultiServiceFactoryRef(), factory);
    EXPECT_FALSE(factory.is());
}

// The factory is obtained while the profile is in place, so what fails is the creation and not the
// lookup. The same factory is then used again, which shows that a failed attempt is not kept as
// its one instance.
TEST_F(EntryPoints, FailingCreationPassesAndTheOneInstanceIsMadeLater) {
    const XSingleServiceFactoryRef factory(
        hostFactory(u"com.dorvik.quellon.comp.extensions.SpecialConfigManager"), USR_QUERY);
    ASSERT_TRUE(factory.is());
    // Renaming the directory hides the profile without losing its content, so the second rename
    // brings back exactly the earlier state.
    std::filesystem::rename(scratch.path() / "Ambrelo 5.2", scratch.path() / "elsewhere");
    EXPECT_THROW((void)factory->createInstance(), InvalidRegistryException)
        << "without the user's profile the default configuration cannot be made";
    std::filesystem::rename(scratch.path() / "elsewhere", scratch.path() / "Ambrelo 5.2");
    const XSimpleRegistryRef registry(factory->createInstance(), USR_QUERY);
    ASSERT_TRUE(registry.is());
    EXPECT_TRUE(registry->isValid());
}

TEST(Registration, WritesExactlyTheTableOnAnEmptyRegistry) {
    const XRegistryKeyRef root = qconfig::MemoryRegistryKey::createRegistry();
    ASSERT_TRUE(component().writeRegistration(root));

    // The order matters as well as the content: the names collected from this array are compared
    // with the root's children as a list at the end.
    const std::array<std::pair<std::string, std::string>, 3> expected{{
        {"com.dorvik.quellon.comp.extensions.INIManager", "com.dorvik.quellon.config.INIManager"},
        {"com.dorvik.quellon.comp.extensions.ConfigManager",
         "com.dorvik.quellon.config.ConfigManager"},
        {"com.dorvik.quellon.comp.extensions.SpecialConfigManager",
         "com.dorvik.quellon.config.SpecialConfigManager"},
    }};
    std::vector<std::string> implementations;
    for (const auto& [implementation, service] : expected) {
        implementations.push_back(implementation);
        const XRegistryKeyRef key =
            root->openKey(rtl::OUString::createFromAscii(implementation.c_str()));
        ASSERT_TRUE(key.is()) << implementation;
        // The three checks walk down one level at a time and compare whole lists, so an extra key
        // at a level fails just as a missing one does. The tree is implementation name, then QEX,
        // then SERVICES, then the service name.
        EXPECT_EQ(childNames(key), std::vector<std::string>{"QEX"});
        EXPECT_EQ(childNames(key->openKey(u"QEX")), std::vector<std::string>{"SERVICES"});
        EXPECT_EQ(childNames(key->openKey(u"QEX/SERVICES")), std::vector<std::string>{service});
        // The service name is itself the last key; nothing may hang below it.
        EXPECT_TRUE(key->openKey(u"QEX/SERVICES")->openKeys()[0]->getKeyNames().getLen() == 0);
    }
    EXPECT_EQ(childNames(root), implementations) << "one key per implementation, in table order";
}

TEST(Registration, WritingTwiceChangesNothingAndKeepsOtherKeys) {
    const XRegistryKeyRef root = qconfig::MemoryRegistryKey::createRegistry();
    (void)root->createKey(u"/other/key");
    ASSERT_TRUE(component().writeRegistration(root));
    ASSERT_TRUE(component().writeRegistration(root));
    // Three implementation keys and the foreign key "other" make four. A second registration that
    // added keys instead of reusing them would raise this count or the count of services below.
    EXPECT_EQ(childNames(root).size(), 4u);
    EXPECT_TRUE(root->openKey(u"other/key").is());
    EXPECT_EQ(
        childNames(root->openKey(u"com.dorvik.quellon.comp.extensions.INIManager/QEX/SERVICES"))
            .size(),
        1u);
}

TEST(Registration, ExceptionsOfTheHostRegistryPass) {
    // The registry is closed before it is handed over, so the exception arises in the host's own
    // key and has to travel through the library's entry point to the caller.
    const XRegistryKeyRef closed = qconfig::MemoryRegistryKey::createRegistry();
    closed->closeKey();
    EXPECT_THROW((void)component().writeRegistration(closed), InvalidRegistryException);
    EXPECT_THROW((void)component().writeRegistration(XRegistryKeyRef()), InvalidRegistryException)
        << "a null key is refused rather than dereferenced";
}

/// The text of a fixed-width field, which must end with a NUL within its width.
template <std::size_t N>
std::string terminated(const char (&field)[N]) {
    // The search stops at the field's width. Without a NUL the length is N, the expectation fails,
    // and the string returned still holds no byte from beyond the field.
    const std::size_t length = strnlen(field, N);
    EXPECT_LT(length, N) << "field not terminated";
    return std::string(field, length);
}

/// Whether text holds only decimal digits, one to four of them.
bool isNumber(const std::string& text) {
    return !text.empty() && text.size() <= 4 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(VersionRecord, LayoutAndStamps) {
    // The record is shared with code built separately, so its offsets are fixed at compile time.
    // Time takes bytes 0 to 19, Date 20 to 39, Version 40 to 44, Letter is byte 45, and
    // SecondVersion takes 46 to 50, which makes 51 bytes without padding.
    static_assert(offsetof(VersionInfo, Time) == 0 && offsetof(VersionInfo, Date) == 20 &&
                  offsetof(VersionInfo, Version) == 40 && offsetof(VersionInfo, Letter) == 45 &&
                  offsetof(VersionInfo, SecondVersion) == 46 && sizeof(VersionInfo) == 51);
    const std::unique_ptr<VersionInfo> first = component().versionInfo();
    const std::unique_ptr<VersionInfo> second = component().versionInfo();
    ASSERT_NE(first.get(), second.get()) << "every call makes a new record";

    const std::string time = terminated(first->Time);
    ASSERT_EQ(time.size(), 8u) << time;
    for (std::size_t index : {0u, 1u, 3u, 4u, 6u, 7u}) {
        // The cast is needed because isdigit is undefined for a negative char value.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[index]))) << time;
    }
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');

    const std::string date = terminated(first->Date);
    // The length is asserted first, since the fixed positions and substr calls below rely on it.
    // Characters 0 to 2 are the month, 4 and 5 the day, and 7 to 10 the year.
    ASSERT_EQ(date.size(), 11u) << date;
    const std::set<std::string> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    EXPECT_TRUE(months.count(date.substr(0, 3))) << date;
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
    EXPECT_TRUE(isNumber(date.substr(7))) << date;

    // The version is one decimal number: major 5 and minor 2 would give "502". The field has room
    // for four digits and the NUL.
    EXPECT_EQ(terminated(first->Version),
              std::to_string(QUELLON_VERSION_MAJOR * 100 + QUELLON_VERSION_MINOR));
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(first->Letter)));
    EXPECT_TRUE(isNumber(terminated(first->SecondVersion)));
    EXPECT_EQ(terminated(second->Time), time) << "the stamps are constants of the build";
    EXPECT_EQ(terminated(second->Date), date);
    EXPECT_EQ(second->Letter, first->Letter);
}

} // namespace
