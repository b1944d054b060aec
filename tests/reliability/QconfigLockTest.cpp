// qconfig and the save lock, run as separate processes: a batch that took in another process's
// change must not keep the lock, a reader of the profile cannot hold up its writers, a held
// lock makes a save fail with its cause after one wait, a file of someone else in the lock
// file's place makes it fail at once naming that file and its owner, and many writers of the
// same entries with a reader all report exactly what happened. Every qconfig run has
// QconfigProcess's alarm as its watchdog.
#include "tests/support/Files.hpp"
#include "tests/support/LockHolder.hpp"
#include "tests/support/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/TextAssertions.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

using Outcome = QconfigProcess::Outcome;

/// An unprivileged user for the processes that may only read.
constexpr uid_t unprivilegedUser = 65534;

class QconfigLock : public testing::Test {
protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        scratch.letOthersIn();
        std::ofstream(profile, std::ios::binary) << "[A]\nx=1\n";
        std::filesystem::permissions(
            profile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    }

    /// Runs qconfig on the profile with args and waits for it.
    Outcome run(std::vector<std::string> args, const QconfigProcess::Options& options = {}) {
        args.insert(args.begin(), {QCONFIG_PROGRAM, "--file", profile.string()});
        QconfigProcess process(args, errorFile(), options);
        EXPECT_TRUE(process.started());
        return process.finish();
    }
    [[nodiscard]] std::string errorFile() const { return (scratch.path() / "stderr").string(); }

    ScratchDirectory scratch{"quellon-qlock-"};
    std::filesystem::path profile = scratch.path() / "p.ini";
    std::filesystem::path lockFile = scratch.path() / ".p.ini.lock";
};

TEST_F(QconfigLock, BatchThatTookInAnOutsideChangeKeepsNoLock) {
    QconfigProcess batch({QCONFIG_PROGRAM, "--file", profile.string(), "batch"},
                         (scratch.path() / "batch-stderr").string(), {});
    ASSERT_TRUE(batch.write("get A/x\n"));
    ASSERT_EQ(batch.readLine(), "1");
    EXPECT_EQ(run({"set", "A/y", "2"}).status, 0);
    ASSERT_TRUE(batch.write("flush\nget A/y\n"));
    ASSERT_EQ(batch.readLine(), "2") << "the flush took the other change in";
    const Outcome other = run({"set", "A/z", "3"});
    EXPECT_EQ(other.status, 0) << other.err;
    ASSERT_TRUE(batch.write("set A/w 4\nflush\n"));
    const Outcome outcome = batch.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(profile), "[A]\nx=1\ny=2\nz=3\nw=4\n");
}

TEST_F(QconfigLock, ReaderHoldingTheProfileDoesNotHoldUpWriters) {
    ASSERT_EQ(run({"set", "A/x", "2"}).status, 0);
    // As `flock -x p.ini sleep 600` by someone who may read the profile.
    LockHolder reader(profile.string(), O_RDONLY, unprivilegedUser);
    ASSERT_TRUE(reader.locked());
    LockHolder onLockFile(lockFile.string(), O_RDONLY, unprivilegedUser);
    EXPECT_FALSE(onLockFile.locked());
    const Outcome outcome = run({"set", "A/y", "3"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(profile), "[A]\nx=2\ny=3\n");
}

TEST_F(QconfigLock, HeldLockFailsTheSaveAfterOneWaitNamingTheCause) {
    ASSERT_EQ(run({"set", "A/x", "2"}).status, 0);
    // A writer's lock file, as one that a killed save left, held by a live writer.
    std::ofstream(lockFile, std::ios::binary).flush();
    LockHolder writer(lockFile.string(), O_RDWR, 0);
    ASSERT_TRUE(writer.locked());
    // One wait of 5 seconds fits; a second one, when the profile is closed, would not.
    QconfigProcess::Options options;
    options.runLimit = 9;
    const Outcome outcome = run({"set", "A/x", "3"}, options);
    EXPECT_EQ(outcome.status, 3) << "-1: killed, it waited for the lock twice";
    EXPECT_EQ(outcome.err, "qconfig: cannot write " + profile.string() +
                               ": locked by another process (" + lockFile.string() + ")\n");
    EXPECT_EQ(readFile(profile), "[A]\nx=2\n");
}

TEST_F(QconfigLock, FileOfAReaderInTheLockFilesPlaceFailsTheSaveAtOnceNamingItsOwner) {
    std::ofstream(lockFile, std::ios::binary) << "not a lock";
    ASSERT_EQ(chown(lockFile.c_str(), unprivilegedUser, unprivilegedUser), 0);
    // No wait at all: a run that waited would outlast this limit.
    QconfigProcess::Options options;
    options.runLimit = 4;
    const Outcome outcome = run({"set", "A/x", "3"}, options);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_TRUE(holds(outcome.err, "cannot write " + profile.string() +
                                       ": the name of its lock file is taken by a file of "));
    EXPECT_TRUE(holds(outcome.err, "uid 65534 (" + lockFile.string() + ")\n"));
    EXPECT_EQ(readFile(lockFile), "not a lock");
    EXPECT_EQ(readFile(profile), "[A]\nx=1\n");
}

TEST_F(QconfigLock, EightWritersOfTheSameEntriesAndAReaderReportWhatHappened) {
    constexpr int writers = 8;
    constexpr int rounds = 40;
    constexpr int entries = 3;
    std::vector<std::unique_ptr<QconfigProcess>> batches;
    for (int writer = 0; writer < writers; ++writer) {
        batches.push_back(std::make_unique<QconfigProcess>(
            std::vector<std::string>{QCONFIG_PROGRAM, "--file", profile.string(), "batch"},
            (scratch.path() / ("writer" + std::to_string(writer))).string(),
            QconfigProcess::Options{}));
        ASSERT_TRUE(batches.back()->started());
    }
    for (int round = 0; round < rounds; ++round) {
        for (int writer = 0; writer < writers; ++writer) {
            std::string lines;
            for (int entry = 0; entry < entries; ++entry) {
                lines += "set S/k" + std::to_string(entry) + " w" + std::to_string(writer) + "-" +
                         std::to_string(round) + "\n";
            }
            ASSERT_TRUE(batches[writer]->write(lines + "flush\n"));
        }
        if (round % 4 == 0) {
            const Outcome read = run({"get", "A/x"});
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_EQ(read.out, "1\n");
        }
    }
    for (int writer = 0; writer < writers; ++writer) {
        const Outcome outcome = batches[writer]->finish();
        EXPECT_EQ(outcome.status, 0) << "writer " << writer << ": " << outcome.err;
        EXPECT_EQ(outcome.err, "") << "writer " << writer;
    }
    const std::string saved = readFile(profile);
    EXPECT_TRUE(std::regex_match(saved, std::regex("\\[A\\]\nx=1\n\\[S\\]\n"
                                                   "k0=w[0-7]-[0-9]+\nk1=w[0-7]-[0-9]+\n"
                                                   "k2=w[0-7]-[0-9]+\n")))
        << saved;
    EXPECT_TRUE(holds(saved, "-" + std::to_string(rounds - 1) + "\n"))
        << "the last round's values are saved";
}

TEST_F(QconfigLock, SaveThroughStandardInputIsReportedAsDone) {
    QconfigProcess::Options options;
    options.inputFile = profile.string();
    QconfigProcess set({QCONFIG_PROGRAM, "--file", "/dev/stdin", "set", "A/y", "2"}, errorFile(),
                       options);
    const Outcome outcome = set.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(readFile(profile), "[A]\nx=1\ny=2\n");
}

} // namespace
