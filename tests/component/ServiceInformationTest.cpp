// The service information of the six classes as one table: names, static forms, service support,
// interface lookup and class descriptions.
#include "quellon/config/ConfigManager.hpp"
#include "quellon/config/UserConfigManager.hpp"
#include "quellon/registry/EntryKey.hpp"
#include "quellon/registry/INIManager.hpp"
#include "quellon/registry/RootKey.hpp"
#include "quellon/registry/SectionKey.hpp"

#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEventListener.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the same four tests over a table with one row for each of six classes. A row holds the
// expected names, a function that makes the object, the static functions to compare with, and the
// interfaces to expect or refuse. The test fixture owns an Objects helper, which writes the
// profiles and sets the environment, and passes it to the row's function; the tests then see the
// object only through its interfaces. The interface lists and the rows are globals that build on
// one another, so their order of definition matters.
std::string text(const rtl::OUString& value) {
    return OUStringToString(value).str();
}

/// A profile with one entry, and the user's own profile found through XDG_CONFIG_HOME.
class Objects {
public:
    // Two profiles are written: one where the user's own configuration is looked for, and one that
    // is opened by its path to obtain keys.
    Objects() {
        std::filesystem::create_directories(scratch.path() / "Ambrelo 5.2");
        std::ofstream(scratch.path() / "Ambrelo 5.2" / "vantle.ini") << "[S]\nE=v\n";
        std::ofstream(scratch.path() / "plain.ini") << "[S]\nE=v\n";
    }

    /// The root key of a registry open on the plain profile.
    XRegistryKeyRef root() {
        // The registry reference is local and ends on return, so the caller holds nothing but the
        // root key.
        const XSimpleRegistryRef registry(make<INIManager>(), USR_QUERY);
        registry->open(StringToOUString(String((scratch.path() / "plain.ini").string())), false,
                       false);
        return registry->getRootKey();
    }

    // Makes a C without a service manager and gives its ownership to the returned reference.
    template <class C>
    XInterfaceRef make() {
        // The pointer goes through OWeakObject first. A class that implements several interfaces
        // can contain Usr_XInterface more than once, and a direct conversion would then be
        // ambiguous.
        usr::OWeakObject* object = new C(XMultiServiceFactoryRef());
        return XInterfaceRef(static_cast<Usr_XInterface*>(object));
    }

private:
    // Must come before configHome, which is initialised from its path.
    ScratchDirectory scratch;
    ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", scratch.path().string()};
};

struct ServiceInfoRow {
    const char* implementation;
    const char* service;
    /// The name of the class description that getIdlClasses answers.
    const char* description;
    // Called with the fixture's Objects, so the objects are made on the directory and environment
    // of the running test. Some tests call it twice and expect two usable objects.
    std::function<XInterfaceRef(Objects&)> make;
    // The static forms are kept as plain function pointers, so they can be compared with the
    // object's own answers without knowing its class.
    rtl::OUString (*staticImplementation)();
    Sequence<rtl::OUString> (*staticServices)();
    /// Interfaces the object answers, and interfaces it does not.
    std::vector<Uik> answers;
    std::vector<Uik> refuses;
    /// A service name of another class that the object must not claim.
    const char* foreignService;
};

void PrintTo(const ServiceInfoRow& row, std::ostream* os) {
    *os << row.implementation;
}

// These lists must be defined above the rows that copy them, since globals in one source file are
// initialised in the order of their definition.
const std::vector<Uik> managerInterfaces{XServiceInfo_getSmartUik(), XSimpleRegistry_getSmartUik(),
                                         XCheckedFlush_getSmartUik(), Usr_XInterface_getSmartUik()};
// What a configuration manager offers beyond a plain manager. The same list is expected of the two
// configuration managers and refused by INIManager and RootKey.
const std::vector<Uik> configInterfaces{
    XConfigManager_getSmartUik(), XModifyBroadcaster_getSmartUik(), XEventListener_getSmartUik()};
const std::vector<Uik> keyInterfaces{XServiceInfo_getSmartUik(), XRegistryKey_getSmartUik(),
                                     Usr_XInterface_getSmartUik()};

