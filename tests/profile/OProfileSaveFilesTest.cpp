// What a save leaves in the profile's folder and what it removes: nothing of its own stays after
// it, the next save recovers exactly what a killed save left (and nothing that merely looks like
// it), no other file is touched, and profiles with names of any length the file system accepts
// are saved. The rules tested are S1, S2 and C1 of profile/OProfile.hpp.
#include "quellon/profile/detail/SiblingName.hpp"
#include "quellon/profile/detail/UnnamedFile.hpp"
#include "tests/profile/ProfileTest.hpp"
#include "tests/support/InterruptedSave.hpp"

#include <climits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

/// Opens path for writing, writes s/k=value and flushes; true when all succeeded.
bool saveValue(const std::string& path, const char* value) {
    vos::OProfile profile;
    return profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) &&
           profile.writeString("s", "k", value) && profile.flush();
}

/// A name of exactly bytes bytes made of two-byte UTF-8 characters (and an "x" when bytes is odd),
/// so that a cut may fall inside a character.
std::string accented(std::size_t bytes) {
    std::string text;
    while (text.size() + 2 <= bytes) {
        text += "\xC3\xA9";
    }
    return text + std::string(bytes - text.size(), 'x');
}

enum class Kind { File, Link, Folder };

struct Bystander {
    const char* name;
    Kind kind;
};

// C1: no name pattern decides what is removed.
TEST_F(ProfileTest, SaveTouchesNoOtherFileOfTheFolder) {
    const std::string path = pathOf("app.ini");
    writeFile(path, "[s]\nk=1\n");
    // Names that a save's own files might be taken for, none of them made by a save.
    const Bystander bystanders[] = {
        {".app.ini.20250101.backup", Kind::File}, // a dated backup: a number above any pid
        {".app.ini.4000000.Drafts", Kind::File},
        {".app.ini.777777.mylink", Kind::Link},
        {".app.ini.1.zzzzzz", Kind::File},     // the name of an earlier kind of temporary file
        {".app.ini.Ab3dEfGh.tmp", Kind::File}, // the name of a temporary file, not recorded
        {".app.ini.Xy9zXy9z.tmp", Kind::Link}, // the same as a link to the profile
        {".app.ini.lock.d", Kind::Folder},
        {".other.ini.lock", Kind::File}, // another profile's lock name
    };
    for (const Bystander& bystander : bystanders) {
        const std::string at = pathOf(bystander.name);
        switch (bystander.kind) {
        case Kind::File:
            writeFile(at, "kept");
            break;
        case Kind::Link:
            ASSERT_EQ(symlink("app.ini", at.c_str()), 0);
            break;
        case Kind::Folder:
            ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
            break;
        }
    }
    ASSERT_TRUE(saveValue(path, "2"));
    for (const Bystander& bystander : bystanders) {
        struct stat status {};
        ASSERT_EQ(lstat(pathOf(bystander.name).c_str(), &status), 0) << bystander.name;
        if (bystander.kind == Kind::File) {
            EXPECT_EQ(readFile(pathOf(bystander.name)), "kept") << bystander.name;
        }
        EXPECT_EQ(S_ISLNK(status.st_mode), bystander.kind == Kind::Link) << bystander.name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                            std::filesystem::directory_iterator()),
              std::ssize(bystanders) + 1)
        << listDirectory();
    EXPECT_EQ(readFile(path), "[s]\nk=2\n");
}

/// What happens to the temporary file of a killed save, or to what has its name, before the next
/// save: that save removes the file only when it is still the very file recorded.
struct LeftoverCase {
    const char* name;
    void (*change)(const std::string& temporary, const std::string& folder);
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

/// Each case is run with unnamed files and as on a file system without them, where the lock file
/// and the temporary file are made under their names at once.
class KilledSave : public ProfileTest,
                   public ::testing::WithParamInterface<std::tuple<LeftoverCase, bool>> {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        vos::UnnamedFile::setEnabled(std::get<1>(GetParam()));
    }
    void TearDown() override {
        vos::UnnamedFile::setEnabled(true);
        ProfileTest::TearDown();
    }
    [[nodiscard]] static const LeftoverCase& leftover() { return std::get<0>(GetParam()); }
};

