/*
 * Checks DirEntry in three stages: how it renders absolute paths as host paths and file URLs, how
 * it completes relative ones, and how it tests for and deletes real files. The rendering tests
 * work on text alone and need none of the paths to exist. The tests for relative paths change the
 * current directory of the whole process and put it back afterwards. A path that cannot be
 * represented yields empty text, and failed deletions are seen in Kill's error code.
 */
#include "quellon/platform/DirEntry.hpp"

#include "tests/support/ScratchDirectory.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Empty host and url mean that the path names nothing.
struct RenderCase {
    std::string path;
    std::string host;
    std::string url;
    const char* why;
};

class DirEntryRender : public testing::TestWithParam<RenderCase> {};

TEST_P(DirEntryRender, GivesNormalisedHostPathAndFileUrl) {
    const auto& c = GetParam();
    const DirEntry entry{String(c.path)};
    EXPECT_EQ(entry.GetFull().str(), c.host) << c.why;
    // The third argument limits the length of the result; paths as short as these must come out
    // the same with it as without.
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_HOST, false, 0xFFF7).str(), c.host) << c.why;
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_URL).str(), c.url) << c.why;
}

// Normalising is purely textual, so "/opt/lib/../app" loses lib whether or not it exists. URLs are
// encoded byte by byte: the two UTF-8 bytes C3 B6 become %C3%B6, and a byte that is no valid UTF-8
// is encoded just the same. The slash between parts is kept. The path with the NUL byte is given
// its length of 8, since a plain literal would end at the NUL and test "/tmp/a" instead.
INSTANTIATE_TEST_SUITE_P(
    Absolute, DirEntryRender,
    testing::Values(
        RenderCase{"/", "/", "file:///", "root alone keeps its delimiter"},
        RenderCase{"/opt/app", "/opt/app", "file:///opt/app", "plain"},
        RenderCase{"/opt/app/", "/opt/app", "file:///opt/app", "trailing delimiter dropped"},
        RenderCase{"//opt///app//", "/opt/app", "file:///opt/app", "repeated delimiters"},
        RenderCase{"/opt/./app/.", "/opt/app", "file:///opt/app", "dot parts"},
        RenderCase{"/opt/lib/../app", "/opt/app", "file:///opt/app", "dot-dot removes a part"},
        RenderCase{"/opt/..", "/", "file:///", "back to the root"},
        RenderCase{"/../../opt", "/opt", "file:///opt", "dot-dot at the root stays there"},
        RenderCase{"/a/.../..b/.c", "/a/.../..b/.c", "file:///a/.../..b/.c",
                   "names that merely begin with dots"},
        RenderCase{"/my files/a b", "/my files/a b", "file:///my%20files/a%20b", "blanks"},
        RenderCase{"/100%/x", "/100%/x", "file:///100%25/x", "percent sign"},
        RenderCase{"/a#b?c", "/a#b?c", "file:///a%23b%3Fc", "fragment and query signs"},
        RenderCase{"/K\xC3\xB6ln", "/K\xC3\xB6ln", "file:///K%C3%B6ln", "UTF-8 bytes"},
        RenderCase{"/\xFF", "/\xFF", "file:///%FF", "byte that is not UTF-8"},
        RenderCase{"/a-b_c.d~e", "/a-b_c.d~e", "file:///a-b_c.d~e", "unreserved marks"},
        RenderCase{"/a+b;c=d&e@f:g,h", "/a+b;c=d&e@f:g,h", "file:///a%2Bb%3Bc%3Dd%26e%40f%3Ag%2Ch",
                   "reserved signs are encoded too"},
        RenderCase{"/a\\b", "/a\\b", "file:///a%5Cb", "backslash is an ordinary byte"},
        RenderCase{"", "", "", "empty path names nothing"},
        RenderCase{std::string("/tmp/a\0b", 8), "", "", "NUL byte names nothing"}));

struct DelimiterCase {
    std::string path;
    std::string host;
    std::string url;
};

class DirEntryWithDelimiter : public testing::TestWithParam<DelimiterCase> {};