/// a followed by b.
std::vector<Uik> both(std::vector<Uik> a, const std::vector<Uik>& b) {
    // The first list is taken by value, so the insertion extends a copy and the shared lists stay
    // as they are.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The key objects come from opening paths on the plain profile: the root itself, "S" for its
// section and "S/E" for the entry in that section. The foreign service is taken from a related
// class, so a class that also claimed its relative's name would be noticed. SpecialConfigManager
// expects the description name "ConfigManager", the same as the row before it, although its
// implementation name is its own.
const std::vector<ServiceInfoRow> rows{
    {"com.dorvik.quellon.comp.extensions.INIManager", "com.dorvik.quellon.config.INIManager",
     "INIManager", [](Objects& o) { return o.make<INIManager>(); },
     &INIManager::getImplementationName_Static, &INIManager::getSupportedServiceNames_Static,
     managerInterfaces, both(configInterfaces, {XRegistryKey_getSmartUik()}),
     "com.dorvik.quellon.config.ConfigManager"},
    {"com.dorvik.quellon.comp.extensions.ConfigManager",
     "com.dorvik.quellon.config.ConfigManager",
     "ConfigManager",
     [](Objects& o) { return o.make<ConfigManager>(); },
     &ConfigManager::getImplementationName_Static,
     &ConfigManager::getSupportedServiceNames_Static,
     both(managerInterfaces, configInterfaces),
     {XRegistryKey_getSmartUik()},
     "com.dorvik.quellon.config.INIManager"},
    {"com.dorvik.quellon.comp.extensions.SpecialConfigManager",
     "com.dorvik.quellon.config.SpecialConfigManager",
     "ConfigManager",
     [](Objects&) {
         // This class is made through its own create function and not through make. The Objects
         // argument is unused, but it must exist, because its environment variable leads to the
         // user's profile.
         const Reference<SpecialConfigManager> manager =
             SpecialConfigManager::create(XMultiServiceFactoryRef());
         usr::OWeakObject* object = manager.get();
         return XInterfaceRef(static_cast<Usr_XInterface*>(object));
     },
     &SpecialConfigManager::getImplementationName_Static,
     &SpecialConfigManager::getSupportedServiceNames_Static,
     both(managerInterfaces, configInterfaces),
     {XRegistryKey_getSmartUik()},
     "com.dorvik.quellon.config.ConfigManager"},
    {"com.dorvik.quellon.comp.extensions.RootKey", "com.dorvik.quellon.config.RootKey", "RootKey",
     [](Objects& o) { return XInterfaceRef(o.root()); }, &RootKey::getImplementationName_Static,
     &RootKey::getSupportedServiceNames_Static, keyInterfaces,
     both(configInterfaces, {XSimpleRegistry_getSmartUik()}),
     "com.dorvik.quellon.config.SectionKey"},
    {"com.dorvik.quellon.comp.extensions.SectionKey",
     "com.dorvik.quellon.config.SectionKey",
     "SectionKey",
     [](Objects& o) { return XInterfaceRef(o.root()->openKey(u"S")); },
     &SectionKey::getImplementationName_Static,
     &SectionKey::getSupportedServiceNames_Static,
     keyInterfaces,
     {XSimpleRegistry_getSmartUik()},
     "com.dorvik.quellon.config.RootKey"},
    {"com.dorvik.quellon.comp.extensions.EntryKey",
     "com.dorvik.quellon.config.EntryKey",
     "EntryKey",
     [](Objects& o) { return XInterfaceRef(o.root()->openKey(u"S/E")); },
     &EntryKey::getImplementationName_Static,
     &EntryKey::getSupportedServiceNames_Static,
     keyInterfaces,
     {XSimpleRegistry_getSmartUik()},
     "com.dorvik.quellon.config.SectionKey"},
};

class ServiceInformation : public testing::TestWithParam<ServiceInfoRow> {
protected:
    // GoogleTest builds a new fixture for every test, so each one gets its own directory, and the
    // environment is set before the row makes an object.
    Objects objects;
};

TEST_P(ServiceInformation, NamesAndTheirStaticForms) {
    const ServiceInfoRow& row = GetParam();
    const XServiceInfoRef info(row.make(objects), USR_QUERY);
    ASSERT_TRUE(info.is());
    EXPECT_EQ(text(info->getImplementationName()), row.implementation);
    EXPECT_EQ(text(row.staticImplementation()), row.implementation);
    // The loop puts the object's answer and the static function's answer through the same checks,
    // so the two cannot drift apart.
    for (const Sequence<rtl::OUString>& names :
         {info->getSupportedServiceNames(), row.staticServices()}) {
        // The length is asserted before the first element is read, since an empty sequence has
        // none.
        ASSERT_EQ(names.getLen(), 1u);
        EXPECT_EQ(text(names[0]), row.service);
    }
}

TEST_P(ServiceInformation, SupportsExactlyItsOneService) {
    const ServiceInfoRow& row = GetParam();
    const XServiceInfoRef info(row.make(objects), USR_QUERY);
    const std::string service = row.service;
    std::string upper = service;
    for (char& c : upper) {
        // The cast to unsigned char keeps toupper defined for a char with a negative value.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(info->supportsService(rtl::OUString::createFromAscii(service.c_str())));
    // Near misses that a loose comparison would accept: other letter case, a blank on either side,
    // and the empty string. The implementation name and a related class's service are complete
    // names, but of the wrong kind or the wrong owner.
    for (const std::string& other :
         {upper, service + " ", " " + service, std::string(), std::string(row.implementation),
          std::string(row.foreignService)}) {
        EXPECT_FALSE(info->supportsService(rtl::OUString::createFromAscii(other.c_str())))
            << "'" << other << "'";
    }
}

TEST_P(ServiceInformation, AnswersItsInterfacesOnly) {
    const ServiceInfoRow& row = GetParam();
    const XInterfaceRef object = row.make(objects);
    for (const Uik uik : row.answers) {
        // A fresh reference for each query, so a result left from the interface before cannot
        // satisfy the check that the reference was filled.
        XInterfaceRef out;
        EXPECT_TRUE(object->queryInterface(uik, out)) << uik.value;
        EXPECT_TRUE(out.is()) << uik.value;
    }
    // Only the returned answer is checked for refused interfaces, not the state of the reference.
    for (const Uik uik : row.refuses) {
        XInterfaceRef out;
        EXPECT_FALSE(object->queryInterface(uik, out)) << uik.value;
    }
    const XServiceInfoRef info(object, USR_QUERY);
    EXPECT_EQ(text(info->getImplementationName()), row.implementation)
        << "the XServiceInfo answer is a working interface of the object";
}

TEST_P(ServiceInformation, OneClassDescriptionPerClass) {
    const ServiceInfoRow& row = GetParam();
    const XInterfaceRef first = row.make(objects);
    const XInterfaceRef second = row.make(objects);
    // getImplementation answers an untyped pointer for the class whose reflection is passed. The
    // cast is right only because it names that same class, so the two must be changed together.
    auto* firstObject =
        static_cast<usr::OWeakObject*>(first->getImplementation(usr::OWeakObject_getReflection()));
    auto* secondObject =
        static_cast<usr::OWeakObject*>(second->getImplementation(usr::OWeakObject_getReflection()));
    // These pointers own nothing; first and second keep the objects alive until the end of the
    // test.
    ASSERT_TRUE(firstObject && secondObject);
    const Sequence<XIdlClassRef> classes = firstObject->getIdlClasses();
    ASSERT_EQ(classes.getLen(), 1u);
    EXPECT_EQ(text(classes[0]->getName()), row.description);
    // Compares addresses and not names, so two equal descriptions made separately would fail.
    EXPECT_EQ(classes[0].get(), secondObject->getIdlClasses()[0].get())
        << "objects of one class share one description";
}

// ValuesIn copies the table, and four tests over six rows give 24 test cases. A new class needs
// only another row.
INSTANTIATE_TEST_SUITE_P(SixClasses, ServiceInformation, testing::ValuesIn(rows));

} // namespace
