// An application's own profile and the defaults beneath it: where forApplication looks (the
// XDG variables), the name check, the folder and file made on the first change with their modes;
// get falling through the layers, the user's override and its removal revealing the default,
// the merged listing, locks in a defaults profile, and defaults files that are missing, no
// regular file, too large or unreadable.
#include "tests/settings/SettingsFixture.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/TestUser.hpp"

#include "quellon/runtime/ProfileSize.hpp"
#include "quellon/settings/ApplicationProfile.hpp"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using quellon::Error;
using quellon::Key;
using quellon::LookupFailure;
using quellon::Options;
using quellon::Settings;

namespace {

/// The permission bits of path.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat status {};
    // The mask leaves at most 07777, so the ~0U of a failed stat equals no mode and a missing path
    // fails the comparison.
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : ~0U;
}

/// Throws what call throws; the errno value of the Error, or 0 when none is thrown.
template <class Call>
int errorOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.code().value();
    }
    return 0;
}

} // namespace

// The layers of "app" under test: home holds the user's profile, xdg1 and xdg2 the system
// defaults, with xdg1 the stronger. The environment variables are members, so they are set before
// a test body runs, and home stands before configHome because its text is the value. The relative
// folder between the two system folders must be skipped, so system(2) becomes layer 2 and not 3.
// The fixture itself makes none of these folders.
class SettingsLayers : public SettingsFixture {
protected:
    /// Writes text as the defaults of "app" in the system folder numbered folder.
    std::filesystem::path writeSystem(int folder, const std::string& text) {
        const std::filesystem::path file = system(folder) / "app" / "app.ini";
        std::filesystem::create_directories(file.parent_path());
        writeFile(file, text);
        return file;
    }
    [[nodiscard]] std::filesystem::path system(int folder) const {
        return scratch.path() / ("xdg" + std::to_string(folder));
    }
    [[nodiscard]] std::filesystem::path userFile() const { return home / "app" / "app.ini"; }

    const std::filesystem::path home = scratch.path() / "home";
    ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", home.string()};
    ScopedEnvironmentVariable configDirs{
        "XDG_CONFIG_DIRS", system(1).string() + ":relative/ignored:" + system(2).string()};
};

TEST_F(SettingsLayers, TheUsersProfileIsFoundByTheXdgVariablesAndTheNameIsChecked) {
    EXPECT_EQ(Settings::forApplication("app").file(), userFile());
    {
        // A relative XDG_CONFIG_HOME counts as unset, so the path comes from HOME with .config
        // added.
        const ScopedEnvironmentVariable relative("XDG_CONFIG_HOME", "relative/config");
        const ScopedEnvironmentVariable homeVariable("HOME", scratch.path().string());
        EXPECT_EQ(Settings::forApplication("app").file(), scratch.path() / ".config/app/app.ini");
    }
    {
        const ScopedEnvironmentVariable unset("XDG_CONFIG_DIRS", std::nullopt);
        // Asked of ApplicationProfile directly, so the result does not depend on what the machine
        // keeps in /etc/xdg.
        EXPECT_EQ(quellon::ApplicationProfile::defaultFiles("app"),
                  std::vector<std::filesystem::path>{"/etc/xdg/app/app.ini"});
    }
    // None of these names one folder directly below the configuration folder: an empty name or a
    // dot stays in it, two dots or a slash leave it or go deeper, and joining an absolute path
    // replaces it.
    for (const char* name : {"", ".", "..", "a/b", "../app", "/etc"}) {
        EXPECT_EQ(errorOf([&] { static_cast<void>(Settings::forApplication(name)); }), EINVAL)
            << '\'' << name << '\'';
    }
    // The length is given because a string built from the literal alone would end at the NUL and
    // pass as the valid name a.
    EXPECT_EQ(errorOf([] { static_cast<void>(Settings::forApplication(std::string("a\0b", 3))); }),
              EINVAL);
    EXPECT_EQ(errorOf([] { static_cast<void>(Settings::forApplication(".app")); }), 0);
    EXPECT_FALSE(std::filesystem::exists(home)) << "opening makes nothing";
}

TEST_F(SettingsLayers, TheFirstChangeMakesThePrivateFolderAndFile) {
    {
        Settings settings = Settings::forApplication("app");
        EXPECT_FALSE(settings.contains("Window/Width"));
        // Removing what is not there counts as no change, so the flush after it has nothing to
        // write and succeeds.
        settings.remove("Window/Width");
        ASSERT_TRUE(settings.flush());
        EXPECT_FALSE(std::filesystem::exists(home)) << "reading, removing and saving make nothing";
        settings.set("Window/Width", 800);
        ASSERT_TRUE(settings.flush());
    }
    EXPECT_EQ(modeOf(home), 0700U);
    EXPECT_EQ(modeOf(home / "app"), 0700U);
    EXPECT_EQ(modeOf(userFile()), 0600U);
    EXPECT_EQ(readFile(userFile()), "[Window]\nWidth=800\n");
    EXPECT_EQ(Settings::forApplication("app").get("Window/Width", 0), 800);
}

