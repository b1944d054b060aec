// Files named through their opened folder: the walk of paths longer than PATH_MAX, the symbolic
// link chains that resolved() follows, and DirEntry's checks of such paths.
#include "quellon/platform/FileLocation.hpp"
#include "quellon/platform/DirEntry.hpp"

#include "tests/support/DeepDirectory.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/WorkingDirectory.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

/// True when the two descriptors (or names relative to them) are the same file.
bool sameFile(const struct stat& one, const struct stat& other) {
    // An inode number is unique only within its file system, so the device number is compared too.
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A failed fstat() is reported here and leaves the zeroed struct. EXPECT is used because an ASSERT
// returns without a value, which a function with a result can't do.
struct stat statusOf(int descriptor) {
    struct stat status {};
    EXPECT_EQ(fstat(descriptor, &status), 0);
    return status;
}

// lstat() describes a link itself rather than what it points to, so a caller who wants the target
// passes a path without a link at its end, as canonical() gives.
struct stat statusOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

class LongPath : public testing::Test {
protected:
    // Declared before deep_, which is built from its path. Destruction runs the other way round,
    // so deep_ goes first.
    ScratchDirectory scratch_{"longpath-"};
    DeepDirectory deep_{scratch_.path().string()};
};

TEST_F(LongPath, DirectoryIsReachedByItsWholePath) {
    // Guards the premise: with a shorter path a single open() would succeed and the walk would go
    // untested.
    ASSERT_GT(deep_.path().size(), std::size_t(PATH_MAX));
    const DirectoryHandle absolute = DirectoryHandle::open(deep_.path());
    ASSERT_TRUE(absolute.valid()) << strerror(errno);
    EXPECT_TRUE(sameFile(statusOf(absolute.descriptor()), statusOf(deep_.descriptor())));

    // The same path, relative to the scratch directory, with a run of "/" across the place
    // where the walk cuts it.
    std::string relative = deep_.path().substr(scratch_.path().string().size() + 1);
    // PATH_MAX counts the closing NUL, so on Linux, where it is 4096, one call takes at most 4095
    // characters. rfind() picks the last "/" at or before index 4094 and the 100 go in front of
    // it, which makes a run of 101.
    relative.insert(relative.rfind('/', PATH_MAX - 2), std::string(100, '/'));
    const DirectoryHandle scratch = DirectoryHandle::open(scratch_.path().string());
    // The relative path starts at the current directory, so the scratch directory must be entered
    // before it is opened.
    const WorkingDirectory inScratch(scratch.descriptor());
    ASSERT_TRUE(inScratch.entered());
    const DirectoryHandle fromHere = DirectoryHandle::open(relative);
    ASSERT_TRUE(fromHere.valid()) << strerror(errno);
    EXPECT_TRUE(sameFile(statusOf(fromHere.descriptor()), statusOf(deep_.descriptor())));
}

TEST_F(LongPath, WalkFailsWithTheCauseOfThePartThatFails) {
    struct Case {
        std::string path;
        int error;
    };
    // The first path fails at a folder in the middle of the walk, the second at its last name,
    // which is one character over NAME_MAX. The third has no "/" after the first at which it could
    // be cut.
    const std::vector<Case> cases{
        {deep_.path() + "/missing/more", ENOENT},
        {deep_.path() + "/" + std::string(NAME_MAX + 1, 'x'), ENAMETOOLONG},
        {"/" + std::string(PATH_MAX, 'x'), ENAMETOOLONG},
    };
    deep_.writeFile("file", "");
    for (const Case& given : cases) {
        // Cleared in each round, so that the value left by the case before can't satisfy the
        // check.
        errno = 0;
        EXPECT_FALSE(DirectoryHandle::open(given.path).valid());
        // Only the last 20 characters are printed, as the paths run to thousands. Each of them is
        // longer than 20, so the subtraction can't wrap.
        EXPECT_EQ(errno, given.error) << given.path.substr(given.path.size() - 20);
    }
    errno = 0;
    // The file was written above, so the walk gets as far as the last name and fails there because
    // it is no folder.
    EXPECT_FALSE(DirectoryHandle::open(deep_.path() + "/file").valid());
    EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(LongPath, FileIsExaminedThroughItsFolder) {
    deep_.writeFile("p.ini", "[A]\n");
    const FileLocation file = FileLocation::of(deep_.path() + "/p.ini");
    ASSERT_TRUE(file.valid()) << strerror(errno);
    struct stat status {};
    ASSERT_TRUE(file.status(status));
    // "[A]" and the newline make 4 bytes.
    EXPECT_EQ(status.st_size, 4);
    EXPECT_TRUE(file.accessible(R_OK | W_OK));
    EXPECT_EQ(file.directoryPath(), deep_.path());
    EXPECT_EQ(file.sibling(".p.ini.lock"), deep_.path() + "/.p.ini.lock");
    // A location needs only its folder: LinkChainCases shows that one for a missing file is valid.
    // The failure and its errno therefore come from status().
    EXPECT_FALSE(FileLocation::of(deep_.path() + "/missing.ini").status(status));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(LongPath, DirEntryFindsAndDeletesTheFile) {
    deep_.writeFile("p.ini", "");
    const DirEntry absolute{String(deep_.path() + "/p.ini")};
    EXPECT_TRUE(absolute.Exists());
    EXPECT_TRUE(absolute.GetPath().Exists());
    EXPECT_FALSE(DirEntry(String(deep_.path() + "/missing.ini")).Exists());

    const WorkingDirectory inDeep(deep_.descriptor());
    ASSERT_TRUE(inDeep.entered());
    const DirEntry relative{String("p.ini")};
    // The name is completed with the current directory, whose own path is longer than PATH_MAX
    // here.
    EXPECT_EQ(relative.GetFull().str(), deep_.path() + "/p.ini");
    EXPECT_TRUE(relative.Exists());
    // Kill() answers 0 or the error number itself, so these checks don't read errno.
    EXPECT_EQ(relative.Kill(), 0);
    // Looks through the folder's helper instead of asking DirEntry about its own work.
    EXPECT_EQ(deep_.readFile("p.ini"), "<missing>");
    EXPECT_EQ(relative.Kill(), ENOENT);
}

/// A folder with files, a subfolder and symbolic links of every kind.
class LinkChain : public testing::Test {
protected:
    // "sub" must exist before anything is put in it. The links need no order, since making one
    // doesn't check its target; three of them never lead to a file.
    void SetUp() override {
        std::filesystem::create_directory(root() / "sub");
        std::ofstream(root() / "real.ini") << "real";
        std::ofstream(root() / "sub/t.ini") << "t";
        link("sub/t.ini", "rel.ini");
        link((root() / "sub/t.ini").string(), "abs.ini");
        link("rel.ini", "chain.ini");
        // Link text counts from the folder that holds the link: "../real.ini" in "sub" means
        // real.ini in the root.
        link("../real.ini", "sub/up.ini");
        link("missing.ini", "dangling.ini");
        link("loop.ini", "loop.ini");
        link("nodir/x.ini", "nodir.ini");
    }
    [[nodiscard]] const std::filesystem::path& root() const { return scratch_.path(); }
    // The target text is stored as given and only the link's own name is placed below the root. A
    // failure throws and so fails the test.
    void link(const std::string& target, const std::string& name) const {
        std::filesystem::create_symlink(target, root() / name);
    }

    ScratchDirectory scratch_{"links-"};
};

struct ChainCase {
    std::string name;   // the file resolved, below the folder
    std::string target; // the path text reached, below the folder; empty when it fails
    int error;          // errno of a failure
    const char* why;
};

// SetUp() runs for each case, so every one starts with a fresh set of links.
class LinkChainCases : public LinkChain, public testing::WithParamInterface<ChainCase> {};

TEST_P(LinkChainCases, ResolvesToTheFinalTarget) {
    const ChainCase& given = GetParam();
    const FileLocation start = FileLocation::of((root() / given.name).string());
    ASSERT_TRUE(start.valid());
    errno = 0;
    const FileLocation target = start.resolved();
    if (given.target.empty()) {
        EXPECT_FALSE(target.valid()) << given.why;
        EXPECT_EQ(errno, given.error) << given.why;
        return;
    }
    ASSERT_TRUE(target.valid()) << given.why << ": " << strerror(errno);
    // The expected text isn't normalised: for sub/up.ini it stays "sub/../real.ini", the link's
    // folder followed by the link's text.
    const std::filesystem::path expected = root() / given.target;
    EXPECT_EQ(target.path(), expected.string()) << given.why;
    EXPECT_EQ(target.name(), expected.filename().string()) << given.why;
    // The folder is compared by identity because its path may hold "..". For sub/up.ini, "sub/.."
    // and the root are the same folder.
    EXPECT_TRUE(sameFile(statusOf(target.directory().descriptor()),
                         statusOf(std::filesystem::canonical(expected.parent_path()))))
        << given.why;
}

// The two failed lookups differ from dangling.ini in what is missing: there only the file is
// absent and its folder can be opened, so the result is valid.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkChainCases,
    testing::Values(ChainCase{"real.ini", "real.ini", 0, "no link: the file itself"},
                    ChainCase{"rel.ini", "sub/t.ini", 0, "relative target in a subfolder"},
                    ChainCase{"abs.ini", "sub/t.ini", 0, "absolute target"},
                    ChainCase{"chain.ini", "sub/t.ini", 0, "a link to a link"},
                    ChainCase{"sub/up.ini", "sub/../real.ini", 0, "target in the parent"},
                    ChainCase{"dangling.ini", "missing.ini", 0, "a dangling link's target"},
                    ChainCase{"missing.ini", "missing.ini", 0, "a missing file itself"},
                    ChainCase{"loop.ini", "", ELOOP, "a link to itself"},
                    ChainCase{"nodir.ini", "", ENOENT, "target folder missing"}));

// The number in a name is the number of links to follow: l3 leads to l2, l1 and then real.ini,
// three links. The loop makes one name beyond the limit.
TEST_F(LinkChain, FollowsAsManyLinksAsTheKernelAndNoMore) {
    link("real.ini", "l1");
    for (int count = 2; count <= FileLocation::maxLinks + 1; ++count) {
        link("l" + std::to_string(count - 1), "l" + std::to_string(count));
    }
    const std::string longest = "l" + std::to_string(FileLocation::maxLinks);
    const FileLocation reached = FileLocation::of((root() / longest).string()).resolved();
    ASSERT_TRUE(reached.valid());
    EXPECT_EQ(reached.name(), "real.ini");
    // Opening the same name lets the kernel follow the chain, which shows that maxLinks is not
    // above the kernel's own limit.
    std::ifstream kernel(root() / longest);
    EXPECT_TRUE(kernel.is_open()) << "the kernel follows as many";

    const std::string tooLong = "l" + std::to_string(FileLocation::maxLinks + 1);
    errno = 0;
    EXPECT_FALSE(FileLocation::of((root() / tooLong).string()).resolved().valid());
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(LinkChain, LinkBelowALongPathResolvesThere) {
    const DeepDirectory deep(root().string());
    // The calls work from the folder's descriptor, because its full path is too long to hand to
    // one call. Only "elsewhere" is made, not the real.ini in it: a target needs just its folder.
    ASSERT_EQ(mkdirat(deep.descriptor(), "elsewhere", 0755), 0);
    ASSERT_EQ(symlinkat("elsewhere/real.ini", deep.descriptor(), "link.ini"), 0);
    const FileLocation target = FileLocation::of(deep.path() + "/link.ini").resolved();
    ASSERT_TRUE(target.valid()) << strerror(errno);
    EXPECT_EQ(target.path(), deep.path() + "/elsewhere/real.ini");
    struct stat inside {};
    ASSERT_EQ(fstatat(deep.descriptor(), "elsewhere", &inside, 0), 0);
    EXPECT_TRUE(sameFile(statusOf(target.directory().descriptor()), inside));
}

} // namespace
