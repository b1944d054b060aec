/*
 * Creates SpecialConfigManager objects through the fixture's service manager and checks how they
 * find, guard and close the user's profile. The environment and the profile must be in place
 * before creation, because creation itself does the lookup and throws InvalidRegistryException
 * when it finds nothing. Afterwards the tests look at three things: the manager's own answers, the
 * text of the profile on disk, and the service manager's listener count, which shows whether the
 * manager is still registered for its disposal.
 */
#include "quellon/config/UserConfigManager.hpp"
#include "quellon/profile/OProfile.hpp"
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XIdlClass.hpp"
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace config_test {
namespace {

// The directory part is also what $(user) must resolve to. LocationCases spells the path out
// again, so both have to change together.
constexpr const char* ProfileBelowConfig = "Ambrelo 5.2/vantle.ini";

// The user's configuration directory is taken from XDG_CONFIG_HOME and HOME, both set for the
// test's span to directories below its own.
class UserConfigManagerTest : public ConfigFixture {
protected:
    using SpecialRef = Reference<SpecialConfigManager>;

    // This and homeDirectory are called while the members below are being initialised, so they may
    // depend only on the base fixture, which is complete by then.
    [[nodiscard]] std::string xdgDirectory() const { return pathOf("xdg"); }
    [[nodiscard]] std::string homeDirectory() const { return pathOf("home"); }

    /// Writes the user's profile below the XDG configuration directory and answers its path.
    std::string writeUserProfile(const std::string& content) const {
        return writeProfile(std::string("xdg/") + ProfileBelowConfig, content);
    }

    // Throws instead of giving back an empty or closed manager when no profile is found; the tests
    // for failure rely on that.
    [[nodiscard]] SpecialRef makeSpecial() const { return SpecialConfigManager::create(factory()); }

private:
    // Both values are restored in reverse order before the base fixture is destroyed, and a
    // variable set inside a test body ends earlier still, so the settings nest.
    ScopedEnvironmentVariable xdg_{"XDG_CONFIG_HOME", xdgDirectory()};
    ScopedEnvironmentVariable home_{"HOME", homeDirectory()};
};

TEST_F(UserConfigManagerTest, OpensTheUsersProfile) {
    const std::string profile = writeUserProfile("[User]\nLanguage=1031\n");
    const SpecialRef manager = makeSpecial();
    EXPECT_TRUE(manager->isValid());
    EXPECT_FALSE(manager->isReadOnly());
    EXPECT_EQ(utf8(manager->getURL()), profile);
    // $(user) is the directory that holds the profile, and $(langid) comes from the Language entry
    // written above.
    EXPECT_EQ(substitute(*manager, "$(user)|$(langid)"), xdgDirectory() + "/Ambrelo 5.2|1031");
    // The one listener is the manager's own registration, made during creation.
    EXPECT_EQ(serviceManager().listenerCount(), 1U);
}

struct LocationCase {
    const char* name;
    // nullopt unsets the variable, which is a different case from setting it to empty text. A
    // leading '/' stands for the test's directory.
    std::optional<std::string> xdg; // relative to the test's directory when not absolute
    std::string profileBelowTest;   // where the profile is written, "" for nowhere
    bool found;
};

class UserConfigManagerLocationTest : public UserConfigManagerTest,
                                         public ::testing::WithParamInterface<LocationCase> {};

TEST_P(UserConfigManagerLocationTest, FindsTheProfileOrFails) {
    const LocationCase& c = GetParam();
    std::optional<std::string> xdg = c.xdg;
    // "/xdg" becomes pathOf("xdg"), an absolute path, while "xdg" is passed on as it is to test a
    // relative value. The check for empty text must come before front(), which is undefined on an
    // empty string.
    if (xdg && !xdg->empty() && xdg->front() == '/') {
        xdg = pathOf(xdg->substr(1));
    }
    const ScopedEnvironmentVariable variable("XDG_CONFIG_HOME", xdg);
    if (!c.profileBelowTest.empty()) {
        // The profile is written empty, so a match depends on its place and name and not on its
        // content.
        writeProfile(c.profileBelowTest, "");
    }
    if (!c.found) {
        EXPECT_THROW(static_cast<void>(makeSpecial()), InvalidRegistryException);
        EXPECT_EQ(serviceManager().listenerCount(), 0U) << "no registration is left behind";
        return;
    }
    const SpecialRef manager = makeSpecial();
    EXPECT_EQ(utf8(manager->getURL()), pathOf(c.profileBelowTest));
}

// An absolute XDG_CONFIG_HOME settles the matter: XdgWinsOverHome has a good profile below HOME
// and still fails. An unset, empty or relative value falls back to .config below HOME. In
// DirectoryInstead the inner file makes vantle.ini a directory, which must not pass for a profile.
const LocationCase LocationCases[] = {
    {"XdgConfigHome", "/xdg", "xdg/Ambrelo 5.2/vantle.ini", true},
    {"HomeWhenXdgIsUnset", std::nullopt, "home/.config/Ambrelo 5.2/vantle.ini", true},
    {"HomeWhenXdgIsEmpty", "", "home/.config/Ambrelo 5.2/vantle.ini", true},
    {"HomeWhenXdgIsRelative", "xdg", "home/.config/Ambrelo 5.2/vantle.ini", true},
    {"XdgWinsOverHome", "/xdg", "home/.config/Ambrelo 5.2/vantle.ini", false},
    {"NoProfileAnywhere", "/xdg", "", false},
    {"OtherBaseName", "/xdg", "xdg/Ambrelo 5.2/other.ini", false},
    {"OtherProduct", "/xdg", "xdg/Ambrelo 5.3/vantle.ini", false},
    {"DirectoryInstead", "/xdg", "xdg/Ambrelo 5.2/vantle.ini/inner.ini", false},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Table, UserConfigManagerLocationTest,
                         ::testing::ValuesIn(LocationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserConfigManagerTest, NothingIsOpenedOrMadeWhenTheLookupFindsNothing) {
    const ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnvironmentVariable home("HOME", std::nullopt);
    const auto before = std::filesystem::current_path();
    EXPECT_THROW(static_cast<void>(makeSpecial()), InvalidRegistryException);
    EXPECT_EQ(serviceManager().listenerCount(), 0U);
    EXPECT_FALSE(std::filesystem::exists(directory() / "xdg"));
    // With no base directory the lookup must not shrink to a bare file name and pick up or create
    // a profile in the current directory.
    EXPECT_FALSE(std::filesystem::exists(before / "vantle.ini"));
}

TEST_F(UserConfigManagerTest, ClientsCannotOpenCloseOrDestroy) {
    const std::string profile = writeUserProfile("[A]\nx=1\n");
    const SpecialRef manager = makeSpecial();
    XSimpleRegistry& registry = *manager; // the registry view answers the same way
    registry.close();
    EXPECT_TRUE(manager->isValid());
    EXPECT_EQ(substitute(*manager, "$(user)"), xdgDirectory() + "/Ambrelo 5.2");
    registry.destroy();
    EXPECT_TRUE(manager->isValid());
    EXPECT_TRUE(std::filesystem::exists(profile));
    // Had this call taken effect, the URL below would name other.ini.
    registry.open(ou(writeProfile("other.ini", "")), true, true);
    EXPECT_EQ(utf8(manager->getURL()), profile);
    EXPECT_FALSE(manager->isReadOnly());
}

TEST_F(UserConfigManagerTest, DisposalOfTheServiceManagerClosesTheProfile) {
    const std::string profile = writeUserProfile("[A]\nx=1\n");
    const SpecialRef manager = makeSpecial();
    const auto listener = makeListener();
    manager->addPropertyChangeListener(ou("A/x"), listener->asPropertyListener());
    // The new value is not flushed here, so the file check below shows that disposal writes
    // pending changes.
    writeEntry(*manager, "A/x", "2");

    serviceManager().dispose();

    EXPECT_FALSE(manager->isValid());
    EXPECT_EQ(serviceManager().listenerCount(), 0U);
    const auto calls = listener->calls();
    // The change must be reported before the disposal. The assertion also guards the access to
    // calls[1].
    ASSERT_EQ(listener->kinds(), (std::vector<std::string>{"change", "disposing"}));
    // The manager has several interface bases with addresses of their own, so the source is
    // compared as the XConfigManager one.
    EXPECT_EQ(calls[1].source, static_cast<XConfigManager*>(manager.get()));
    EXPECT_EQ(fileText(profile), "[A]\nx=2\n");
    // Once closed, the manager has no values to offer and leaves the variable as written.
    EXPECT_EQ(substitute(*manager, "$(user)"), "$(user)");
    manager->flush();
}

TEST_F(UserConfigManagerTest, ReleasedManagerEndsAtOnceAndWritesItsProfile) {
    const std::string profile = writeUserProfile("[A]\nx=1\n");
    SpecialRef manager = makeSpecial();
    writeEntry(*manager, "A/x", "2");
    // The temporary strong reference ends with this statement, which leaves manager as the only
    // owner.
    const usr::WeakReference<XConfigManager> weak(
        XConfigManagerRef(static_cast<XConfigManager*>(manager.get())));
    manager.clear();
    // The registration was still in place when the reference was cleared, so this shows that being
    // registered does not keep the manager alive.
    EXPECT_FALSE(weak.get().is());
    EXPECT_EQ(fileText(profile), "[A]\nx=2\n");
    EXPECT_EQ(serviceManager().listenerCount(), 0U);
    // Disposal after the manager's end must not call into the destroyed object.
    serviceManager().dispose();
}

TEST_F(UserConfigManagerTest, ServiceInformation) {
    writeUserProfile("");
    const SpecialRef manager = makeSpecial();
    EXPECT_EQ(utf8(manager->getImplementationName()),
              "com.dorvik.quellon.comp.extensions.SpecialConfigManager");
    EXPECT_EQ(manager->getImplementationName(),
              SpecialConfigManager::getImplementationName_Static());
    const Sequence<rtl::OUString> services = manager->getSupportedServiceNames();
    ASSERT_EQ(services.getLen(), 1U);
    EXPECT_EQ(utf8(services[0]), "com.dorvik.quellon.config.SpecialConfigManager");
    EXPECT_EQ(services, SpecialConfigManager::getSupportedServiceNames_Static());
    EXPECT_TRUE(manager->supportsService(ou("com.dorvik.quellon.config.SpecialConfigManager")));
    // The special manager does not claim the general service's name.
    EXPECT_FALSE(manager->supportsService(ou("com.dorvik.quellon.config.ConfigManager")));

    const Sequence<XIdlClassRef> classes = manager->getIdlClasses();
    ASSERT_EQ(classes.getLen(), 1U);
    // The class description is the one of ConfigManager, not one of its own.
    EXPECT_EQ(classes[0].get(), ConfigManager::getIdlClass_Static().get());
    EXPECT_EQ(utf8(classes[0]->getName()), "ConfigManager");

    XInterfaceRef out;
    ASSERT_TRUE(manager->queryInterface(XConfigManager::getSmartUik(), out));
    EXPECT_EQ(out.get(), static_cast<XConfigManager*>(manager.get()));
    ASSERT_TRUE(manager->queryInterface(XSimpleRegistry::getSmartUik(), out));
    EXPECT_EQ(out.get(), static_cast<XSimpleRegistry*>(manager.get()));
}

TEST_F(UserConfigManagerTest, ProfileNameLookupOfTheProfileComponent) {
    // Left uninitialised, so the empty text expected below proves that a failed lookup writes the
    // terminator.
    char buffer[SpecialConfigManager::ProfilePathSize];
    EXPECT_FALSE(vos::OProfile::getProfileName(buffer, sizeof buffer, "vantle",
                                               SpecialConfigManager::ProfileLocation));
    EXPECT_STREQ(buffer, "");
    const std::string profile = writeUserProfile("");
    EXPECT_TRUE(vos::OProfile::getProfileName(buffer, sizeof buffer, "vantle",
                                              SpecialConfigManager::ProfileLocation));
    EXPECT_EQ(std::string(buffer), profile);
}

} // namespace
} // namespace config_test
