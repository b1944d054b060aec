// qconfig watch as a separate process: it prints the changes that other qconfig processes save,
// one line each as it happens, and ends with status 0 on SIGINT, SIGTERM or the profile's deletion
// and with status 3 when its output is closed. Every qconfig run has QconfigProcess's alarm as
// its watchdog; the wait for the watch to be set up is bounded too.
#include "tests/reliability/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", profile_, "watch"};
        args.insert(args.end(), key.begin(), key.end());
        auto watch = std::make_unique<QconfigProcess>(args, errorFile_, QconfigProcess::Options{});
        EXPECT_TRUE(watch->started());
        EXPECT_TRUE(watching(watch->pid())) << "the watch was not set up in time";
        return watch;
    }

    /// Runs a qconfig command on the profile and answers its exit status.
    int run(const std::vector<std::string>& command) {
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", profile_};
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

TEST_F(QconfigWatch, ClosedOutputEndsItWithStatusThree) {
    const auto watch = startWatch({"Directories"});
    watch->closeOutput();
    ASSERT_EQ(run({"set", "Directories/Work-Path", "b"}), 0);
    const QconfigProcess::Outcome outcome = watch->finish();
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("cannot write to standard output"), std::string::npos)
        << outcome.err;
}

} // namespace
