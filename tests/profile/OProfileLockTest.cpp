// The save lock among processes and users: its lock file exists only while a save runs, whoever
// may change the profile can take it whatever another writer (root included) left or made, its
// permissions follow the profile's at every save, someone who may only read the profile can make
// no save wait, the wait is bounded and spent once per change, and a dead holder never blocks.
// Each case that could hang runs in a child process with an alarm; children act as other users.
// The rules tested are S1, L1-L5 and C1 of profile/OProfile.hpp.
#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/profile/detail/ProfileWriters.hpp"
#include "tests/profile/ProfileTest.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/LockHolder.hpp"
#include "tests/support/TestUser.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

/// The longest a child that saves may take before the alarm ends it.
constexpr unsigned watchdogSeconds = 20;
/// A wait for the lock that no test outlives: a save that waits at all ends by the alarm.
constexpr std::chrono::hours endlessWait{1};
/// The group that may write the profiles of the group's tests.
constexpr gid_t team = 3001;
/// The profile's owner, a member of its group who is not its owner, and a user who may only
/// read the profile.
const TestUser owner{2001, 2001, {team}};
const TestUser member{2002, 2002, {team}};
const TestUser reader{65534, 65534, {}};

/// Runs body in a child process that the alarm ends after watchdogSeconds, as user (or as root
/// when user is null); its exit code.
template <typename Body>
int runWatched(Body body, const TestUser* user = nullptr) {
    ChildProcess child([&] {
        alarm(watchdogSeconds);
        if (user != nullptr && !user->become()) {
            return 125;
        }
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

/// Saves A/entry=value to path as user in a child; 0 when it succeeded, otherwise the error of
/// the failure (or 128 + the signal that ended a save that hung).
int saveAs(const TestUser& user, const std::string& path, const char* entry, const char* value) {
    return runWatched(
        [&] {
            vos::OProfile profile;
            const bool saved = profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) &&
                               profile.writeString("A", entry, value) && profile.flush();
            return saved ? 0 : profile.lastFailure().error;
        },
        &user);
}

/// Makes an empty file at path with exactly mode; true when it was made.
bool makeFile(const std::string& path, mode_t mode) {
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return made >= 0 && fchmod(made, mode) == 0 && ::close(made) == 0;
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
    /// Hands the folder and the profile to user, with the group group.
    void handOver(const TestUser& user, gid_t group) {
        ASSERT_EQ(chown(directory_.c_str(), user.user, group), 0);
        ASSERT_EQ(chown(path.c_str(), user.user, group), 0);
    }
    /// Makes the lock file's name an empty file of the profile's owner (root), as a lock file
    /// of an earlier kind or of a killed save is.
    void leaveLockFile() const { writeFile(lockPath, ""); }

    std::string path;
    std::string lockPath;
};

// M1 under the lock, and S1: the lock file is gone after each save.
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
        if (access(lockPath.c_str(), F_OK) == 0) {
            return 4; // the finished save left its lock file
        }
        if (!writeAndFlush(path, "z", "3")) {
            return 5; // another writer
        }
        return profile.writeString("A", "w", "4") && profile.flush() ? 0 : 6;
    });
    EXPECT_EQ(status, 0) << "128 + 14: a save waited for ever for a lock nobody released";
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=2\nz=3\nw=4\n");
    EXPECT_EQ(listDirectory(), "p.ini");
}

// L5.
TEST_F(ProfileLockTest, ReaderOfTheProfileCannotHoldUpItsWriters) {
    ASSERT_TRUE(writeAndFlush(path, "x", "2"));
    // The reader locks whatever it can open: the profile itself, and the lock file's name.
    LockHolder onProfile(path, O_RDONLY, reader.user);
    ASSERT_TRUE(onProfile.locked());
    LockHolder onLockFile(lockPath, O_RDONLY, reader.user);
    EXPECT_FALSE(onLockFile.locked()) << "a reader could open a lock file";
    EXPECT_EQ(runWatched([&] { return writeAndFlush(path, "y", "3") ? 0 : 1; }), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=3\n");
}

// L2, then L4.
TEST_F(ProfileLockTest, HeldLockFailsTheSaveAfterOneWaitAndCloseDoesNotWaitAgain) {
    leaveLockFile();
    LockHolder holder(lockPath, O_RDWR, 0);
    ASSERT_TRUE(holder.locked());
    const int status = runWatched([&] {
        vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
        vos::OProfile profile;
        if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) ||
            !profile.writeString("A", "x", "3")) {
            return 2;
        }
        if (profile.flush() || profile.lastFailure().error != EWOULDBLOCK ||
            profile.lastFailure().path != lockPath) {
            return 3;
        }
        if (valueOf(profile, "A", "x") != "3") {
            return 4; // the change waits for the next save
        }
        // Closing tries once more, but does not wait a second time for the same change.
        vos::ProfileLock::setWaitLimit(endlessWait);
        profile.close();
        return 0;
    });
    EXPECT_EQ(status, 0) << "128 + 14: closing waited for the lock again";
    EXPECT_EQ(readFile(path), "[A]\nx=1\n");
}