TEST_F(SettingsLayers, AFolderThatIsALinkIsUsedAndAFileInItsPlaceIsNamed) {
    const std::filesystem::path elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink(elsewhere, home / "app");
    // The temporary is destroyed at the end of this statement and saves then, so the file can be
    // read on the next line without a flush.
    Settings::forApplication("app").set("A/b", "1");
    EXPECT_EQ(readFile(elsewhere / "app.ini"), "[A]\nb=1\n");

    // A missing folder opens as an empty layer, but a file in its place is an error at the open,
    // with or without create.
    writeFile(home / "other", "not a folder");
    EXPECT_EQ(errorOf([] { static_cast<void>(Settings::forApplication("other")); }), ENOTDIR);
    EXPECT_EQ(errorOf([] {
                  static_cast<void>(Settings::forApplication("other", Options().create(true)));
              }),
              ENOTDIR);
}

TEST_F(SettingsLayers, GetFallsThroughTheLayersAndTheUsersRemovalRevealsTheDefault) {
    // Layer 0 is the user's profile, 1 and 2 the system folders, 3 the shipped file. Width stands
    // in 1 and 2, so 1 answers 1024; Size stands in 2 and 3, so 2 answers 11 and the shipped 9
    // stays hidden; Family stands in 3 alone.
    writeSystem(1, "[Window]\nWidth=1024\n[Network]\nProxy=system1\n");
    const std::filesystem::path lowest =
        writeSystem(2, "[Window]\nWidth=640\nHeight=480\n[Fonts]\nSize=11\n");
    const std::filesystem::path shipped = writeProfile("[Fonts]\nFamily=Sans\nSize=9\n");
    Settings settings = Settings::forApplication("app", Options().defaults(shipped));
    EXPECT_EQ(settings.layers(), (std::vector<std::filesystem::path>{
                                     userFile(), system(1) / "app/app.ini", lowest, shipped}));

    struct Case {
        const char* key;
        const char* value;
        std::size_t layer;
    };
    for (const Case& c : {Case{"Window/Width", "1024", 1}, Case{"window/HEIGHT", "480", 2},
                          Case{"Fonts/Size", "11", 2}, Case{"Fonts/Family", "Sans", 3}}) {
        const quellon::Lookup<std::string> found = settings.tryGet<std::string>(c.key);
        ASSERT_TRUE(found) << c.key;
        EXPECT_EQ(found.value(), c.value) << c.key;
        EXPECT_EQ(found.layer(), c.layer) << c.key;
    }
    EXPECT_EQ(settings.tryGet<int>("Window/Missing").failure(), LookupFailure::missing);

    settings.set("Window/Width", 800);
    EXPECT_EQ(settings.get("Window/Width", 0), 800);
    EXPECT_EQ(settings.tryGet<int>("Window/Width").layer(), 0U);
    EXPECT_TRUE(settings.flush());
    EXPECT_EQ(readFile(userFile()), "[Window]\nWidth=800\n") << "only the user's profile changes";
    // The removal touches layer 0 alone: 800 goes, and the lookup falls to the 1024 of layer 1,
    // not to the fallback 0.
    settings.remove("Window/Width");
    EXPECT_EQ(settings.get("Window/Width", 0), 1024);
    EXPECT_EQ(readFile(lowest), "[Window]\nWidth=640\nHeight=480\n[Fonts]\nSize=11\n");
}

