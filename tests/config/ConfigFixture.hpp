// ConfigFixture gives one configuration-manager test a fresh directory, its own service manager,
// and helpers to write profiles, make and open managers, and read and write entries. At the end
// it checks that no service manager and no recording listener is left alive. The environment
// variables that the managers read are set to known values for the test's span. Each test owns
// its own; no locking.
#pragma once

#include "quellon/config/ConfigManager.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "tests/config/TestServiceManager.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/RecordingListener.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace config_test {

/// The interface string of UTF-8 text.
inline rtl::OUString ou(const std::string& text) {
    return StringToOUString(String(text));
}

/// The UTF-8 text of an interface string.
inline std::string utf8(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The directory of the running test program.
inline std::filesystem::path programDirectory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

class ConfigFixture : public ::testing::Test {
protected:
    using ManagerRef = Reference<ConfigManager>;

    void TearDown() override {
        serviceManager_.clear();
        EXPECT_EQ(TestServiceManager::live().load(), 0) << "a service manager is left alive";
        EXPECT_EQ(RecordingListener::live().load(), 0) << "a listener is left alive";
    }

    /// The path of name below the test's directory.
    [[nodiscard]] std::string pathOf(const std::string& name) const {
        return (scratch_.path() / name).string();
    }

    /// Writes a profile file below the test's directory (making its directories) and answers
    /// its path.
    std::string writeProfile(const std::string& name, const std::string& content) const {
        const std::filesystem::path path = scratch_.path() / name;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, content);
        return path.string();
    }

    /// The file's content, or "<missing>".
    [[nodiscard]] static std::string fileText(const std::string& path) {
        if (!std::ifstream(path, std::ios::binary)) {
            return "<missing>";
        }
        return readFile(path);
    }

    /// A new, closed manager on the test's service manager.
    [[nodiscard]] ManagerRef makeManager() const {
        return ManagerRef(new ConfigManager(factory()));
    }

    /// A new manager with the profile at path open for reading and writing.
    [[nodiscard]] ManagerRef openManager(const std::string& path) const {
        ManagerRef manager = makeManager();
        manager->open(ou(path), false, false);
        return manager;
    }

    [[nodiscard]] static std::string substitute(ConfigManager& manager, const std::string& text) {
        return utf8(manager.substituteVariables(ou(text)));
    }

    /// Writes value into the entry "section/entry" through the manager's keys.
    static void writeEntry(XSimpleRegistry& registry, const std::string& entryPath,
                           const std::string& value) {
        const XRegistryKeyRef root = registry.getRootKey();
        ASSERT_TRUE(root.is());
        const XRegistryKeyRef entry = root->createKey(ou(entryPath));
        ASSERT_TRUE(entry.is()) << entryPath;
        entry->setStringValue(ou(value));
    }

    [[nodiscard]] XMultiServiceFactoryRef factory() const { return serviceManager_; }
    [[nodiscard]] TestServiceManager& serviceManager() const { return *rawServiceManager_; }
    [[nodiscard]] const std::filesystem::path& directory() const { return scratch_.path(); }

    /// A new recording listener.
    [[nodiscard]] static Reference<RecordingListener> makeListener() {
        return Reference<RecordingListener>(new RecordingListener());
    }

private:
    ScratchDirectory scratch_{"quellon-config-"};
    ScopedEnvironmentVariable path_{"path", std::nullopt};
    ScopedEnvironmentVariable lcAll_{"LC_ALL", std::nullopt};
    ScopedEnvironmentVariable lcMessages_{"LC_MESSAGES", std::nullopt};
    ScopedEnvironmentVariable lang_{"LANG", std::string("de_DE.UTF-8")};
    TestServiceManager* rawServiceManager_ = nullptr;
    XMultiServiceFactoryRef serviceManager_ = TestServiceManager::make(rawServiceManager_);
};

} // namespace config_test
