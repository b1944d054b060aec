// The manager keeps its directory variables' answers from one substitution to the next; every
// change of the profile, and of what a value was formed from outside it, shows in the next call.
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace config_test {
namespace {

struct KeptCase {
    const char* name;
    const char* profile;
    const char* text;
    const char* before; // the first call's result; {cwdurl}: the current directory's file URL
    // What happens between the two calls, given the manager and the profile's path.
    std::function<void(ConfigManager&, const std::string& path)> step;
    const char* after; // the second call's result
};

void PrintTo(const KeptCase& item, std::ostream* out) {
    *out << item.name;
}

/// Writes value into the entry "section/entry" through the registry's keys.
void setEntry(XSimpleRegistry& registry, const std::string& entry, const std::string& value) {
    registry.getRootKey()->createKey(ou(entry))->setStringValue(ou(value));
}

/// Writes the entry through a second manager on the same file, which saves it.
void setElsewhere(const std::string& path, const std::string& entry, const std::string& value) {
    const XSimpleRegistryRef other(new ConfigManager(XMultiServiceFactoryRef()));
    other->open(ou(path), false, false);
    setEntry(*other, entry, value);
    other->close();
}

/// text with {cwdurl} replaced by the current directory's file URL: a URL that an entry names is
/// a relative path to the next one (ConfigManagerVariablesTest shows it).
std::string withCurrentDirectory(std::string text) {
    const std::string placeholder = "{cwdurl}";
    const std::string url = "file://" + std::filesystem::current_path().string();
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + url.size())) {
        text.replace(at, placeholder.size(), url);
    }
    return text;
}

class ConfigManagerKeptDirectories : public ConfigFixture,
                                     public testing::WithParamInterface<KeptCase> {};

TEST_P(ConfigManagerKeptDirectories, NextCallSeesTheChange) {
    const KeptCase& c = GetParam();
    ::setenv("path", "p1", 1);
    const std::string path = writeProfile("p.ini", c.profile);
    const ManagerRef manager = openManager(path);
    EXPECT_EQ(substitute(*manager, c.text), withCurrentDirectory(c.before));
    c.step(*manager, path);
    EXPECT_EQ(substitute(*manager, c.text), withCurrentDirectory(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ConfigManagerKeptDirectories,
    testing::Values(
        KeptCase{"NoChange", "[Directories]\nBookmark-Dir=/b\n", "$(bmkdirurl)", "file:///b",
                 [](ConfigManager&, const std::string&) {}, "file:///b"},
        KeptCase{"WriteOfTheEntry", "[Directories]\nBookmark-Dir=/b\n", "$(bmkdirurl)", "file:///b",
                 [](ConfigManager& m, const std::string&) {
                     setEntry(m, "Directories/Bookmark-Dir", "/other");
                 },
                 "file:///other"},
        KeptCase{
            "WriteOfAnEntryItNames", "[Directories]\nWork-Path=$(expldirurl)\nExplorer=/e\n",
            "$(workdirurl)", "{cwdurl}/file%3A/e",
            [](ConfigManager& m, const std::string&) { setEntry(m, "Directories/Explorer", "/x"); },
            "{cwdurl}/file%3A/x"},
        KeptCase{"RemovalOfTheEntry", "[Directories]\nBookmark-Dir=/b\n", "$(bmkdirurl)",
                 "file:///b",
                 [](ConfigManager& m, const std::string&) {
                     m.getRootKey()->deleteKey(ou("Directories/Bookmark-Dir"));
                 },
                 "$(bmkdirurl)"},
        KeptCase{"OutsideChangeTakenInByFlush", "[Directories]\nBookmark-Dir=/b\n", "$(bmkdirurl)",
                 "file:///b",
                 [](ConfigManager& m, const std::string& path) {
                     setElsewhere(path, "Directories/Bookmark-Dir", "/saved elsewhere");
                     m.flush();
                 },
                 "file:///saved%20elsewhere"},
        KeptCase{"ReopenOnAnotherFile", "[Directories]\nBookmark-Dir=/b\n", "$(bmkdirurl)",
                 "file:///b",
                 [](ConfigManager& m, const std::string& path) {
                     const std::string other = path + ".other";
                     writeFile(other, "[Directories]\nBookmark-Dir=/reopened\n");
                     m.open(ou(other), false, false);
                 },
                 "file:///reopened"},
        KeptCase{"EnvironmentInTheEntry", "[Directories]\nBookmark-Dir=/$(path)/b\n",
                 "$(bmkdirurl)", "file:///p1/b",
                 [](ConfigManager&, const std::string&) { ::setenv("path", "p2", 1); },
                 "file:///p2/b"},
        // Explorer reuses the deeper Bookmark-Dir answer that Work-Path formed in the same call,
        // which named the environment.
        KeptCase{"EnvironmentInAnAnswerUsedAgain",
                 "[Directories]\nWork-Path=$(bmkdirurl)\nExplorer=$(bmkdirurl)\n"
                 "Bookmark-Dir=/$(path)\n",
                 "$(workdirurl) $(expldirurl)", "{cwdurl}/file%3A/p1 {cwdurl}/file%3A/p1",
                 [](ConfigManager&, const std::string&) { ::setenv("path", "p2", 1); },
                 "{cwdurl}/file%3A/p2 {cwdurl}/file%3A/p2"}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace config_test
