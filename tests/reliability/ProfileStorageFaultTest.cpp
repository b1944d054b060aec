// Saving a profile where the file system refuses to take it: with the disk full and with the
// directory read-only, flush() reports the failure, the old file stays untouched and no
// temporary file is left; once the fault is gone the same profile saves its pending changes.
// The faults are real file systems (a small tmpfs, remounted read-only), so that they hold for
// root too; where mounting is not allowed the tests are skipped.
#include "quellon/profile/OProfile.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/PrivateTmpfs.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t tmpfsSize = 64 * 1024;
const std::string original = "; kept as it is\n[Settings]\nname = old value\n\n[Other]\nx=1\n";

std::string valueIn(const std::filesystem::path& path, const char* section, const char* entry) {
    vos::OProfile profile;
    String value;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly)) {
        return "(cannot open)";
    }
    return profile.readValue(section, entry, value) ? std::string(value.view()) : "(missing)";
}

class ProfileStorageFault : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.mounted()) {
            GTEST_SKIP() << disk.failure();
        }
        std::ofstream(path, std::ios::binary) << original;
    }

    ScratchDirectory scratch{"quellon-storage-"};
    std::filesystem::path mountPoint = scratch.path() / "disk";
    PrivateTmpfs disk{mountPoint, tmpfsSize};
    std::filesystem::path path = mountPoint / "profile.ini";
};

TEST_F(ProfileStorageFault, FullDiskKeepsTheOldFileAndReportsTheFailure) {
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(disk.fillUp(mountPoint / "filler"));
    const std::string big(16 * 1024, 'b');
    ASSERT_TRUE(profile.writeString("Settings", "name", big.c_str()));

    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(profile.lastFailure().error, ENOSPC);
    EXPECT_EQ(profile.lastFailure().path, path);
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(filesIn(mountPoint), (std::set<std::string>{"filler", "profile.ini"}));
    EXPECT_EQ(valueIn(path, "Settings", "name"), "old value");

    std::filesystem::remove(mountPoint / "filler");
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(valueIn(path, "Settings", "name"), big);
    EXPECT_EQ(valueIn(path, "Other", "x"), "1");
}

TEST_F(ProfileStorageFault, ReadOnlyDirectoryKeepsTheOldFileAndReportsTheFailure) {
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("Settings", "name", "new value"));
    ASSERT_TRUE(disk.setReadOnly(true));

    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(filesIn(mountPoint), std::set<std::string>{"profile.ini"});

    vos::OProfile other;
    EXPECT_FALSE(other.open((mountPoint / "missing.ini").c_str(), vos::OProfile::TOption_ReadWrite))
        << "a profile that cannot be made must not open for writing";
    if (other.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        ASSERT_TRUE(other.writeString("Other", "x", "2"));
        EXPECT_FALSE(other.flush());
    }
    EXPECT_EQ(readFile(path), original);

    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(valueIn(path, "Settings", "name"), "new value");
}

} // namespace
