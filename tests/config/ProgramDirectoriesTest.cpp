/*
 * Checks how directories are derived from an executable's path and how a directory is written as a
 * file URL. Tables cover the pure text cases, while two single tests compare against the process's
 * real working directory and executable. Throughout, the root directory is expected as empty text,
 * and urlOf must turn that back into a root URL.
 */
#include "quellon/config/ProgramDirectories.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

struct ExecutableCase {
    std::string executable;
    std::string program;
    std::string installation;
    const char* reason;
};

class ProgramDirectoriesTest : public ::testing::TestWithParam<ExecutableCase> {};

// The program directory is the executable's parent and the installation directory is the parent of
// that: /opt/app/program/app.bin gives /opt/app/program and then /opt/app.
TEST_P(ProgramDirectoriesTest, FollowFromTheExecutable) {
    const ExecutableCase& c = GetParam();
    const ProgramDirectories directories = ProgramDirectories::ofExecutable(String(c.executable));
    EXPECT_EQ(directories.program().str(), c.program) << c.reason;
    EXPECT_EQ(directories.installation().str(), c.installation) << c.reason;
}

// Normalising comes before the parents are taken: in the fourth row the doubled slash, the "." and
// the "program/.." pair vanish, leaving /opt/app/program/app.bin.
const ExecutableCase ExecutableCases[] = {
    {"/opt/app/program/app.bin", "/opt/app/program", "/opt/app", ""},
    {"/app/app.bin", "/app", "", "the installation directory is the root"},
    {"/app.bin", "", "", "the program directory is the root, its parent too"},
    {"/opt//app/./program/../program/app.bin", "/opt/app/program", "/opt/app", "normalised"},
    {"/dir with blank/\xc3\xa9t\xc3\xa9/app", "/dir with blank/\xc3\xa9t\xc3\xa9",
     "/dir with blank", "blanks and non-ASCII stay as they are"},
};

// The Table prefix keeps these tests apart from the plain tests below that use the same suite
// name.
INSTANTIATE_TEST_SUITE_P(Table, ProgramDirectoriesTest, ::testing::ValuesIn(ExecutableCases));

TEST(ProgramDirectoriesTest, RelativeExecutableCountsFromTheCurrentDirectory) {
    const std::string cwd = std::filesystem::current_path().string();
    const ProgramDirectories directories = ProgramDirectories::ofExecutable("bin/app");
    EXPECT_EQ(directories.program().str(), cwd + "/bin");
    EXPECT_EQ(directories.installation().str(), cwd == "/" ? "" : cwd);
}

TEST(ProgramDirectoriesTest, RunningExecutableIsThisTest) {
    const auto directories = ProgramDirectories::ofRunningExecutable();
    ASSERT_TRUE(directories.has_value());
    // On Linux this link names the running binary, so the expected paths do not depend on the
    // working directory or on how the test was started.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(directories->program().str(), self.parent_path().string());
    EXPECT_EQ(directories->installation().str(), self.parent_path().parent_path().string());
}

struct DelimiterCase {
    std::string text;
    std::string expected;
};

class TrailingDelimiterTest : public ::testing::TestWithParam<DelimiterCase> {};

// Exactly one delimiter may go, so "/a//" keeps its first trailing slash and becomes "/a/", while
// "/" becomes empty.
TEST_P(TrailingDelimiterTest, RemovesOneAtMost) {
    EXPECT_EQ(ProgramDirectories::withoutTrailingDelimiter(String(GetParam().text)).str(),
              GetParam().expected);
}

const DelimiterCase DelimiterCases[] = {
    {"", ""}, {"/", ""}, {"/a/", "/a"}, {"/a//", "/a/"}, {"/a", "/a"}, {"a/b", "a/b"},
};

INSTANTIATE_TEST_SUITE_P(Table, TrailingDelimiterTest, ::testing::ValuesIn(DelimiterCases));

struct UrlCase {
    std::string directory;
    std::string url;
    const char* reason;
};

class DirectoryUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DirectoryUrlTest, IsAFileUrl) {
    const UrlCase& c = GetParam();
    const std::optional<String> url = ProgramDirectories::urlOf(String(c.directory));
    // Stops the test here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(url.has_value()) << c.reason;
    EXPECT_EQ(url->str(), c.url) << c.reason;
}

// Slashes stay as separators while other bytes are encoded one by one, so a two-byte letter yields
// two escapes.
const UrlCase UrlCases[] = {
    {"", "file:///", "the empty text stands for the root"},
    {"/", "file:///", ""},
    {"/opt/app", "file:///opt/app", ""},
    {"/opt/app/", "file:///opt/app", "no trailing delimiter"},
    {"/dir with blank/100%/#1", "file:///dir%20with%20blank/100%25/%231", "reserved bytes encoded"},
    {"/\xc3\xa9t\xc3\xa9", "file:///%C3%A9t%C3%A9", "non-ASCII bytes encoded"},
};

INSTANTIATE_TEST_SUITE_P(Table, DirectoryUrlTest, ::testing::ValuesIn(UrlCases));

TEST(DirectoryUrlTest, NoUrlBeyondTheLongestRendering) {
    EXPECT_FALSE(ProgramDirectories::urlOf(String("/" + std::string(0xFFF7, 'a'))).has_value());
}

} // namespace
