/*
 * Takes one configuration manager through its life and checks what each step leaves behind:
 * opening, failing to open, reopening, flushing, closing, destroying, disposal and the release of
 * the last reference. Substitution is the probe of its state, since a closed manager hands text
 * back unchanged while an open one fills in values. The fixture's service manager and a recording
 * listener show who is told of changes and of the end, and in which order. Service names,
 * interface lookup and class description follow.
 */
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace config_test {
namespace {

using ConfigManagerLifecycleTest = ConfigFixture;

// The variables syslangid and path do not depend on a profile's content, yet even they stay as
// written until a profile is open. Flush, close and destroy must be harmless with nothing open.
TEST_F(ConfigManagerLifecycleTest, FreshManagerResolvesNothingAndFlushesNothing) {
    const ManagerRef manager = makeManager();
    EXPECT_FALSE(manager->isValid());
    EXPECT_EQ(substitute(*manager, "$(user)/$(syslangid)$(path)"), "$(user)/$(syslangid)$(path)");
    manager->flush();
    manager->close();
    manager->destroy();
    EXPECT_FALSE(manager->isValid());
}

TEST_F(ConfigManagerLifecycleTest, OpenWorksOutTheVariablesAndCloseResetsThem) {
    // The profile lies two directories below the fixture's own, so $(user) passes only if it is
    // the directory of the profile file itself.
    const std::string profile = writeProfile("a/b/c.ini", "[User]\nLanguage=1031\n");
    const ManagerRef manager = openManager(profile);
    const std::string text = "$(user)|$(prog)|$(inst)|$(langid)";
    const std::filesystem::path program = programDirectory();
    EXPECT_EQ(substitute(*manager, text), (directory() / "a/b").string() + "|" + program.string() +
                                              "|" + program.parent_path().string() + "|1031");
    manager->close();
    EXPECT_FALSE(manager->isValid());
    EXPECT_EQ(substitute(*manager, text), text);
}

TEST_F(ConfigManagerLifecycleTest, FailedOpenLeavesTheManagerClosed) {
    const ManagerRef manager = makeManager();
    EXPECT_THROW(manager->open(ou(pathOf("missing.ini")), false, false), InvalidRegistryException);
    EXPECT_FALSE(manager->isValid());
    EXPECT_EQ(substitute(*manager, "$(user)"), "$(user)");

    manager->open(ou(writeProfile("first/p.ini", "")), false, false);
    // Open gives up the profile it holds before it knows whether the new one can be read. A caller
    // that catches this exception cannot go on with first/p.ini and has to open it again.
    EXPECT_THROW(manager->open(ou(pathOf("missing.ini")), false, false), InvalidRegistryException);
    EXPECT_FALSE(manager->isValid()) << "the first profile was closed";
    EXPECT_EQ(substitute(*manager, "$(user)"), "$(user)");
}

TEST_F(ConfigManagerLifecycleTest, ReopenTakesTheNewProfilesDirectoryAndLanguage) {
    // Only this first profile names a language, so $(langid) staying unresolved after the reopen
    // shows that nothing is carried over. $(prog) depends on the running program and must not
    // change.
    const ManagerRef manager = openManager(writeProfile("one/p.ini", "[User]\nLanguage=1031\n"));
    const std::string before = substitute(*manager, "$(prog)");
    manager->open(ou(writeProfile("two/q.ini", "")), false, false);
    EXPECT_EQ(substitute(*manager, "$(user)"), (directory() / "two").string());
    EXPECT_EQ(substitute(*manager, "$(prog)"), before);
    EXPECT_EQ(substitute(*manager, "$(langid)"), "$(langid)") << "the old language is gone";
}

TEST_F(ConfigManagerLifecycleTest, OpenWithCreateMakesTheProfile) {
    const ManagerRef manager = makeManager();
    // The last argument lets open create a missing file; with false the same call throws, as in
    // the failed open above. The file is there without a flush or close.
    manager->open(ou(pathOf("new.ini")), false, true);
    EXPECT_TRUE(manager->isValid());
    EXPECT_EQ(substitute(*manager, "$(user)"), directory().string());
    EXPECT_TRUE(std::filesystem::exists(pathOf("new.ini")));
}

TEST_F(ConfigManagerLifecycleTest, DestroyDeletesTheProfileAndResetsTheVariables) {
    const std::string profile = writeProfile("p.ini", "[User]\nLanguage=1033\n");
    const ManagerRef manager = openManager(profile);
    manager->destroy();
    EXPECT_FALSE(manager->isValid());
    EXPECT_FALSE(std::filesystem::exists(profile));
    EXPECT_EQ(substitute(*manager, "$(user)$(langid)"), "$(user)$(langid)");
}

TEST_F(ConfigManagerLifecycleTest, FlushWritesPendingChanges) {
    const std::string profile = writeProfile("p.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(profile);
    writeEntry(*manager, "A/x", "2");
    EXPECT_EQ(fileText(profile), "[A]\nx=1\n") << "nothing is written before the flush";
    manager->flush();
    EXPECT_EQ(fileText(profile), "[A]\nx=2\n");
}

TEST_F(ConfigManagerLifecycleTest, ListenerRegistrationsReachTheProfileCache) {
    const ManagerRef manager = openManager(writeProfile("p.ini", "[Directories]\nWork-Path=/w\n"));
    const auto listener = makeListener();
    // The listener is added and removed under two spellings, and both must find
    // Directories/Work-Path. If the removal minded letter case, the second write would add further
    // calls.
    manager->addPropertyChangeListener(ou("DIRECTORIES/work-path"), listener->asPropertyListener());
    manager->addModifyListener(listener->asModifyListener());
    writeEntry(*manager, "Directories/Work-Path", "/v");
    manager->removePropertyChangeListener(ou("directories/WORK-PATH"),
                                          listener->asPropertyListener());
    manager->removeModifyListener(listener->asModifyListener());
    writeEntry(*manager, "Directories/Work-Path", "/u");

    const auto calls = listener->calls();
    // One write gives two calls, the property change before the modify event; the write of /u
    // follows both removals and leaves no trace. The event spells the name as the profile does,
    // not as the registration did.
    ASSERT_EQ(listener->kinds(), (std::vector<std::string>{"change", "modified"}));
    EXPECT_EQ(calls[0].property, "Directories/Work-Path");
    EXPECT_EQ(utf8(calls[0].oldValue.getString()), "/w");
    EXPECT_EQ(utf8(calls[0].newValue.getString()), "/v");
    EXPECT_EQ(calls[1].source, static_cast<XConfigManager*>(manager.get()))
        << "modify events name the manager";
}

TEST_F(ConfigManagerLifecycleTest, DisposalOfTheServiceManagerClosesAndTellsTheListeners) {
    const std::string profile = writeProfile("p.ini", "[A]\nx=1\n");
    const ManagerRef manager = openManager(profile);
    const auto listener = makeListener();
    manager->addPropertyChangeListener(ou("A"), listener->asPropertyListener());
    manager->addModifyListener(listener->asModifyListener());
    writeEntry(*manager, "A/x", "2");
    ASSERT_EQ(serviceManager().listenerCount(), 1U);

    // Disposal has to do a whole close: write the pending value, tell both listeners and give up
    // the registration. Unlike the write of Directories/Work-Path above, the write of A/x brings a
    // change event but no modified event, hence one change and two disposing calls.
    serviceManager().dispose();

    EXPECT_EQ(serviceManager().listenerCount(), 0U);
    const auto calls = listener->calls();
    ASSERT_EQ(listener->kinds(), (std::vector<std::string>{"change", "disposing", "disposing"}));
    EXPECT_EQ(calls[1].source, static_cast<XConfigManager*>(manager.get()));
    EXPECT_EQ(calls[2].source, static_cast<XConfigManager*>(manager.get()));
    EXPECT_FALSE(manager->isValid());
    EXPECT_EQ(fileText(profile), "[A]\nx=2\n") << "the close wrote the change";
    manager->flush();
    EXPECT_EQ(substitute(*manager, "$(user)"), "$(user)");
}

TEST_F(ConfigManagerLifecycleTest, TheServiceManagerHoldsOnlyASmallWeakListener) {
    // What is registered answers as an event listener but not as the manager. A registration that
    // held the manager itself would keep it alive, and releasing the last outside reference could
    // not end it, as the next test demands.
    const ManagerRef manager = makeManager();
    const Sequence<XInterfaceRef> registered = serviceManager().listeners();
    ASSERT_EQ(registered.getLen(), 1U);
    const XConfigManagerRef asManager(registered[0], USR_QUERY);
    EXPECT_FALSE(asManager.is()) << "the manager itself is not registered";
    EXPECT_TRUE(XEventListenerRef(registered[0], USR_QUERY).is());
}

TEST_F(ConfigManagerLifecycleTest, ReleasedManagerEndsAtOnceAndWritesItsProfile) {
    const std::string profile = writeProfile("p.ini", "[A]\nx=1\n");
    ManagerRef manager = openManager(profile);
    const auto listener = makeListener();
    manager->addPropertyChangeListener(ou("A"), listener->asPropertyListener());
    writeEntry(*manager, "A/x", "2");
    // The strong reference that the weak one is built from is a temporary and ends with this
    // statement, so it does not keep the manager alive past the clear below.
    const usr::WeakReference<XConfigManager> weak(
        XConfigManagerRef(static_cast<XConfigManager*>(manager.get())));

    // No close or flush comes first: the end of the object itself has to write the pending change
    // and take back the registration.
    manager.clear();

    EXPECT_FALSE(weak.get().is()) << "the manager ended with its last reference";
    EXPECT_EQ(fileText(profile), "[A]\nx=2\n");
    EXPECT_EQ(serviceManager().listenerCount(), 0U) << "the registration went with the manager";
    serviceManager().dispose();
    // The listener hears nothing of an end by release, neither at the clear nor at the later
    // disposal of the service manager.
    EXPECT_EQ(listener->kinds(), (std::vector<std::string>{"change"}));
}

TEST_F(ConfigManagerLifecycleTest, DisposalAfterTheManagerEndedIsHarmless) {
    ManagerRef manager = makeManager();
    const Sequence<XInterfaceRef> registered = serviceManager().listeners();
    ASSERT_EQ(registered.getLen(), 1U);
    manager.clear();
    // The registration is kept alive here, as a service manager that missed the removal would.
    const XEventListenerRef stale(registered[0], USR_QUERY);
    ASSERT_TRUE(stale.is());
    // The registered listener outlives its manager here, so it has to notice that the manager is
    // gone and do nothing.
    stale->disposing(EventObject{});
    serviceManager().dispose();
}

TEST_F(ConfigManagerLifecycleTest, ServiceManagerWithoutComponentGivesAWorkingManager) {
    TestServiceManager* raw = nullptr;
    // With false the service manager gives the manager nowhere to register, so the count stays 0.
    // Everything else has to work all the same, and a disposing call made by hand still closes the
    // manager.
    const XMultiServiceFactoryRef plain = TestServiceManager::make(raw, false);
    ManagerRef manager(new ConfigManager(plain));
    manager->open(ou(writeProfile("p.ini", "")), false, false);
    EXPECT_EQ(substitute(*manager, "$(user)"), directory().string());
    EXPECT_EQ(raw->listenerCount(), 0U);
    manager->disposing(EventObject{});
    EXPECT_FALSE(manager->isValid());
}

TEST_F(ConfigManagerLifecycleTest, ManagerWithoutServiceManager) {
    const ManagerRef manager(new ConfigManager(XMultiServiceFactoryRef()));
    manager->open(ou(writeProfile("p.ini", "")), false, false);
    EXPECT_TRUE(manager->isValid());
    manager->disposing(EventObject{});
    EXPECT_FALSE(manager->isValid());
}

// Service information and interface lookup.

using ConfigManagerServiceInfoTest = ConfigFixture;

TEST_F(ConfigManagerServiceInfoTest, NamesAndServices) {
    const ManagerRef manager = makeManager();
    EXPECT_EQ(utf8(manager->getImplementationName()),
              "com.dorvik.quellon.comp.extensions.ConfigManager");
    EXPECT_EQ(manager->getImplementationName(), ConfigManager::getImplementationName_Static());
    const Sequence<rtl::OUString> services = manager->getSupportedServiceNames();
    ASSERT_EQ(services.getLen(), 1U);
    EXPECT_EQ(utf8(services[0]), "com.dorvik.quellon.config.ConfigManager");
    EXPECT_EQ(services, ConfigManager::getSupportedServiceNames_Static());

    struct Case {
        std::string name;
        bool supported;
    };
    // The comparison is exact: other letter case, a trailing blank, another service's name and the
    // empty name are refused.
    const Case cases[] = {
        {"com.dorvik.quellon.config.ConfigManager", true},
        {"com.dorvik.quellon.config.configmanager", false},
        {"com.dorvik.quellon.config.ConfigManager ", false},
        {"com.dorvik.quellon.config.INIManager", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager->supportsService(ou(c.name)), c.supported) << c.name;
    }
}

TEST_F(ConfigManagerServiceInfoTest, InterfaceLookup) {
    const ManagerRef manager = makeManager();
    ConfigManager& object = *manager;
    struct Case {
        const char* name;
        Uik uik;
        // The address the lookup must give back; null means it must return false and leave the
        // reference empty.
        const Usr_XInterface* expected;
    };
    // Each address comes from a cast to that very interface, since the bases of one object can lie
    // at different addresses and the caller needs the one it asked for.
    const Case cases[] = {
        {"XConfigManager", XConfigManager::getSmartUik(), static_cast<XConfigManager*>(&object)},
        {"XModifyBroadcaster", XModifyBroadcaster::getSmartUik(),
         static_cast<XModifyBroadcaster*>(&object)},
        {"XEventListener", Uik{12}, static_cast<XEventListener*>(&object)},
        {"XServiceInfo", Uik{80}, static_cast<XServiceInfo*>(&object)},
        {"XSimpleRegistry", Uik{417}, static_cast<XSimpleRegistry*>(&object)},
        {"XRegistryKey", Uik{416}, nullptr},
        {"XComponent", XComponent::getSmartUik(), nullptr},
    };
    for (const Case& c : cases) {
        XInterfaceRef out;
        EXPECT_EQ(object.queryInterface(c.uik, out), c.expected != nullptr) << c.name;
        EXPECT_EQ(out.get(), c.expected) << c.name;
    }
}

TEST_F(ConfigManagerServiceInfoTest, ClassDescription) {
    const ManagerRef first = makeManager();
    const ManagerRef second = makeManager();
    const Sequence<XIdlClassRef> classes = first->getIdlClasses();
    ASSERT_EQ(classes.getLen(), 1U);
    const XIdlClassRef& description = classes[0];
    EXPECT_EQ(utf8(description->getName()), "ConfigManager");
    EXPECT_EQ(description.get(), second->getIdlClasses()[0].get()) << "one description per class";
    EXPECT_EQ(description.get(), ConfigManager::getIdlClass_Static().get());
    const Sequence<XIdlClassRef> superclasses = description->getSuperclasses();
    ASSERT_EQ(superclasses.getLen(), 1U);
    EXPECT_EQ(superclasses[0].get(), INIManager::getIdlClass_Static().get());
    // The interfaces are checked by position, so a change of their order fails too. XServiceInfo
    // and XSimpleRegistry are not in this list although the lookup above finds them.
    const Sequence<const usr::Reflection*> interfaces = description->getInterfaces();
    ASSERT_EQ(interfaces.getLen(), 3U);
    EXPECT_EQ(interfaces[0], XConfigManager_getReflection());
    EXPECT_EQ(interfaces[1], XEventListener_getReflection());
    EXPECT_EQ(interfaces[2], XModifyBroadcaster_getReflection());
}

} // namespace
} // namespace config_test
