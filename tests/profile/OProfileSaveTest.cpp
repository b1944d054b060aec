// How saves treat the file on disk: permission bits, symbolic links, read-only profiles, missing
// permissions, and atomicity when the saving process is killed at any moment. The rules tested are
// S3, S4 and O1 of profile/OProfile.hpp.
#include "tests/profile/ProfileTest.hpp"
#include "tests/support/ChildProcess.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

class OProfilePermissions : public ProfileTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(OProfilePermissions, SaveKeepsThePermissionBits) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\n");
    ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("s", "k", "2"));
    ASSERT_TRUE(profile.flush());
    EXPECT_EQ(statusOf(path).st_mode & 07777, GetParam());
    EXPECT_EQ(readFile(path), "[s]\nk=2\n");
    EXPECT_EQ(listDirectory(), "p.ini") << "a lock file or a temporary file stayed behind";
}

INSTANTIATE_TEST_SUITE_P(Modes, OProfilePermissions,
                         ::testing::Values(0600, 0640, 0644, 0664, 0400, 0444));

TEST_F(ProfileTest, SaveThroughASymbolicLinkWritesTheTargetAndKeepsTheLink) {
    std::filesystem::create_directory(directory_ / "elsewhere");
    const std::string target = pathOf("elsewhere/real.ini");
    const std::string link = pathOf("link.ini");
    writeFile(target, "; real file\n[s]\nk=1\n");
    ASSERT_EQ(symlink("elsewhere/real.ini", link.c_str()), 0);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(link.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("s", "k", "2"));
    ASSERT_TRUE(profile.flush());
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "elsewhere/real.ini");
    EXPECT_EQ(readFile(target), "; real file\n[s]\nk=2\n");
    EXPECT_EQ(listDirectory(), "elsewhere|link.ini");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_ / "elsewhere"),
                            std::filesystem::directory_iterator()),
              1)
        << "the target alone: the lock file was beside it only for the save";
    // A second save, now that the file behind the link is a new one, goes there as well.
    ASSERT_TRUE(profile.writeString("s", "k", "3"));
    profile.close();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), "; real file\n[s]\nk=3\n");
}

TEST_F(ProfileTest, OpenForWritingThroughADanglingLinkCreatesItsTarget) {
    const std::string link = pathOf("link.ini");
    ASSERT_EQ(symlink("target.ini", link.c_str()), 0);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(link.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("s", "k", "v"));
    profile.close();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(pathOf("target.ini")), "[s]\nk=v\n");
}

// O1: the state Read-only.
TEST_F(ProfileTest, ReadOnlyProfileIsNeverWritten) {
    const std::string path = pathOf("p.ini");
    const std::string original = "[s]\nk=1\n[INet]\nMailPassword=secret\n";
    writeFile(path, original);
    const struct stat before = statusOf(path);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_FALSE(profile.writeString("s", "k", "2"));
    EXPECT_FALSE(profile.writeString("new", "k", "2"));
    EXPECT_FALSE(profile.writeBool("s", "b", true));
    EXPECT_FALSE(profile.removeEntry("INet", "MailPassword"));
    EXPECT_EQ(valueOf(profile, "s", "k"), "1");
    EXPECT_EQ(valueOf(profile, "INet", "MailPassword"), "secret");
    EXPECT_TRUE(profile.flush());
    profile.close();
    const struct stat after = statusOf(path);
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(listDirectory(), "p.ini");
}