// C1.
TEST_F(ProfileLockTest, LockFileOfADeadHolderIsTakenOverAndRemoved) {
    leaveLockFile();
    vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
    LockHolder holder(lockPath, O_RDWR, 0);
    ASSERT_TRUE(holder.locked());
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "3"));
    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(profile.lastFailure().error, EWOULDBLOCK);

    holder.kill();
    vos::ProfileLock::setWaitLimit(endlessWait);
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(readFile(path), "[A]\nx=3\n");
    EXPECT_EQ(listDirectory(), "p.ini");
}

// L1 and S3: root hands the files to the profile's owner and group.
TEST_F(ProfileLockTest, SaveByRootLeavesNothingOfRootsAndTheOwnerSavesAfterIt) {
    handOver(owner, owner.group);
    ASSERT_TRUE(writeAndFlush(path, "x", "2")) << "root's save, as with sudo";
    EXPECT_EQ(listDirectory(), "p.ini");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner.user);
    EXPECT_EQ(status.st_gid, owner.group);
    EXPECT_EQ(saveAs(owner, path, "y", "3"), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=3\n");
    EXPECT_EQ(listDirectory(), "p.ini");
}

// L2 (EACCES for a writer's lock file this user may not open), then C1.
TEST_F(ProfileLockTest, RootsLockFileThatTheOwnerMayNotOpenStaysUntilRootsNextSave) {
    // What a save by root of an earlier version left: a lock file of root's with mode 0600.
    handOver(owner, owner.group);
    leaveLockFile();
    ASSERT_EQ(chmod(lockPath.c_str(), 0600), 0);
    vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
    EXPECT_EQ(saveAs(owner, path, "x", "2"), EACCES) << "waited for as a writer's, not removed";
    ASSERT_TRUE(std::filesystem::exists(lockPath));
    ASSERT_TRUE(writeAndFlush(path, "x", "3")) << "root takes it over";
    EXPECT_EQ(listDirectory(), "p.ini");
    EXPECT_EQ(saveAs(owner, path, "y", "4"), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=3\ny=4\n");
}

// L1 and S3: the group's member is a writer and keeps the group.
TEST_F(ProfileLockTest, GroupMayWriteAfterChmod664) {
    // The folder lets the group make files; the profile is the owner's, of the group.
    handOver(owner, team);
    ASSERT_EQ(chmod(directory_.c_str(), 0775), 0);
    ASSERT_EQ(saveAs(owner, path, "x", "2"), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    EXPECT_EQ(saveAs(member, path, "y", "3"), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=3\n");
    EXPECT_EQ(listDirectory(), "p.ini");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664U);
    EXPECT_EQ(status.st_gid, team) << "the member keeps the profile's group";
}

// S3: the folder's permission would let a rename replace the file; the file's own decides.
TEST_F(ProfileLockTest, OnlyWhoMayWriteTheFileItselfSavesIt) {
    handOver(owner, owner.group);
    ASSERT_EQ(chmod(directory_.c_str(), 0777), 0); // anyone may make and rename files here
    struct Case {
        const char* what;
        const TestUser& saver;
        mode_t mode;
    };
    for (const Case& c : {Case{"another user, the file 0644", reader, 0644},
                          Case{"the owner, the file 0444", owner, 0444}}) {
        writeFile(path, "[A]\nx=1\n");
        ASSERT_EQ(chown(path.c_str(), owner.user, owner.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(saveAs(c.saver, path, "x", "2"), EACCES) << c.what;
        EXPECT_EQ(readFile(path), "[A]\nx=1\n") << c.what;
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, owner.user) << c.what << ": the file changed hands";
        EXPECT_EQ(listDirectory(), "p.ini") << c.what;
    }
}

// L1: the lock's permissions follow the profile's, then L5.
TEST_F(ProfileLockTest, GroupMemberWhoMayOnlyReadAfterChmod644CannotHoldUpTheOwner) {
    handOver(owner, team);
    ASSERT_EQ(chmod(directory_.c_str(), 0775), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    ASSERT_EQ(saveAs(member, path, "x", "2"), 0);
    // The administrator gives the profile back to its owner and takes the group's right away.
    ASSERT_EQ(chown(path.c_str(), owner.user, team), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // The member tries to hold the lock file of the save it made.
    LockHolder holder(lockPath, O_RDWR, member.user);
    EXPECT_FALSE(holder.locked()) << "a lock file outlived the member's save";
    vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
    EXPECT_EQ(saveAs(owner, path, "y", "3"), 0);
    EXPECT_EQ(readFile(path), "[A]\nx=2\ny=3\n");
    EXPECT_EQ(listDirectory(), "p.ini");
}

/// A file that someone who may only read the profile puts in place of its lock file, in a
/// sticky folder that everyone may write (as /tmp).
struct SquatterCase {
    const char* name;
    bool (*make)(const std::string& lockPath); // runs as the user who makes it
    const TestUser* maker;
    bool held; ///< the reader holds a flock on it while the owner saves
    mode_t type;
};

void PrintTo(const SquatterCase& c, std::ostream* os) {
    *os << c.name;
}

class LockNameTaken : public ProfileLockTest, public ::testing::WithParamInterface<SquatterCase> {
protected:
    void SetUp() override {
        ProfileLockTest::SetUp();
        shared = pathOf("shared");
        path = shared + "/p.ini";
        lockPath = shared + "/.p.ini.lock";
        ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        writeFile(path, "[A]\nx=1\n");
        ASSERT_EQ(chown(path.c_str(), owner.user, owner.group), 0);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
    std::string shared;
};

// L3 and L5.
TEST_P(LockNameTaken, TheOwnersSaveFailsAtOnceAndTheFileStays) {
    const SquatterCase& squatter = GetParam();
    ASSERT_EQ(runWatched([&] { return squatter.make(lockPath) ? 0 : 1; }, squatter.maker), 0);
    std::unique_ptr<LockHolder> holder;
    if (squatter.held) {
        holder = std::make_unique<LockHolder>(lockPath, O_RDONLY, reader.user);
        ASSERT_TRUE(holder->locked());
    }
    const int status = runWatched(
        [&] {
            vos::ProfileLock::setWaitLimit(endlessWait);
            vos::OProfile profile;
            if (!profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite) ||
                !profile.writeString("A", "x", "2")) {
                return 2;
            }
            const bool refused = !profile.flush() && profile.lastFailure().error == EEXIST &&
                                 profile.lastFailure().path == lockPath;
            return refused ? 0 : 3;
        },
        &owner);
    EXPECT_EQ(status, 0) << "3: not refused as a foreign file; 128 + 14: the save waited";
    struct stat status_after {};
    ASSERT_EQ(lstat(lockPath.c_str(), &status_after), 0) << "the file was removed";
    EXPECT_EQ(status_after.st_mode & S_IFMT, squatter.type);
    EXPECT_EQ(readFile(path), "[A]\nx=1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Squatters, LockNameTaken,
    ::testing::Values(
        SquatterCase{"HeldFileOpenToAll",
                     [](const std::string& lock) { return makeFile(lock, 0666); }, &reader, true,
                     S_IFREG},
        SquatterCase{"ReadersFile", [](const std::string& lock) { return makeFile(lock, 0644); },
                     &reader, false, S_IFREG},
        SquatterCase{"LinkToTheProfile",
                     [](const std::string& lock) { return symlink("p.ini", lock.c_str()) == 0; },
                     &reader, false, S_IFLNK},
        SquatterCase{"Directory",
                     [](const std::string& lock) { return mkdir(lock.c_str(), 0777) == 0; },
                     &reader, false, S_IFDIR},
        SquatterCase{"NamedPipe",
                     [](const std::string& lock) { return mkfifo(lock.c_str(), 0666) == 0; },
                     &reader, false, S_IFIFO},
        // The owner's own file of that name that is no lock file is not taken for one either.
        SquatterCase{"OwnersNotes",
                     [](const std::string& lock) {
                         std::ofstream(lock) << "notes";
                         return std::filesystem::exists(lock);
                     },
                     &owner, false, S_IFREG}),
    [](const auto& info) { return std::string(info.param.name); });

struct LockModeCase {
    mode_t profile;
    mode_t lock;
};

class LockFileMode : public ProfileTest, public ::testing::WithParamInterface<LockModeCase> {};

// L1.
TEST_P(LockFileMode, OpensToThoseWhoMayWriteTheProfileAndIsTheOwners) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[A]\nx=1\n");
    ASSERT_EQ(chown(path.c_str(), owner.user, team), 0);
    ASSERT_EQ(chmod(path.c_str(), GetParam().profile), 0);
    const FileLocation target = FileLocation::of(path);
    struct stat profile {};
    ASSERT_TRUE(target.status(profile));
    // The saving process's umask must not take the bits of the profile's other writers away.
    const mode_t saved = umask(077);
    vos::ProfileLock lock;
    const bool taken =
        lock.acquire(target, vos::ProfileWriters(profile), std::chrono::milliseconds(0));
    umask(saved);
    ASSERT_TRUE(taken) << lock.failure().error;
    struct stat status {};
    ASSERT_EQ(lstat(pathOf(".p.ini.lock").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, GetParam().lock);
    EXPECT_EQ(status.st_uid, owner.user) << "root hands the lock file to the profile's owner";
    EXPECT_EQ(status.st_gid, team);
}

INSTANTIATE_TEST_SUITE_P(Modes, LockFileMode,
                         ::testing::Values(LockModeCase{0644, 0600}, LockModeCase{0664, 0660},
                                           LockModeCase{0666, 0666}, LockModeCase{0646, 0606},
                                           // the owner may always make the file writable
                                           LockModeCase{0444, 0600}));

} // namespace
