// qconfig --app NAME works on the application's own profile, the file Settings::forApplication
// opens: set makes it with its private folder, reads find what the settings library wrote, and a
// name that would leave its folder is refused before it becomes a path.
#include "quellon/settings/Settings.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/SpawnedProgram.hpp"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Ran {
    int status;
    std::string out;
    std::string err;
};

} // namespace

class QconfigApplication : public testing::Test {
protected:
    /// Runs qconfig with args, the user's configuration below the scratch directory.
    Ran run(std::vector<std::string> args) const {
        const auto in = scratch.path() / "stdin";
        const auto out = scratch.path() / "stdout";
        const auto err = scratch.path() / "stderr";
        writeFile(in, "");
        args.insert(args.begin(), QCONFIG_PROGRAM);
        const SpawnedProgram qconfig(args, {"XDG_CONFIG_HOME=" + configHome.string()},
                                     {in, out, err});
        EXPECT_TRUE(qconfig.exited());
        return {qconfig.exitStatus(), readFile(out), readFile(err)};
    }

    ScratchDirectory scratch;
    const std::filesystem::path configHome = scratch.path() / "config";
};

TEST_F(QconfigApplication, SetMakesTheApplicationsPrivateProfileThatSettingsOpens) {
    const std::filesystem::path file = configHome / "myapp" / "myapp.ini";
    EXPECT_EQ(run({"--app", "myapp", "get", "Window/Width"}).status, 3) << "reading makes nothing";
    EXPECT_FALSE(std::filesystem::exists(configHome));
    ASSERT_EQ(run({"--app", "myapp", "set", "Window/Width", "800"}).status, 0);
    struct stat status {};
    ASSERT_EQ(stat(file.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777U, 0700U);
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777U, 0600U);
    {
        const ScopedEnvironmentVariable home("XDG_CONFIG_HOME", configHome.string());
        quellon::Settings settings = quellon::Settings::forApplication("myapp");
        EXPECT_EQ(settings.get("Window/Width", 0), 800);
        settings.set("Window/Height", 600);
    }
    EXPECT_EQ(run({"--app", "myapp", "get", "Window/Height"}).out, "600\n");
}

TEST_F(QconfigApplication, ANameThatWouldLeaveItsFolderIsAUsageError) {
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        const Ran outcome = run({"--app", name, "set", "A/b", "1"});
        EXPECT_EQ(outcome.status, 2) << '\'' << name << '\'';
        EXPECT_NE(outcome.err.find("is no application name"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(run({"--app", "x", "--file", "f.ini", "list"}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(configHome));
}