// The root already ends in its delimiter and gets no second one. An empty entry stays empty,
// because a lone "/" would name the root.
TEST_P(DirEntryWithDelimiter, AddsOneDelimiter) {
    const auto& c = GetParam();
    const DirEntry entry{String(c.path)};
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_HOST, true).str(), c.host);
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_URL, true).str(), c.url);
}

INSTANTIATE_TEST_SUITE_P(Renderings, DirEntryWithDelimiter,
                         testing::Values(DelimiterCase{"/", "/", "file:///"},
                                         DelimiterCase{"/a//", "/a/", "file:///a/"},
                                         DelimiterCase{"/a b", "/a b/", "file:///a%20b/"},
                                         DelimiterCase{"", "", ""}));

TEST(DirEntryLength, LongerThanTheLimitGivesEmptyTextNeverAShorterPath) {
    const DirEntry entry{String("/abc/def")};
    // The limit is inclusive: the path has 8 bytes and fits into 8. With the added delimiter it
    // has 9 and does not.
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_HOST, false, 8).str(), "/abc/def");
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_HOST, false, 7).str(), "");
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_HOST, true, 8).str(), "") << "the delimiter counts";
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_URL, false, 15).str(), "file:///abc/def");
    EXPECT_EQ(entry.GetFull(FSYS_STYLE_URL, false, 14).str(), "") << "the URL's length counts";
    const DirEntry blank{String("/a b")};
    EXPECT_EQ(blank.GetFull(FSYS_STYLE_URL, false, 12).str(), "")
        << "measured after percent-encoding";
}

struct ParentCase {
    std::string path;
    std::string parent;
    std::string grandparent;
};

class DirEntryParent : public testing::TestWithParam<ParentCase> {};

// The path is normalised before its last part is removed: "/a/b/../c/" is "/a/c" and so has the
// parent "/a". The root is its own parent, and an empty entry has an empty one.
TEST_P(DirEntryParent, IsTheHoldingDirectory) {
    const auto& c = GetParam();
    const DirEntry parent = DirEntry(String(c.path)).GetPath();
    EXPECT_EQ(parent.GetFull().str(), c.parent);
    EXPECT_EQ(parent.GetPath().GetFull().str(), c.grandparent);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DirEntryParent,
    testing::Values(ParentCase{"/opt/app/program/app.bin", "/opt/app/program", "/opt/app"},
                    ParentCase{"/app/app.bin", "/app", "/"}, ParentCase{"/app", "/", "/"},
                    ParentCase{"/", "/", "/"}, ParentCase{"/a/b/../c/", "/a", "/"},
                    ParentCase{"", "", ""}));

TEST(DirEntryDelimiter, IsSlashInBothStyles) {
    EXPECT_EQ(DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST).str(), "/");
    EXPECT_EQ(DirEntry::GetAccessDelimiter(FSYS_STYLE_URL).str(), "/");
}

/// Runs each test in a fresh directory, with a blank and a non-ASCII letter in its name, as the
/// current directory.
class DirEntryRelative : public testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.path());
        // Read back from the system and not taken from scratch_, as the system may report the
        // directory differently, for instance with symbolic links resolved.
        here_ = std::filesystem::current_path().string();
    }
    // Runs before the members are destroyed, so the process has left the scratch directory by the
    // time scratch_ goes.
    void TearDown() override { std::filesystem::current_path(saved_); }

    ScratchDirectory scratch_{"quellon dir \xC3\xA4-"};
    std::filesystem::path saved_;
    std::string here_;
};