TEST_F(SettingsLayers, PresenceAndListingsShowTheMergedViewTheUsersOrderFirst) {
    writeSystem(1, "[Fonts]\nSize=11\n[Window]\nHeight=480\nWidth=1024\n");
    std::filesystem::create_directories(userFile().parent_path());
    writeFile(userFile(), "[Window]\nWidth=800\n[Recent]\nFile=a.txt\n");
    const Settings settings = Settings::forApplication("app");
    // The user's two sections come first in file order, then Fonts, which the defaults add. Window
    // is not repeated though both files have it.
    EXPECT_EQ(settings.sections(), (std::vector<std::string>{"Window", "Recent", "Fonts"}));
    std::vector<std::string> listed;
    for (const quellon::Entry& entry : settings.entries("window")) {
        listed.push_back(entry.name + "=" + entry.value);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Width=800", "Height=480"}));
    EXPECT_TRUE(settings.contains("Fonts/Size"));
    EXPECT_TRUE(settings.contains("Recent/File"));
    EXPECT_FALSE(settings.contains("Fonts/Family"));
    EXPECT_TRUE(settings.hasSection("fonts"));
    EXPECT_FALSE(settings.hasSection("Colours"));
}

TEST_F(SettingsLayers, ALockInADefaultsProfileKeepsTheUserFromOverriding) {
    // A lock names an entry as section/entry or a whole section by its name alone, and counts when
    // its value is true or yes but not when it is false. For a locked entry the user's value is
    // passed over. Kiosk/Exit shows this: the locking file has no such entry, so the answer is the
    // "never" of xdg2 and not the user's "always".
    const std::filesystem::path locker =
        writeSystem(1, "[Network]\nProxy=proxy.corp:3128\n[Kiosk]\nMode=on\n"
                       "[$Locked]\nNetwork/Proxy=true\nKiosk=yes\nWindow/Width=false\n");
    writeSystem(2, "[Window]\nWidth=640\n[Kiosk]\nExit=never\n");
    std::filesystem::create_directories(userFile().parent_path());
    writeFile(userFile(), "[Network]\nProxy=none\nTimeout=5\n[Kiosk]\nMode=off\nExit=always\n"
                          "[Window]\nWidth=800\n");
    Settings settings = Settings::forApplication("app");

    struct Case {
        const char* key;
        const char* value;
        const char* why;
    };
    for (const Case& c :
         {Case{"Network/Proxy", "proxy.corp:3128", "an entry locked"},
          Case{"Network/Timeout", "5", "its section is not locked"},
          Case{"Kiosk/Mode", "on", "a whole section locked"},
          Case{"kiosk/exit", "never", "a lower layer answers a locked entry"},
          Case{"Window/Width", "800", "a lock whose value is false locks nothing"}}) {
        EXPECT_EQ(settings.get(c.key, ""), c.value) << c.why;
    }
    try {
        settings.set("Network/Proxy", "none");
        ADD_FAILURE() << "a locked entry was set";
    } catch (const Error& error) {
        // The refusal comes at set, not at the save; file() gives the profile that holds the lock,
        // while the message names the user's file as well.
        EXPECT_EQ(error.code(), std::errc::operation_not_permitted);
        EXPECT_EQ(error.file(), locker);
        EXPECT_EQ(std::string(error.what()), "cannot set Network/Proxy in " + userFile().string() +
                                                 ": locked by " + locker.string());
    }
    // New exists in no layer, yet the lock on its section refuses it.
    EXPECT_EQ(errorOf([&] { settings.set("Kiosk/New", "1"); }), EPERM);
    EXPECT_EQ(errorOf([&] { settings.set("Network/Timeout", 7); }), 0);
    EXPECT_FALSE(settings.hasSection("$Locked")) << "the locks are no section of the view";
    EXPECT_FALSE(settings.contains("$Locked/Kiosk"));
    EXPECT_EQ(settings.sections(), (std::vector<std::string>{"Network", "Kiosk", "Window"}));
}

TEST_F(SettingsLayers, ADefaultsFileThatCannotBeReadIsLeftOut) {
    writeSystem(2, "[Window]\nWidth=640\n");
    const std::filesystem::path first = system(1) / "app" / "app.ini";
    std::filesystem::create_directories(first.parent_path());
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // In these cases the answer comes from xdg2. A blocking open of a FIFO for reading waits for a
    // writer, so opening it that way would hang the test. The file that is too large is one byte
    // over the limit and begins with Width=1, so accepting it would show as 1 instead of 640.
    const Case cases[] = {
        {"missing", [] {}},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(first.c_str(), 0644), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(first); }},
        {"too large",
         [&] {
             writeFile(first, "[Window]\nWidth=1\n");
             std::filesystem::resize_file(first, ProfileSize::largest + 1);
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(first);
        c.make();
        const Settings settings = Settings::forApplication("app");
        EXPECT_EQ(settings.get("Window/Width", 0), 640) << c.what;
        EXPECT_EQ(settings.layers().size(), 2U) << c.what;
    }
    // A file the user may not read, as a user who is not root.
    std::filesystem::remove_all(first);
    writeFile(first, "[Window]\nWidth=1\n");
    chmod(first.c_str(), 0600);
    std::filesystem::permissions(scratch.path(), std::filesystem::perms::all);
    // The change of user happens in a child, so the test process keeps its own. Exit code 2 means
    // the user could not be changed, 1 a wrong value or count of layers.
    ChildProcess child([&] {
        const TestUser other{
            getuid() == 0 ? 4242U : getuid(), getuid() == 0 ? 4242U : getgid(), {}};
        if (getuid() == 0 && !other.become()) {
            return 2;
        }
        const Settings settings = Settings::forApplication("app");
        return settings.get("Window/Width", 0) == 640 && settings.layers().size() == 2 ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(SettingsLayers, ADefaultsFileThatTheApplicationNamesMustBeThere) {
    // A missing file in a system folder is left out in silence, but one passed through defaults
    // stops the open.
    EXPECT_EQ(errorOf([&] {
                  static_cast<void>(Settings::forApplication(
                      "app", Options().defaults(scratch.path() / "missing.ini")));
              }),
              ENOENT);
}
