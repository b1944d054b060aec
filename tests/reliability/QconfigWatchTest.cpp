// qconfig watch as a separate process: it prints the changes that other qconfig processes save,
// one line each as it happens, and ends with status 0 on SIGINT, SIGTERM (also while nobody reads
// its output) or the profile's deletion (also on a path longer than PATH_MAX), keeps watching when
// its folder is renamed, and ends with status 3 when its output is closed. Every qconfig run has
// QconfigProcess's alarm as its watchdog; the wait for the watch to be set up is bounded too.
#include "tests/support/DeepDirectory.hpp"
#include "tests/support/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class QconfigWatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(profile_) << "[Directories]\nWork-Path=a\n[Other]\nx=1\n";
    }

    /// Starts qconfig watch with the arguments after "watch" and waits until it watches.
    std::unique_ptr<QconfigProcess> startWatch(const std::vector<std::string>& key) {
        return startWatchOf(profile_, key);
    }
    /// Starts qconfig watch of the profile at path and waits until it watches.
    std::unique_ptr<QconfigProcess> startWatchOf(const std::string& path,
                                                 const std::vector<std::string>& key) {
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", path, "watch"};
        args.insert(args.end(), key.begin(), key.end());
        auto watch = std::make_unique<QconfigProcess>(args, errorFile_, QconfigProcess::Options{});
        EXPECT_TRUE(watch->started());
        EXPECT_TRUE(watching(watch->pid())) << "the watch was not set up in time";
        return watch;
    }

    /// Runs a qconfig command on the profile and answers its exit status.
    int run(const std::vector<std::string>& command) { return runOn(profile_, command); }
    /// Runs a qconfig command on the profile at path and answers its exit status.
    int runOn(const std::string& path, const std::vector<std::string>& command) {
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", path};
        args.insert(args.end(), command.begin(), command.end());
        QconfigProcess process(args, (scratch_.path() / "run.err").string(), {});
        return process.finish().status;
    }

    /// Waits (bounded) until the process holds its two inotify instances: the library's watch
    /// and the one that waits for the profile's deletion, which is made last.
    static bool watching(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
        while (std::chrono::steady_clock::now() < deadline) {
            int count = 0;
            std::error_code error;
            for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
                count += std::filesystem::read_symlink(fd.path(), error).string().find("inotify") !=
                         std::string::npos;
            }
            if (count >= 2) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    ScratchDirectory scratch_{"quellon-watch-"};
    const std::string profile_ = (scratch_.path() / "watched.ini").string();
    const std::string errorFile_ = (scratch_.path() / "watch.err").string();
};

class QconfigWatchSignal : public QconfigWatch, public ::testing::WithParamInterface<int> {};

TEST_P(QconfigWatchSignal, PrintsEachOutsideChangeAsItHappensAndEndsWithStatusZero) {
    const auto watch = startWatch({});
    ASSERT_EQ(run({"set", "Directories/Work-Path", "b"}), 0);
    EXPECT_EQ(watch->readLine(), "event: changed Directories/Work-Path from \"a\" to \"b\"");
    ASSERT_EQ(run({"delete", "Other/x"}), 0);
    EXPECT_EQ(watch->readLine(), "event: removed Other/x (was \"1\")");
    watch->sendSignal(GetParam());
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, QconfigWatchSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             return info.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

TEST_F(QconfigWatch, WatchesOneEntryAndEndsWhenTheProfileIsDeleted) {
    const auto watch = startWatch({"Other/y"});
    ASSERT_EQ(run({"set", "Directories/Work-Path", "b"}), 0);
    ASSERT_EQ(run({"set", "Other/y", "2"}), 0);
    EXPECT_EQ(watch->readLine(), "event: created Other/y = \"2\"");
    std::filesystem::remove(profile_);
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "") << "the change of another entry was printed";
}

TEST_F(QconfigWatch, ClosedOutputEndsItQuietlyAsAReaderThatWentAway) {
    const auto watch = startWatch({"Directories"});
    watch->closeOutput();
    ASSERT_EQ(run({"set", "Directories/Work-Path", "b"}), 0);
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 128 + SIGPIPE);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(QconfigWatch, StallsOfItsReaderNeverHoldUpTheStopSignal) {
    const auto watch = startWatch({"Other"});
    // Each line is larger than a pipe holds, and nobody reads: the output stalls at once.
    const std::string large(100000, 'v');
    for (int save = 0; save < 20; ++save) {
        const std::string fresh = (scratch_.path() / "fresh.ini").string();
        std::ofstream(fresh) << "[Other]\nx=" << save << large << "\n";
        ASSERT_EQ(std::rename(fresh.c_str(), profile_.c_str()), 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (watch->unreadOutput() < 65536 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(watch->unreadOutput(), 65536U) << "the output did not fill";
    watch->sendSignal(SIGTERM);
    // Waited for without reading: a watch held up by its output would end by its alarm only.
    EXPECT_EQ(watch->wait(), 0);
    EXPECT_TRUE(watch->exited());
}

TEST_F(QconfigWatch, KeepsWatchingWhenItsFolderIsRenamed) {
    const std::filesystem::path folder = scratch_.path() / "folder";
    std::filesystem::create_directory(folder);
    const std::string before = (folder / "p.ini").string();
    std::ofstream(before) << "[Other]\nx=1\n";
    const auto watch = startWatchOf(before, {"Other"});
    const std::filesystem::path moved = scratch_.path() / "moved";
    std::filesystem::rename(folder, moved);
    const std::string after = (moved / "p.ini").string();
    for (const char* value : {"2", "3"}) {
        ASSERT_EQ(runOn(after, {"set", "Other/x", value}), 0);
        EXPECT_EQ(watch->readLine(), std::string("event: changed Other/x from \"") +
                                         (value[0] == '2' ? "1" : "2") + "\" to \"" + value + "\"");
    }
    std::filesystem::remove(after);
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

TEST_F(QconfigWatch, SeesTheDeletionOnAPathLongerThanPathMax) {
    const DeepDirectory deep(scratch_.path().string());
    deep.writeFile("deep.ini", "[Other]\nx=1\n");
    const std::string path = deep.path() + "/deep.ini";
    const auto watch = startWatchOf(path, {"Other"});
    ASSERT_EQ(unlinkat(deep.descriptor(), "deep.ini", 0), 0);
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

} // namespace
