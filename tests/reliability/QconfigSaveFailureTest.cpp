// qconfig must not report success when its changes never reach the file: with the disk full, a
// read-only file system, the profile replaced by a directory while a batch has it open, a file
// too large or in UTF-16, the save or change fails, and the documented answer is exit status 3
// with a message that names the file and the cause; a name as long as the folder takes is no
// such cause. A password that cannot be taken out of the file is warned about, and the read
// still succeeds.
#include "tests/support/Files.hpp"
#include "tests/support/PrivateTmpfs.hpp"
#include "tests/support/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t tmpfsSize = 64 * 1024;
const std::string original = "[User]\nName=Ada\n";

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
    ASSERT_TRUE(disk.fillUp(mountPoint / "filler"));

    QconfigProcess set(
        {QCONFIG_PROGRAM, "--file", profile.string(), "set", "User/Name", std::string(20000, 'x')},
        errorFile, {});
    const QconfigProcess::Outcome outcome = set.finish();
    EXPECT_EQ(outcome.status, 3) << "the change was lost";
    EXPECT_NE(outcome.err.find("cannot write " + profile.string() + ": no space left on device"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(readFile(profile), original);
}

TEST_F(QconfigSaveFailure, ReadOnlyFileSystemIsNamedAsTheCause) {
    const auto mountPoint = scratch.path() / "disk";
    PrivateTmpfs disk(mountPoint, tmpfsSize);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.failure();
    }
    const auto profile = mountPoint / "profile.ini";
    std::ofstream(profile, std::ios::binary) << original;
    QconfigProcess batch({QCONFIG_PROGRAM, "--file", profile.string(), "batch"}, errorFile, {});
    // The first change passes qconfig's own look at the folder; the file system then turns.
    batch.write("set User/Name Grace\nget User/Name\n");
    ASSERT_EQ(batch.readLine(), "Grace");
    ASSERT_TRUE(disk.setReadOnly(true));
    batch.write("flush\n");
    const QconfigProcess::Outcome outcome = batch.finish();
    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("cannot write " + profile.string() + ": read-only file system"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(readFile(profile), original);
}

TEST_F(QconfigSaveFailure, TheLongestNameTheFolderTakesIsSaved) {
    // No room for ".<name>.lock" or a temporary name: the save's own names are shortened.
    const auto profile = scratch.path() / (std::string(251, 'p') + ".ini");
    std::ofstream(profile, std::ios::binary) << original;
    QconfigProcess set({QCONFIG_PROGRAM, "--file", profile.string(), "set", "User/Name", "Grace"},
                       errorFile, {});
    const QconfigProcess::Outcome outcome = set.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(readFile(profile).find("Name=Grace\n"), std::string::npos) << readFile(profile);
    std::size_t besides = 0;
    for (const auto& file : std::filesystem::directory_iterator(scratch.path())) {
        besides += file.path() != profile && file.path() != errorFile ? 1 : 0;
    }
    EXPECT_EQ(besides, 0U) << "a lock file or a temporary file stayed behind";
}

TEST_F(QconfigSaveFailure, FileTooLargeToOpenIsNamedAsTheCause) {
    const auto profile = scratch.path() / "huge.ini";
    const int descriptor = ::open(profile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    const bool sparse = ftruncate(descriptor, off_t{1} << 32) == 0; // 4 GiB, no blocks
    ::close(descriptor);
    if (!sparse) {
        GTEST_SKIP() << "the file system cannot hold a sparse 4 GiB file";
    }
    QconfigProcess get({QCONFIG_PROGRAM, "--file", profile.string(), "get", "User/Name"}, errorFile,
                       {});
    const QconfigProcess::Outcome outcome = get.finish();
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "qconfig: cannot open " + profile.string() + ": too large\n");
}

TEST_F(QconfigSaveFailure, WideEncodedProfileIsNotChanged) {
    const auto profile = scratch.path() / "wide.ini";
    const std::string wide = std::string("\xFF\xFE", 2) + "\n" + original;
    std::ofstream(profile, std::ios::binary) << wide;
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"set", "User/Name", "Grace"}, {"delete", "User/Name"}}) {
        std::vector<std::string> args{QCONFIG_PROGRAM, "--file", profile.string()};
        args.insert(args.end(), command.begin(), command.end());
        QconfigProcess process(args, errorFile, {});
        const QconfigProcess::Outcome outcome = process.finish();
        EXPECT_EQ(outcome.status, 3) << command[0];
        EXPECT_NE(outcome.err.find("the profile is UTF-16 or UTF-32 encoded and is not changed"),
                  std::string::npos)
            << outcome.err;
    }
    EXPECT_EQ(readFile(profile), wide);
}

/// A profile with the mail password in it, and how it is opened.
struct SecretCase {
    const char* name;
    bool readOnlyOption; ///< --read-only
    bool closedFolder;   ///< the folder cannot be written by the user qconfig runs as
    bool warned;         ///< qconfig warns that the file still holds the password
};

void PrintTo(const SecretCase& c, std::ostream* os) {
    *os << c.name;
}

class QconfigSecretInFile : public QconfigSaveFailure,
                            public testing::WithParamInterface<SecretCase> {};

TEST_P(QconfigSecretInFile, WarnsWhenThePasswordStaysInTheFile) {
    const SecretCase& c = GetParam();
    const auto folder = scratch.path() / "folder";
    std::filesystem::create_directory(folder);
    const auto profile = folder / "p.ini";
    const std::string withSecret = original + "[INet]\nMailPassword=hunter2\n";
    std::ofstream(profile, std::ios::binary) << withSecret;
    QconfigProcess::Options options;
    if (c.closedFolder) {
        // Root writes anywhere: the run is an unprivileged user's, who may write the file only.
        ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(profile.c_str(), 65534, 65534), 0);
        options.user = 65534;
    }
    std::vector<std::string> args{QCONFIG_PROGRAM, "--file", profile.string()};
    if (c.readOnlyOption) {
        args.push_back("--read-only");
    }
    args.insert(args.end(), {"get", "User/Name"});
    QconfigProcess get(args, errorFile, options);
    const QconfigProcess::Outcome outcome = get.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Ada\n");
    const std::string warning =
        "qconfig: warning: " + profile.string() + " still holds INet/MailPassword in plain text";
    EXPECT_EQ(outcome.err.find(warning) != std::string::npos, c.warned) << outcome.err;
    EXPECT_EQ(readFile(profile) == withSecret, c.warned);
}

INSTANTIATE_TEST_SUITE_P(Profiles, QconfigSecretInFile,
                         testing::Values(SecretCase{"writable", false, false, false},
                                         SecretCase{"opened_read_only", true, false, true},
                                         SecretCase{"folder_closed", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