// S2 (the record), then C1.
TEST_P(KilledSave, NextSaveRemovesExactlyTheRecordedTemporaryFile) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\n");
    InterruptedSave killed(path, "[s]\nk=killed\n");
    ASSERT_FALSE(killed.temporaryName().empty());
    killed.kill();
    const std::string temporary = pathOf(killed.temporaryName());
    ASSERT_EQ(readFile(temporary), "[s]\nk=killed\n");
    ASSERT_TRUE(std::filesystem::exists(pathOf(".p.ini.lock"))) << "the lock file stays";
    leftover().change(temporary, directory_.string());

    ASSERT_TRUE(saveValue(path, "2"));
    EXPECT_EQ(readFile(path), "[s]\nk=2\n");
    EXPECT_FALSE(std::filesystem::exists(pathOf(".p.ini.lock")));
    EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(temporary)),
              leftover().removed)
        << listDirectory();
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, KilledSave,
    ::testing::Combine(
        ::testing::Values(LeftoverCase{"Untouched", [](const std::string&, const std::string&) {},
                                       true},
                          // Moved away rather than removed, so that its inode number cannot be
                          // given to the new one.
                          LeftoverCase{"ReplacedByAnotherFile",
                                       [](const std::string& temporary, const std::string& folder) {
                                           std::filesystem::rename(temporary, folder + "/moved");
                                           std::ofstream(temporary) << "someone's";
                                       },
                                       false},
                          LeftoverCase{"ReplacedByALink",
                                       [](const std::string& temporary, const std::string& folder) {
                                           std::filesystem::rename(temporary, folder + "/moved");
                                           std::filesystem::create_symlink("moved", temporary);
                                       },
                                       false},
                          LeftoverCase{"GivenASecondName",
                                       [](const std::string& temporary, const std::string& folder) {
                                           std::filesystem::create_hard_link(temporary,
                                                                             folder + "/second");
                                       },
                                       false},
                          // The profile is root's with mode 0644: this owner may not write it.
                          LeftoverCase{"HandedToAReader",
                                       [](const std::string& temporary, const std::string&) {
                                           ASSERT_EQ(chown(temporary.c_str(), 65534, 65534), 0);
                                       },
                                       false}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "" : "WithoutUnnamedFiles");
    });

class LongName : public ProfileTest, public ::testing::WithParamInterface<std::string> {};

// S1 and S2: the names of the files beside the profile, shortened where they would be too long.
TEST_P(LongName, IsSavedAndLeavesNothingBehind) {
    const std::string path = pathOf(GetParam());
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("s", "k", "1"));
    ASSERT_TRUE(profile.flush()) << profile.lastFailure().error << " "
                                 << profile.lastFailure().path;
    profile.close();
    EXPECT_EQ(readFile(path), "[s]\nk=1\n");
    EXPECT_EQ(listDirectory(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName,
                         ::testing::Values(std::string(238, 'n'), std::string(239, 'n'),
                                           std::string(243, 'n'), std::string(249, 'n'),
                                           std::string(250, 'n'), std::string(NAME_MAX, 'n'),
                                           accented(NAME_MAX), accented(NAME_MAX - 1)),
                         [](const auto& info) {
                             return std::to_string(info.param.size()) +
                                    (info.param[0] == 'n' ? "Ascii" : "Utf8");
                         });

TEST(SiblingName, ShortensEveryNameTheSameWayWithinTheLimit) {
    const std::string names[] = {"p.ini",
                                 std::string(249, 'a'),
                                 std::string(250, 'a'),
                                 std::string(NAME_MAX, 'a'),
                                 std::string(NAME_MAX - 1, 'a') + "b",
                                 accented(NAME_MAX),
                                 accented(NAME_MAX - 1)};
    for (const std::string& name : names) {
        for (const std::string suffix : {".lock", ".Ab3dEfGh.tmp"}) {
            const std::string made = vos::SiblingName::of(name, suffix, NAME_MAX);
            SCOPED_TRACE(std::to_string(name.size()) + suffix);
            EXPECT_LE(made.size(), std::size_t{NAME_MAX});
            EXPECT_EQ(made, vos::SiblingName::of(name, suffix, NAME_MAX));
            EXPECT_TRUE(made.ends_with(suffix));
            if (1 + name.size() + suffix.size() <= NAME_MAX) {
                EXPECT_EQ(made, "." + name + suffix);
            } else {
                const std::size_t kept = made.find('~');
                ASSERT_NE(kept, std::string::npos);
                EXPECT_TRUE(name.starts_with(made.substr(1, kept - 1)));
                // The cut never splits a UTF-8 sequence.
                EXPECT_NE(static_cast<unsigned char>(name[kept - 1]) & 0xC0, 0x80);
            }
        }
    }
    EXPECT_NE(vos::SiblingName::of(std::string(255, 'a'), ".lock", NAME_MAX),
              vos::SiblingName::of(std::string(254, 'a') + "b", ".lock", NAME_MAX))
        << "names that differ only after the cut";
}

} // namespace
