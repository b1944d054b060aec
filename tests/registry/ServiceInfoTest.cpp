// Service names, interface lookup and class descriptions of the registry and its three keys.
#include "tests/registry/RegistryFixture.hpp"

#include "quellon/registry/EntryKey.hpp"
#include "quellon/runtime/LazyIdlClass.hpp"
#include "quellon/registry/RootKey.hpp"
#include "quellon/registry/SectionKey.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/StandardClass.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XServiceInfo.hpp"
#include "quellon/runtime/XWeak.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

/// One object of the class under test, kept with the registry it may need.
struct Specimen {
    // Members are destroyed in reverse order of declaration, so object is released before the
    // registry reference goes.
    XSimpleRegistryRef registry;
    XInterfaceRef object;
};

// One row of the parameter table. The literal names are the expectation that both the object's
// answers and the class's static functions are compared with, so the two cannot drift apart
// unnoticed. make builds a new object on the fixture of the running test.
struct ServiceCase {
    const char* className;
    const char* implementationName;
    const char* serviceName;
    Uik ownInterface; ///< the second base: XSimpleRegistry or XRegistryKey
    // An interface the class must refuse: XRegistryKey for the manager, XSimpleRegistry for the
    // three keys.
    Uik foreignInterface;
    std::function<Specimen(const RegistryFixture&)> make;
    rtl::OUString (*implementationName_Static)();
    Sequence<rtl::OUString> (*serviceNames_Static)();
    const XIdlClassRef& (*idlClass_Static)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ServiceCase; a failing case is then reported by its class name.
void PrintTo(const ServiceCase& c, std::ostream* out) {
    *out << c.className;
}

/// A key of an open registry as an XInterfaceRef.
Specimen keySpecimen(const RegistryFixture& fixture, const char* name) {
    Specimen specimen{fixture.open(), XInterfaceRef()};
    const XRegistryKeyRef root = specimen.registry->getRootKey();
    // The name selects the class under test: "" keeps the root key, "Sec" opens a section and
    // "Sec/Ent" an entry. Both exist in RegistryFixture::Sample, so changing that profile can
    // break these cases.
    const XRegistryKeyRef key = *name ? root->openKey(ou(name)) : root;
    // The primary interface, the one a plain Usr_XInterface pointer to the object denotes.
    specimen.object =
        XInterfaceRef(static_cast<XServiceInfo*>(dynamic_cast<RegistryKeyBase*>(key.get())));
    return specimen;
}

// Each TEST_P below runs once for every ServiceCase, with its own fixture and therefore its own
// profile.
class ServiceInfo : public testing::TestWithParam<ServiceCase> {
protected:
    RegistryFixture fixture_;
};

TEST_P(ServiceInfo, NamesTheImplementationAndItsOneService) {
    const ServiceCase& c = GetParam();
    // The temporary Specimen ends with this statement; from here on info is the reference through
    // which the test holds the object.
    const XServiceInfoRef info(c.make(fixture_).object, USR_QUERY);
    ASSERT_TRUE(info.is());
    EXPECT_EQ(utf8(info->getImplementationName()), c.implementationName);
    EXPECT_EQ(utf8(c.implementationName_Static()), c.implementationName);
    // The object's list and the static one pass through the same checks, including the element
    // type the sequence carries.
    for (const auto& names : {info->getSupportedServiceNames(), c.serviceNames_Static()}) {
        ASSERT_EQ(names.getLen(), 1U);
        EXPECT_EQ(utf8(names[0]), c.serviceName);
        EXPECT_EQ(names.getElementType(), OUString_getReflection());
    }
}

TEST_P(ServiceInfo, SupportsExactlyItsServiceName) {
    const ServiceCase& c = GetParam();
    const XServiceInfoRef info(c.make(fixture_).object, USR_QUERY);
    std::string upper = c.serviceName;
    for (char& ch : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_TRUE(info->supportsService(ou(c.serviceName)));
    EXPECT_FALSE(info->supportsService(ou(upper))) << "letter case matters";
    // A trailing blank must not be trimmed away before the comparison.
    EXPECT_FALSE(info->supportsService(ou(std::string(c.serviceName) + " ")));
    EXPECT_FALSE(info->supportsService(u""));
    EXPECT_FALSE(info->supportsService(ou(c.implementationName)));
}

TEST_P(ServiceInfo, AnswersItsInterfacesInOrder) {
    const ServiceCase& c = GetParam();
    const Specimen specimen = c.make(fixture_);
    XInterfaceRef out;
    ASSERT_TRUE(specimen.object->queryInterface(XServiceInfo_getSmartUik(), out));
    EXPECT_EQ(out.get(), specimen.object.get()) << "XServiceInfo is the primary interface";
    ASSERT_TRUE(specimen.object->queryInterface(c.ownInterface, out));
    EXPECT_NE(out.get(), specimen.object.get()) << "the second base";
    EXPECT_TRUE(specimen.object->queryInterface(XWeak_getSmartUik(), out));

    // A second reference to the XWeak answer. Both refused lookups below receive the filled out,
    // so clearing or replacing it would show up in the pointer comparison.
    const XInterfaceRef before = out;
    EXPECT_FALSE(specimen.object->queryInterface(c.foreignInterface, out));
    EXPECT_FALSE(specimen.object->queryInterface(Uik{0xFFFFFF}, out));
    EXPECT_EQ(out.get(), before.get()) << "a failed lookup leaves out as it was";
}

TEST_P(ServiceInfo, DescribesItsClassOnce) {
    const ServiceCase& c = GetParam();
    // Two objects live at the same time, so equal description pointers further down prove one
    // description per class instead of one per object.
    const Specimen first = c.make(fixture_);
    const Specimen second = c.make(fixture_);
    const auto classesOf = [](const Specimen& s) {
        // getIdlClasses is not reached through the interface pointer, hence the cast across to the
        // OWeakObject base.
        return dynamic_cast<usr::OWeakObject*>(s.object.get())->getIdlClasses();
    };
    const Sequence<XIdlClassRef> classes = classesOf(first);
    ASSERT_EQ(classes.getLen(), 1U);
    EXPECT_EQ(classes.getElementType(), XIdlClass_getReflection());
    const XIdlClassRef& description = classes[0];
    EXPECT_EQ(utf8(description->getName()), c.className);
    EXPECT_EQ(description.get(), classesOf(second)[0].get());
    EXPECT_EQ(description.get(), c.idlClass_Static().get());

    const Sequence<XIdlClassRef> superclasses = description->getSuperclasses();
    ASSERT_EQ(superclasses.getLen(), 1U);
    EXPECT_TRUE(superclasses[0]->equals(usr::OWeakObject::getStaticIdlClass()));
    const Sequence<const usr::Reflection*> interfaces = description->getInterfaces();
    ASSERT_EQ(interfaces.getLen(), 2U);
    // The order is part of the expectation: XServiceInfo first, then the class's own interface,
    // like the bases.
    EXPECT_EQ(interfaces[0], XServiceInfo_getReflection());
    EXPECT_EQ(interfaces[1]->getUik(), c.ownInterface);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ServiceInfo,
    testing::Values(
        ServiceCase{"INIManager", "com.dorvik.quellon.comp.extensions.INIManager",
                    "com.dorvik.quellon.config.INIManager", XSimpleRegistry_getSmartUik(),
                    XRegistryKey_getSmartUik(),
                    [](const RegistryFixture&) {
                        // The manager is described without being opened, while the key cases need
                        // an open registry. Here registry and object refer to the same INIManager.
                        const XSimpleRegistryRef registry = RegistryFixture::makeRegistry();
                        return Specimen{
                            registry,
                            XInterfaceRef(static_cast<Usr_XInterface*>(static_cast<XServiceInfo*>(
                                dynamic_cast<INIManager*>(registry.get()))))};
                    },
                    &INIManager::getImplementationName_Static,
                    &INIManager::getSupportedServiceNames_Static, &INIManager::getIdlClass_Static},
        ServiceCase{"RootKey", "com.dorvik.quellon.comp.extensions.RootKey",
                    "com.dorvik.quellon.config.RootKey", XRegistryKey_getSmartUik(),
                    XSimpleRegistry_getSmartUik(),
                    [](const RegistryFixture& f) { return keySpecimen(f, ""); },
                    &RootKey::getImplementationName_Static,
                    &RootKey::getSupportedServiceNames_Static, &RootKey::getIdlClass_Static},
        ServiceCase{"SectionKey", "com.dorvik.quellon.comp.extensions.SectionKey",
                    "com.dorvik.quellon.config.SectionKey", XRegistryKey_getSmartUik(),
                    XSimpleRegistry_getSmartUik(),
                    [](const RegistryFixture& f) { return keySpecimen(f, "Sec"); },
                    &SectionKey::getImplementationName_Static,
                    &SectionKey::getSupportedServiceNames_Static, &SectionKey::getIdlClass_Static},
        ServiceCase{"EntryKey", "com.dorvik.quellon.comp.extensions.EntryKey",
                    "com.dorvik.quellon.config.EntryKey", XRegistryKey_getSmartUik(),
                    XSimpleRegistry_getSmartUik(),
                    [](const RegistryFixture& f) { return keySpecimen(f, "Sec/Ent"); },
                    &EntryKey::getImplementationName_Static,
                    &EntryKey::getSupportedServiceNames_Static, &EntryKey::getIdlClass_Static}));

TEST(LazyIdlClassBuild, FailedBuildLeavesItUnbuiltAndReleasesTheMutex) {
    static int attempts = 0;
    // The static keeps its value when the test is repeated in one process, so it is reset before
    // use.
    attempts = 0;
    LazyIdlClass description;
    const auto build = [] {
        if (++attempts == 1) {
            throw std::runtime_error("first build fails");
        }
        return usr::createStandardClass(u"Lazy", XIdlClassRef(), {});
    };
    EXPECT_THROW(static_cast<void>(description.get(build)), std::runtime_error);
    bool taken = false;
    // Another thread makes the attempt, since a mutex that admits its owner again would hide a
    // lock still held by this one. tryToAcquire reports a held mutex as false where a blocking
    // acquire would hang the test.
    std::thread([&taken] {
        taken = vos::OMutex::getGlobalMutex().tryToAcquire();
        if (taken) {
            vos::OMutex::getGlobalMutex().release();
        }
    }).join();
    EXPECT_TRUE(taken) << "the global mutex was released";

    const XIdlClassRef& built = description.get(build);
    ASSERT_TRUE(built.is());
    EXPECT_EQ(utf8(built->getName()), "Lazy");
    EXPECT_EQ(description.get(build).get(), built.get());
    // One failed build and one successful one; the third get must answer from the stored
    // description.
    EXPECT_EQ(attempts, 2);
}

TEST(LazyIdlClassBuild, ConcurrentFirstUsesBuildOnce) {
    // Atomic, so that the count stays right even if several threads did build at once.
    static std::atomic<int> builds{0};
    builds = 0;
    LazyIdlClass description;
    const auto build = [] {
        ++builds;
        return usr::createStandardClass(u"Once", XIdlClassRef(), {});
    };
    // Sized before the threads start and not resized later: each thread writes only its own
    // element, so no lock is needed.
    std::vector<const XIdlClass*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop changes i while earlier threads may
        // still be running.
        threads.emplace_back([&, i] { seen[i] = description.get(build).get(); });
    }
    for (auto& thread : threads) {
        // Joining also makes the threads' writes to seen visible to the checks below.
        thread.join();
    }
    EXPECT_EQ(builds.load(), 1);
    for (const XIdlClass* each : seen) {
        EXPECT_EQ(each, seen[0]);
    }
}

} // namespace
