// Saves that do not reach the disk: a read-only and a full file system (a private tmpfs, where
// mounting is allowed) make flush answer the cause, and the save at destruction hands a failure
// that flush has not answered since the last change to the failure handler, by default a
// message on standard error.
#include "tests/settings/SettingsFixture.hpp"
#include "tests/support/PrivateTmpfs.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using quellon::Settings;

namespace {

constexpr std::size_t tmpfsSize = 64 * 1024;
const std::string original = "[User]\nName=Ada\n";

} // namespace

// The members are initialised in the order they are declared: the mount point is named first, then
// the tmpfs is mounted there, then the profile path is built inside it. Reordering them would use
// a member before it is initialised. On the way out the disk is destroyed before the scratch
// directory of the base class.
class SettingsFlushFailure : public SettingsFixture {
protected:
    std::filesystem::path mountPoint = scratch.path() / "disk";
    PrivateTmpfs disk{mountPoint, tmpfsSize};
    std::filesystem::path profile = mountPoint / "profile.ini";
};

TEST_F(SettingsFlushFailure, AReadOnlyFileSystemIsNamedByFlushAndAtTheEndOnlyIfNotYetReported) {
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    struct Case {
        const char* name;
        bool changeAfterFlush; // a change after the reported failure is a failure not yet told
        bool printedAtEnd;
    };
    // In the first round flush has answered the failure and nothing changes after it, so the end
    // is silent. In the second the name goes back to Ada, the very value on disk, and the failed
    // save is still reported.
    for (const Case& c : {Case{"reported", false, false}, Case{"changed since", true, true}}) {
        std::ofstream(profile, std::ios::binary) << original;
        std::string printed;
        {
            Settings settings = Settings::open(profile);
            settings.set("User/Name", "Grace");
            // The file system turns read-only after the open and the change, so it is the save
            // that fails and not the open.
            ASSERT_TRUE(disk.setReadOnly(true));
            const quellon::FlushResult result = settings.flush();
            EXPECT_FALSE(result);
            EXPECT_EQ(result.code(), std::errc::read_only_file_system);
            EXPECT_EQ(result.message().rfind(
                          "cannot write " + profile.string() + ": read-only file system", 0),
                      0u)
                << result.message();
            if (c.changeAfterFlush) {
                settings.set("User/Name", "Ada");
            }
            // Capture starts right before the closing brace destroys settings, so the text holds
            // what that last save prints.
            testing::internal::CaptureStderr();
        }
        printed = testing::internal::GetCapturedStderr();
        // The next round writes the profile anew, which needs the file system writable again.
        ASSERT_TRUE(disk.setReadOnly(false));
        if (c.printedAtEnd) {
            EXPECT_EQ(printed.rfind("quellon: cannot write " + profile.string() +
                                        ": read-only file system",
                                    0),
                      0u)
                << c.name << ": " << printed;
        } else {
            EXPECT_EQ(printed, "") << c.name;
        }
        EXPECT_EQ(readFile(profile), original) << c.name;
    }
}

TEST_F(SettingsFlushFailure, AFullDiskReachesTheFailureHandler) {
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    std::ofstream(profile, std::ios::binary) << original;
    ASSERT_TRUE(disk.fillUp(mountPoint / "filler"));
    std::vector<quellon::Error> reported;
    {
        Settings settings = Settings::open(profile);
        settings.setFailureHandler([&](const quellon::Error& error) { reported.push_back(error); });
        // Nothing flushes here, so the save at destruction is the first to fail. The value of
        // 20000 bytes needs far more room than the 16-byte original took.
        settings.set("User/Name", std::string(20000, 'x'));
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code(), std::errc::no_space_on_device);
    EXPECT_NE(std::string(reported[0].what()).find("no space left on device"), std::string::npos);
    EXPECT_EQ(readFile(profile), original);
}

TEST_F(SettingsFlushFailure, NothingIsReportedWhenTheSaveSucceeds) {
    // This profile lies in the scratch directory and not on the tmpfs, so the test runs where
    // mounting is refused too.
    const std::filesystem::path file = writeProfile(original);
    int reported = 0;
    {
        Settings settings = Settings::open(file);
        settings.setFailureHandler([&](const quellon::Error&) { ++reported; });
        settings.set("User/Name", "Grace");
        EXPECT_TRUE(settings.flush().saved());
        EXPECT_TRUE(settings.flush().message().empty());
    }
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(readFile(file), "[User]\nName=Grace\n");
}
