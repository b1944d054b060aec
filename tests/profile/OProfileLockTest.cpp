// The save lock: released when each save ends (also after a save that took in another process's
// change), out of reach of those who may only read the profile, bounded in its wait, and never
// held by a dead process. Each case that could hang runs in a child process with an alarm.
#include "profile/detail/ProfileLock.hpp"
#include "tests/profile/ProfileTest.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/LockHolder.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

/// The longest a child that saves may take before the alarm ends it.
constexpr unsigned watchdogSeconds = 20;
/// An unprivileged user for the children that must not pass permission checks.
constexpr uid_t unprivilegedUser = 65534;

/// Runs body in a child process that the alarm ends after watchdogSeconds; its exit code.
template <typename Body>
int runWatched(Body body) {
    ChildProcess child([&] {
        alarm(watchdogSeconds);
        return body();
    });
    return child.started() ? child.wait() : -1;
}

/// Opens path for writing, writes section/entry=value and flushes; true when all succeeded.
bool writeAndFlush(const std::string& path, const char* entry, const char* value) {
    vos::OProfile profile;
    return profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) &&
           profile.writeString("A", entry, value) && profile.flush();
}

class ProfileLockTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        path = pathOf("p.ini");
        lockPath = pathOf(".p.ini.lock");
        writeFile(path, "[A]\nx=1\n");
        // Let an unprivileged child reach the profile; its own bits decide the rest.
        ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
    void TearDown() override {
        vos::ProfileLock::setWaitLimit(vos::ProfileLock::defaultWaitLimit);
        ProfileTest::TearDown();
    }

    std::string path;
    std::string lockPath;
};

TEST_F(ProfileLockTest, SaveAfterTakingInAnOutsideChangeLeavesNoLockBehind) {
    const int status = runWatched([&] {
        vos::OProfile profile;
        if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) ||
            !profile.writeString("A", "x", "2")) {
            return 2;
        }
        if (!writeAndFlush(path, "y", "2") || !profile.flush()) {
            return 3; // the flush takes in the other change and saves the merge
        }
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            return 4; // a descriptor of the finished save still carries the lock
        }
        ::close(lock);
        if (!writeAndFlush(path, "z", "3")) {
            return 5; // another writer
        }
        return profile.writeString("A", "w", "4") && profile.flush() ? 0 : 6;
    });
    EXPECT_EQ(status, 0) << "128 + 14: a save waited for ever for a lock nobody released";
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=2\nz=3\nw=4\n");
}

TEST_F(ProfileLockTest, ReaderOfTheProfileCannotHoldUpItsWriters) {
    ASSERT_TRUE(writeAndFlush(path, "x", "2")) << "the first save makes the lock file";
    // The reader locks whatever it can open: the profile itself, and not the lock file.
    LockHolder onProfile(path, O_RDONLY, unprivilegedUser);
    ASSERT_TRUE(onProfile.locked());
    LockHolder onLockFile(lockPath, O_RDONLY, unprivilegedUser);
    EXPECT_FALSE(onLockFile.locked()) << "a reader could open the lock file";
    EXPECT_EQ(runWatched([&] { return writeAndFlush(path, "y", "3") ? 0 : 1; }), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=3\n");
}

TEST_F(ProfileLockTest, HeldLockFailsTheSaveAfterTheWaitAndADeadHolderNeverBlocks) {
    ASSERT_TRUE(writeAndFlush(path, "x", "2"));
    vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
    LockHolder holder(lockPath, O_RDWR, 0);
    ASSERT_TRUE(holder.locked());
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "3"));
    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(profile.lastFailure().error, EWOULDBLOCK);
    EXPECT_EQ(profile.lastFailure().path, lockPath);
    EXPECT_EQ(valueOf(profile, "A", "x"), "3") << "the change waits for the next save";
    EXPECT_EQ(readFile(path), "[A]\nx=2\n");

    holder.kill();
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(readFile(path), "[A]\nx=3\n");
}

struct LockModeCase {
    mode_t profile;
    mode_t lock;
};

class LockFileMode : public ProfileTest, public ::testing::WithParamInterface<LockModeCase> {};

TEST_P(LockFileMode, OpensToThoseWhoMayWriteTheProfile) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[A]\nx=1\n");
    ASSERT_EQ(chmod(path.c_str(), GetParam().profile), 0);
    // The saving process's umask must not take the bits of the profile's other writers away.
    const mode_t saved = umask(077);
    const bool written = writeAndFlush(path, "x", "2");
    umask(saved);
    ASSERT_TRUE(written);
    struct stat status {};
    ASSERT_EQ(lstat(pathOf(".p.ini.lock").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, GetParam().lock);
}

INSTANTIATE_TEST_SUITE_P(Modes, LockFileMode,
                         ::testing::Values(LockModeCase{0644, 0600}, LockModeCase{0664, 0660},
                                           LockModeCase{0666, 0666}, LockModeCase{0646, 0606},
                                           // the owner may always make the file writable
                                           LockModeCase{0444, 0600}));

TEST_F(ProfileLockTest, SymbolicLinkInPlaceOfTheLockFileFailsTheSave) {
    ASSERT_EQ(symlink(pathOf("elsewhere").c_str(), lockPath.c_str()), 0);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "2"));
    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(profile.lastFailure().error, ELOOP);
    EXPECT_FALSE(std::filesystem::exists(pathOf("elsewhere")));
}

} // namespace
