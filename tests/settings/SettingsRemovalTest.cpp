// Removing entries and sections and asking whether they are there, on one profile: every copy of
// a repeated entry goes, the lines of others stay as they were, the callbacks receive the
// removals as the profile sends them, and a read-only profile refuses with its cause.
#include "tests/settings/SettingsFixture.hpp"

#include <functional>
#include <vector>

using quellon::Change;
using quellon::Key;
using quellon::Options;
using quellon::Settings;

namespace {

// Name stands twice with Theme between its copies, and one entry name holds a slash; the tests
// below rest on both.
const std::string sample = "; notes\n"
                           "[User]\n"
                           "Name=Ada\n"
                           "Theme=dark\n"
                           "Name=older copy\n"
                           "[Recent]\n"
                           "File1=a.txt\n"
                           "File2=b.txt\n"
                           "[Paths]\n"
                           "a/b=slash\n";

} // namespace

class SettingsRemoval : public SettingsFixture {};

TEST_F(SettingsRemoval, PresenceIsAskedByNameAsTheProfileMatchesNames) {
    const Settings settings = openWith(sample);
    struct Case {
        Key key;
        bool there;
    };
    // Case and blanks around either name do not count. The two-part Key gives section and entry
    // apart, so the slash stays inside the entry name.
    for (const Case& c :
         {Case{"User/Name", true}, Case{" user / NAME ", true}, Case{"User/Missing", false},
          Case{"Nowhere/Name", false}, Case{Key("Paths", "a/b"), true}}) {
        EXPECT_EQ(settings.contains(c.key), c.there) << c.key.path();
    }
    EXPECT_TRUE(settings.hasSection("recent"));
    EXPECT_FALSE(settings.hasSection("Nowhere"));
}

TEST_F(SettingsRemoval, RemovalTakesEveryCopyAndKeepsTheOtherLines) {
    const std::filesystem::path file = writeProfile(sample);
    {
        Settings settings = Settings::open(file);
        settings.remove("User/Name");
        settings.remove(Key("Paths", "a/b"));
        // Neither the missing entry here nor the missing section below raises an error or changes
        // a line.
        settings.remove("User/Missing");
        settings.removeSection("Recent");
        settings.removeSection("Nowhere");
        // The removals show at once, before the flush writes them.
        EXPECT_FALSE(settings.contains("User/Name"));
        EXPECT_FALSE(settings.hasSection("Recent"));
        ASSERT_TRUE(settings.flush());
    }
    // Both Name lines are gone and Theme between them stays. Removing the last entry of Paths
    // leaves its header, while removeSection takes the header of Recent along with its entries.
    EXPECT_EQ(readFile(file), "; notes\n[User]\nTheme=dark\n[Paths]\n");
}

TEST_F(SettingsRemoval, CallbacksReceiveTheRemovals) {
    Settings settings = openWith(sample);
    std::vector<Change> seen;
    const quellon::Subscription user =
        settings.onChange("User", [&](const Change& change) { seen.push_back(change); });
    const quellon::Subscription recent =
        settings.onChange("Recent", [&](const Change& change) { seen.push_back(change); });
    settings.remove("User/Theme");
    settings.removeSection("Recent");
    // removeSection sends one change for each entry, in file order, with the old value and no new
    // one. The changes are already there without a flush.
    EXPECT_EQ(seen, (std::vector<Change>{{"User", "Theme", "dark", std::nullopt},
                                         {"Recent", "File1", "a.txt", std::nullopt},
                                         {"Recent", "File2", "b.txt", std::nullopt}}));
}

TEST_F(SettingsRemoval, AReadOnlyProfileRefusesRemovalsAndASlashInASectionNameHasNoPath) {
    const std::filesystem::path file = writeProfile(sample);
    Settings readOnly = Settings::open(file, Options().readOnly(true));
    struct Case {
        const char* what;
        std::function<void()> call;
        std::errc expected;
    };
    // The slash case needs a writable profile: on the read-only one the refusal could come from
    // the mode and hide the rule about the name.
    Settings writable = Settings::open(file);
    for (const Case& c :
         {Case{"entry", [&] { readOnly.remove("User/Name"); }, std::errc::bad_file_descriptor},
          Case{"section", [&] { readOnly.removeSection("User"); }, std::errc::bad_file_descriptor},
          Case{"slash", [&] { writable.removeSection("a/b"); }, std::errc::not_supported}}) {
        try {
            c.call();
            // A call that returns without an error is recorded as a failure, and the loop goes on
            // to the next case.
            ADD_FAILURE() << c.what << " was removed";
        } catch (const quellon::Error& error) {
            EXPECT_EQ(error.code(), c.expected) << c.what;
        }
    }
    EXPECT_EQ(readFile(file), sample);
}