TEST_F(ProfileTest, OpenFailsWithoutPermission) {
    std::filesystem::create_directory(directory_ / "closed");
    writeFile(pathOf("closed/existing.ini"), "[s]\nk=1\n");
    const std::string missing = pathOf("closed/missing.ini");
    const std::string existing = pathOf("closed/existing.ini");
    // The test may run as root, which passes every permission check: try as an unprivileged
    // user in a child process, with the directory closed to everybody but its owner.
    ASSERT_EQ(chmod((directory_ / "closed").c_str(), 0700), 0);
    ChildProcess child([&] {
        const bool dropped =
            geteuid() == 0 ? setuid(65534) == 0 : chmod((directory_ / "closed").c_str(), 0) == 0;
        if (!dropped) {
            return 2;
        }
        vos::OProfile profile;
        if (profile.open(missing.c_str(), vos::OProfile::TOption_ReadWrite)) {
            return 4;
        }
        if (profile.open(existing.c_str(), vos::OProfile::TOption_ReadOnly)) {
            return 5;
        }
        return profile.flush() ? 6 : 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ProfileTest, SaveFailsAndKeepsTheChangesWhenTheDirectoryIsClosed) {
    const std::filesystem::path shut = directory_ / "shut";
    std::filesystem::create_directory(shut);
    const std::string path = pathOf("shut/p.ini");
    writeFile(path, "[s]\nk=1\n");
    ChildProcess child([&] {
        // Root writes anywhere, so the child gives the files to an unprivileged user first.
        if (geteuid() == 0 &&
            (chmod(directory_.c_str(), 0711) != 0 || chown(shut.c_str(), 65534, 65534) != 0 ||
             chown(path.c_str(), 65534, 65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        vos::OProfile profile;
        if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) ||
            !profile.writeString("s", "k", "2") || chmod(shut.c_str(), 0555) != 0) {
            return 3;
        }
        if (profile.flush()) {
            return 4;
        }
        return valueOf(profile, "s", "k") == "2" ? 0 : 5;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), 0);
    ASSERT_EQ(chmod(shut.c_str(), 0755), 0);
    EXPECT_EQ(readFile(path), "[s]\nk=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shut),
                            std::filesystem::directory_iterator()),
              1);
}

/// The value of entry i in generation g; its length changes from generation to generation.
std::string generationValue(int g, int i) {
    return "g" + std::to_string(g) + "-" +
           std::string(static_cast<std::size_t>((g * 37 + i) % 50), '#');
}

/// The profile that the killed writer saves in generation g.
std::string generation(int g, int entries) {
    std::string text = "; generations\n[s]\n";
    for (int i = 0; i < entries; ++i) {
        text += "k" + std::to_string(i) + "=" + generationValue(g, i) + "\n";
    }
    return text;
}

/// Saves generation after generation of path forever, one byte to report after each save.
int saveForever(const std::string& path, int entries, int report) {
    vos::OProfile profile;
    if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite)) {
        return 2;
    }
    for (int g = 1;; ++g) {
        for (int i = 0; i < entries; ++i) {
            const std::string entry = "k" + std::to_string(i);
            if (!profile.writeString("s", entry.c_str(), generationValue(g, i).c_str())) {
                return 3;
            }
        }
        if (!profile.flush() || write(report, "x", 1) != 1) {
            return 4;
        }
    }
}

// S3: a save is atomic; C1: the killed holder's lock is free and the next save recovers.
TEST_F(ProfileTest, KilledSaveLeavesTheOldOrTheNewFileAndNoLock) {
    const std::string path = pathOf("p.ini");
    constexpr int entries = 300;
    writeFile(path, generation(0, entries));
    for (int round = 0; round < 12; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        ChildProcess child([&] {
            ::close(report[0]);
            return saveForever(path, entries, report[1]);
        });
        ASSERT_TRUE(child.started());
        ::close(report[1]);
        // Let the writer finish a few saves, then kill it at a point that differs per round.
        char done = 0;
        for (int save = 0; save < 1 + round % 3; ++save) {
            ASSERT_EQ(read(report[0], &done, 1), 1) << "the writer ended early";
        }
        for (int pause = 0; pause < round * 200; ++pause) {
            sched_yield();
        }
        child.killNow();
        EXPECT_EQ(child.wait(), 128 + SIGKILL);
        ::close(report[0]);

        const std::string saved = readFile(path);
        vos::OProfile reader;
        ASSERT_TRUE(reader.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
        const int g = std::atoi(valueOf(reader, "s", "k0").c_str() + 1);
        ASSERT_EQ(saved, generation(g, entries)) << "torn file in round " << round;

        // The killed writer's lock died with it; its lock file, if it left one, is free.
        const int descriptor = ::open(pathOf(".p.ini.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0) << "lock outlived its process";
            ::close(descriptor);
        }
    }
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("s", "after", "1"));
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(listDirectory(), "p.ini") << "the next save recovers what the killed ones left";
}

} // namespace
