// qconfig must not report success when its changes never reach the file: with the disk full,
// or with the profile replaced by a directory while a batch has it open, the save fails, and
// the documented answer is exit status 3 with a message that names the file.
#include "tests/reliability/PrivateTmpfs.hpp"
#include "tests/reliability/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t tmpfsSize = 64 * 1024;
const std::string original = "[User]\nName=Ada\n";

std::string readFile(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

/// Writes to a new file at path until the file system has no room left; true when it filled up.
bool fillUp(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    bool full = false;
    for (std::size_t written = 0; descriptor >= 0 && !full && written <= tmpfsSize;
         written += block.size()) {
        full = write(descriptor, block.data(), block.size()) < 0 && errno == ENOSPC;
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return full;
}

class QconfigSaveFailure : public testing::Test {
protected:
    void SetUp() override { signal(SIGPIPE, SIG_IGN); }

    ScratchDirectory scratch{"quellon-savefail-"};
    std::string errorFile = (scratch.path() / "stderr").string();
};

TEST_F(QconfigSaveFailure, FullDiskIsReportedAsAFailure) {
    const auto mountPoint = scratch.path() / "disk";
    PrivateTmpfs disk(mountPoint, tmpfsSize);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    const auto profile = mountPoint / "profile.ini";
    std::ofstream(profile, std::ios::binary) << original;
    ASSERT_TRUE(fillUp(mountPoint / "filler"));

    QconfigProcess set(
        {QCONFIG_PROGRAM, "--file", profile.string(), "set", "User/Name", std::string(20000, 'x')},
        errorFile, {});
    const QconfigProcess::Outcome outcome = set.finish();
    EXPECT_EQ(outcome.status, 3) << "the change was lost";
    EXPECT_NE(outcome.err.find(profile.string()), std::string::npos) << outcome.err;
    EXPECT_EQ(readFile(profile), original);
}

TEST_F(QconfigSaveFailure, ProfileReplacedByADirectoryIsReportedAsAFailure) {
    const auto profile = scratch.path() / "profile.ini";
    std::ofstream(profile, std::ios::binary) << original;
    QconfigProcess batch({QCONFIG_PROGRAM, "--file", profile.string(), "batch"}, errorFile, {});
    batch.write("get User/Name\n");
    ASSERT_EQ(batch.readLine(), "Ada");
    std::filesystem::remove(profile);
    std::filesystem::create_directory(profile);
    batch.write("set User/Name Grace\nflush\n");
    const QconfigProcess::Outcome outcome = batch.finish();
    EXPECT_EQ(outcome.status, 3) << "the change was lost";
    EXPECT_NE(outcome.err.find(profile.string()), std::string::npos) << outcome.err;
}

} // namespace
