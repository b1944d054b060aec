/*
 * Asks for the path of the running test program and checks both the path and the handling of the
 * caller's buffer. A helper fetches the path with ample room; the size tests then repeat the call
 * with buffers measured from that result.
 */
#include "quellon/platform/OStartupInfo.hpp"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string executablePath() {
    // Filled with 'x', so that the text ends only where the call itself wrote a NUL.
    std::vector<char> buffer(4096, 'x');
    EXPECT_EQ(vos::OStartupInfo().getExecutableFile(buffer.data(), 4096),
              vos::OStartupInfo::E_None);
    return buffer.data();
}

TEST(OStartupInfo, NamesThisTestProgramByAbsolutePath) {
    const std::filesystem::path path = executablePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    // Tied to the name the program is built under; renaming it breaks this check.
    EXPECT_EQ(path.filename(), "platform_tests");
    EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
    EXPECT_EQ(path, std::filesystem::canonical(path)) << "links on the way are resolved";
}

TEST(OStartupInfo, PathMustFitWithItsNul) {
    const std::string path = executablePath();
    // One byte more than the text, for the NUL: "/a/b" would need 5.
    const auto exact = static_cast<std::uint32_t>(path.size() + 1);
    const vos::OStartupInfo info;

    std::vector<char> buffer(exact, 'x');
    EXPECT_EQ(info.getExecutableFile(buffer.data(), exact), vos::OStartupInfo::E_None);
    EXPECT_EQ(std::string(buffer.data()), path);

    std::vector<char> shorter(exact - 1, 'x');
    EXPECT_EQ(info.getExecutableFile(shorter.data(), exact - 1),
              vos::OStartupInfo::E_BufferTooSmall);
    EXPECT_EQ(shorter[0], '\0') << "no partial path is left behind";

    char one = 'x';
    EXPECT_EQ(info.getExecutableFile(&one, 1), vos::OStartupInfo::E_BufferTooSmall);
    EXPECT_EQ(one, '\0');
}

TEST(OStartupInfo, NoBufferIsRefused) {
    const vos::OStartupInfo info;
    EXPECT_EQ(info.getExecutableFile(nullptr, 1024), vos::OStartupInfo::E_BufferTooSmall);
    // With size 0 not even the NUL may be written.
    char untouched = 'x';
    EXPECT_EQ(info.getExecutableFile(&untouched, 0), vos::OStartupInfo::E_BufferTooSmall);
    EXPECT_EQ(untouched, 'x');
}

} // namespace