TEST_F(DirEntryRelative, CountFromTheCurrentDirectory) {
    const std::string parent = std::filesystem::path(here_).parent_path().string();
    const struct {
        std::string path;
        std::string full;
    } cases[] = {
        {"profile.ini", here_ + "/profile.ini"},
        {"./sub//profile.ini", here_ + "/sub/profile.ini"},
        {"sub/../profile.ini", here_ + "/profile.ini"},
        {".", here_},
        {"..", parent},
        {"../x", parent + "/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirEntry(String(c.path)).GetFull().str(), c.full) << c.path;
    }
}

TEST_F(DirEntryRelative, UrlEncodesTheCurrentDirectoryToo) {
    const std::string url = DirEntry(String("a b")).GetFull(FSYS_STYLE_URL).str();
    // rfind with position 0 matches only at the start, so this tests for the prefix.
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_NE(url.find("/quellon%20dir%20%C3%A4-"), std::string::npos) << url;
    // "/a%20b" has six characters, the whole of the last part.
    EXPECT_EQ(url.substr(url.size() - 6), "/a%20b") << url;
}

TEST_F(DirEntryRelative, KeepsTheDirectoryOfItsConstruction) {
    const DirEntry entry{String("profile.ini")};
    // The entry was completed when it was constructed. Had it waited until GetFull, the result
    // would be "/profile.ini".
    std::filesystem::current_path("/");
    EXPECT_EQ(entry.GetFull().str(), here_ + "/profile.ini");
}

class DirEntryFiles : public testing::Test {
protected:
    /// Makes a file with some text at name inside the scratch directory and answers its path.
    std::string makeFile(const std::string& name) const {
        const auto path = scratch_.path() / name;
        // The temporary stream is closed at the end of this statement, so the file is written
        // before its path is handed out.
        std::ofstream(path) << "x";
        return path.string();
    }

    ScratchDirectory scratch_;
};

TEST_F(DirEntryFiles, KillRemovesAnExistingFileOnce) {
    const DirEntry entry{String(makeFile("a b.ini"))};
    EXPECT_TRUE(entry.Exists());
    // Kill answers 0 for success and otherwise an errno value.
    EXPECT_EQ(entry.Kill(), 0);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "a b.ini"));
    EXPECT_EQ(entry.Kill(), ENOENT) << "nothing left to delete";
}

TEST_F(DirEntryFiles, NormalisedPathReachesTheFile) {
    makeFile("p.ini");
    // The directory sub is never made, so the system could not follow this path as written; the
    // entry reaches the file only because it removes "sub/.." from the text first.
    const DirEntry entry{String((scratch_.path() / "sub/.././/p.ini").string())};
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(entry.Kill(), 0);
}

TEST_F(DirEntryFiles, DirectoryExistsButIsNotKilled) {
    std::filesystem::create_directory(scratch_.path() / "d");
    const DirEntry entry{String((scratch_.path() / "d").string())};
    EXPECT_TRUE(entry.Exists());
    // Only failure is required, not a certain code, since systems differ in the error for deleting
    // a directory like a file.
    EXPECT_NE(entry.Kill(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() / "d"));
}

TEST_F(DirEntryFiles, KillRemovesALinkAndLeavesItsTarget) {
    const std::string target = makeFile("target.ini");
    const auto link = scratch_.path() / "link.ini";
    std::filesystem::create_symlink(target, link);
    const DirEntry entry{String(link.string())};
    // Exists follows the link to its target, while Kill acts on the link itself.
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(entry.Kill(), 0);
    // is_symlink looks at the link without following it, so it would still notice a link that was
    // left behind.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(DirEntryFiles, DanglingLinkDoesNotExist) {
    const auto link = scratch_.path() / "dangling.ini";
    std::filesystem::create_symlink(scratch_.path() / "missing.ini", link);
    // The target was never made, and the answer is about the target, so the link alone does not
    // count.
    EXPECT_FALSE(DirEntry(String(link.string())).Exists());
}

TEST_F(DirEntryFiles, PathWithNulNeverReachesTheFileBeforeIt) {
    const std::string file = makeFile("keep.ini");
    // The length of 5 keeps the NUL and the ".bak" behind it. A system call would read the path
    // only up to the NUL, which is exactly the name of keep.ini.
    const DirEntry entry{String(file + std::string("\0.bak", 5))};
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(entry.Kill(), ENOENT);
    EXPECT_TRUE(std::filesystem::exists(file)) << "a truncated path would have deleted it";
}

TEST(DirEntryEmpty, NamesNothing) {
    const DirEntry entry{String()};
    EXPECT_FALSE(entry.Exists());
    // An empty entry reports the same code as a missing file, so callers need no special case for
    // it.
    EXPECT_EQ(entry.Kill(), ENOENT);
}

} // namespace
