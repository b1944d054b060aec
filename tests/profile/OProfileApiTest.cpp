#include "profile/OProfile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(OProfileApi, WrittenEntryReadsBackAfterReopen) {
    char pattern[] = "/tmp/oprofile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/a.ini";
    {
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        EXPECT_TRUE(profile.writeString("Sec", "Key", "value"));
        EXPECT_TRUE(profile.flush());
    }
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    char buffer[16];
    EXPECT_TRUE(profile.readString("sec", "KEY", buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "value");
    std::filesystem::remove_all(pattern);
}
