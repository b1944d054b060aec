// Profiles below a working directory whose path is longer than PATH_MAX: every part of the path
// fits NAME_MAX, but the kernel refuses the whole path in one call. Opening, reading, saving,
// locking, following a symbolic link, recovering what a killed save left, the registry and qconfig
// must all work there as anywhere else.
#include "quellon/profile/OProfile.hpp"
#include "quellon/profile/detail/ProfileLock.hpp"
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XCheckedFlush.hpp"
#include "quellon/runtime/XMultiServiceFactory.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XSimpleRegistry.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/DeepDirectory.hpp"
#include "tests/support/InterruptedSave.hpp"
#include "tests/support/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/WorkingDirectory.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <string>
#include <sys/file.h>
#include <vector>

namespace {

// Runs profile saves, the registry and the qconfig program against a small profile in a very deep
// working directory. The fixture enters that directory and writes p.ini before each test. A test
// then changes the profile through the code under its check and reads the result back with
// deep_.readFile, so what is compared is the file and not what an open profile holds in memory.
// The comparisons take the whole text, so the comment line, the order of entries and the untouched
// lines count too. Where deep_.list is compared, leftover lock and temporary files would show as
// extra names.
constexpr const char* sample = "; kept\n[A]\nx=1\n";

/// The whole value of the entry as the profile reads it, or "<missing>".
std::string valueOf(vos::OProfile& profile, const char* section, const char* entry) {
    String value;
    return profile.readValue(section, entry, value) ? value.str() : "<missing>";
}

/// A working directory deeper than PATH_MAX holding the profile p.ini.
class ProfileLongPath : public testing::Test {
protected:
    void SetUp() override {
        // Guards the premise: on a shorter path the tests could pass without meeting the limit. A
        // fatal failure here keeps the test body from running.
        ASSERT_GT(deep_.path().size(), std::size_t(PATH_MAX));
        // The tests name files relative to the working directory, so without this step p.ini would
        // mean a file somewhere else.
        ASSERT_TRUE(here_.entered());
        deep_.writeFile("p.ini", sample);
    }
    // The limit is set through a static call and outlives the test that lowers it. Restoring it
    // here also covers a test that stopped at a failed assertion.
    void TearDown() override { vos::ProfileLock::setWaitLimit(vos::ProfileLock::defaultWaitLimit); }

    [[nodiscard]] std::string deepPath(const std::string& name) const {
        return deep_.path() + "/" + name;
    }

    // The order of these three members matters: deep_ is built from the path of scratch_, and
    // here_ from the descriptor of deep_. Destruction runs the other way round, so here_ goes
    // first and scratch_ last.
    ScratchDirectory scratch_{"quellon-longpath-", ScratchDirectory::inMemoryBase()};
    DeepDirectory deep_{scratch_.path().string()};
    WorkingDirectory here_{deep_.descriptor()};
};

/// The ways a caller may name the profile: as its name, by its whole path, and by a path that
/// goes up and down again.
struct Spelling {
    const char* name;
    // A function and not a ready string, because the deep path is known only once the fixture
    // exists, while the parameters are made before that.
    std::string (*spell)(const std::string& deepPath);
};

// Adds the parameter to the plain fixture, so the set-up is shared and only the tests of this
// class are repeated for each spelling.
class ProfileLongPathSpelling : public ProfileLongPath,
                                public testing::WithParamInterface<Spelling> {};

TEST_P(ProfileLongPathSpelling, OpensReadsAndSaves) {
    const std::string path = GetParam().spell(deep_.path());
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite))
        << GetParam().name << ": " << profile.lastFailure().error;
    EXPECT_EQ(valueOf(profile, "A", "x"), "1");
    ASSERT_TRUE(profile.writeString("A", "y", "2"));
    ASSERT_TRUE(profile.writeString("B", "z", "3"));
    ASSERT_TRUE(profile.flush()) << profile.lastFailure().error;
    // The new entry y goes to the end of its existing section, and the missing section B is added
    // after it.
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(deep_.list(), "p.ini") << "a lock file or a temporary file stayed behind";
    profile.close();

    // A second object has to find the saved text through the same spelling; the first one could
    // answer from memory.
    vos::OProfile reread;
    ASSERT_TRUE(reread.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(valueOf(reread, "B", "z"), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProfileLongPathSpelling,
    testing::Values(Spelling{"Relative", [](const std::string&) { return std::string("p.ini"); }},
                    Spelling{"Absolute", [](const std::string& deep) { return deep + "/p.ini"; }},
                    Spelling{"UpAndDown",
                             [](const std::string& deep) {
                                 // Takes the last component of the deep path, goes to its parent
                                 // and comes back: for /a/b this gives ../b/./p.ini.
                                 return "../" + deep.substr(deep.rfind('/') + 1) + "/./p.ini";
                             }}),
    [](const testing::TestParamInfo<Spelling>& info) { return std::string(info.param.name); });

TEST_F(ProfileLongPath, MissingProfileIsCreatedForWriting) {
    vos::OProfile profile;
    EXPECT_FALSE(profile.open("new.ini", vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(profile.lastFailure().error, ENOENT);
    ASSERT_TRUE(profile.open("new.ini", vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("N", "k", "v"));
    // There is no flush before this, so the check below shows that closing writes the pending
    // entry.
    profile.close();
    EXPECT_EQ(deep_.readFile("new.ini"), "[N]\nk=v\n");
}

TEST_F(ProfileLongPath, HeldLockMakesTheSaveWaitAndFail) {
    // Keeps the refused save short, since flush waits for the lock up to this limit.
    vos::ProfileLock::setWaitLimit(std::chrono::milliseconds(100));
    vos::OProfile profile;
    ASSERT_TRUE(profile.open("p.ini", vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "2"));
    // A lock taken through another open file description conflicts even in this process.
    const int holder = openat(deep_.descriptor(), ".p.ini.lock", O_RDWR | O_CREAT, 0600);
    // If openat failed, holder is -1 and flock fails on it, so this one check covers both calls.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(profile.flush());
    EXPECT_EQ(profile.lastFailure().error, EWOULDBLOCK);
    // The failure names the lock file by its full path although the profile was opened by a
    // relative name.
    EXPECT_EQ(profile.lastFailure().path, deepPath(".p.ini.lock"));
    EXPECT_EQ(deep_.readFile("p.ini"), sample);
    // Closing the only descriptor of this open file description releases the lock.
    close(holder);
    // The refused save must not drop the change: x=2 is still pending and is written now without
    // another writeString.
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=2\n");
}

TEST_F(ProfileLongPath, SaveOfAnotherProcessIsMergedWithOurs) {
    vos::OProfile profile;
    ASSERT_TRUE(profile.open("p.ini", vos::OProfile::TOption_ReadWrite));
    // Opened and changed before the other process saves, so the flush below starts from a state
    // that lacks the other's entry.
    ASSERT_TRUE(profile.writeString("A", "mine", "1"));
    ChildProcess other([] {
        alarm(60); // a save that hangs ends the child, and the test fails
        vos::OProfile theirs;
        return theirs.open("p.ini", vos::OProfile::TOption_ReadWrite) &&
                       theirs.writeString("A", "theirs", "2") && theirs.flush()
                   ? 0
                   : 1;
    });
    ASSERT_TRUE(other.started());
    EXPECT_EQ(other.wait(), 0);
    ASSERT_TRUE(profile.flush());
    // The entry saved first by the child comes before ours, which is added to the text found on
    // disk at our flush.
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=1\ntheirs=2\nmine=1\n");
}

TEST_F(ProfileLongPath, NextSaveRecoversWhatAKilledSaveLeft) {
    // Shares the prefix of the lock file's name but belongs to no save, so recovery must leave it
    // alone.
    deep_.writeFile(".p.ini.other", "unrelated");
    InterruptedSave killed("p.ini", "; killed\n");
    ASSERT_FALSE(killed.temporaryName().empty());
    killed.kill();
    // This check and the next make sure that both leftovers exist; otherwise the recovery below
    // would have nothing to prove.
    ASSERT_EQ(deep_.readFile(killed.temporaryName()), "; killed\n");
    ASSERT_NE(deep_.readFile(".p.ini.lock"), "<missing>");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open("p.ini", vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "2"));
    ASSERT_TRUE(profile.flush());
    EXPECT_EQ(deep_.list(), ".p.ini.other|p.ini");
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=2\n");
}

TEST_F(ProfileLongPath, SaveThroughASymbolicLinkWritesItsTarget) {
    // With link and target in different directories, the test can tell beside which of them the
    // save worked.
    ASSERT_EQ(mkdirat(deep_.descriptor(), "elsewhere", 0755), 0);
    deep_.writeFile("elsewhere/real.ini", sample);
    ASSERT_EQ(symlinkat("elsewhere/real.ini", deep_.descriptor(), "link.ini"), 0);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open("link.ini", vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("A", "x", "2"));
    ASSERT_TRUE(profile.flush()) << profile.lastFailure().error;
    char target[64] = {};
    // readlinkat adds no terminating null, so the buffer starts zeroed and its last byte is kept
    // out of the call.
    ASSERT_GT(readlinkat(deep_.descriptor(), "link.ini", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "elsewhere/real.ini") << "the link stays";
    EXPECT_EQ(deep_.readFile("elsewhere/real.ini"), "; kept\n[A]\nx=2\n");
    EXPECT_EQ(deep_.readFile("elsewhere/.real.ini.lock"), "<missing>")
        << "the lock file was beside the target only for the save";
}

TEST_F(ProfileLongPath, RegistryOpensTheRelativeProfileAndAnswersItsFullPath) {
    const XSimpleRegistryRef registry(new INIManager(XMultiServiceFactoryRef()));
    registry->open(StringToOUString(String("p.ini")), false, false);
    ASSERT_TRUE(registry->isValid());
    // The registry was opened by the relative name but must answer with the whole path.
    EXPECT_EQ(OUStringToString(registry->getURL()).str(), deepPath("p.ini"));
    const XRegistryKeyRef entry = registry->getRootKey()->openKey(u"A/x");
    ASSERT_TRUE(entry.is());
    EXPECT_EQ(OUStringToString(entry->getStringValue()).str(), "1");
    entry->setStringValue(u"2");
    // The checked flush is an interface queried from the same registry object; the reference is
    // empty if the object does not offer it.
    const XCheckedFlushRef checked(registry, USR_QUERY);
    ASSERT_TRUE(checked.is());
    const SaveResult saved = checked->flushChecked();
    EXPECT_TRUE(saved.saved) << saved.error;
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=2\n");
    registry->destroy();
    EXPECT_EQ(deep_.readFile("p.ini"), "<missing>");
}

TEST_F(ProfileLongPath, QconfigWorksOnRelativeAndWholePaths) {
    // Writing to a child that has already ended would otherwise kill the test process; with the
    // signal ignored, the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    const std::string errorFile = (scratch_.path() / "stderr").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err; // a part of standard error; empty when it must be empty
    };
    // The cases run in order on the same files, so the second reads what the first set. With
    // --create a missing file is made, but a missing directory still ends in status 3.
    const std::vector<Case> cases{
        {{"-f", "p.ini", "set", "A/y", "2"}, 0, "", ""},
        {{"-f", "p.ini", "get", "A/y"}, 0, "2\n", ""},
        {{"-f", deepPath("p.ini"), "set", "A/z", "3"}, 0, "", ""},
        {{"-f", "p.ini", "--create", "set", "A/w", "4"}, 0, "", ""},
        {{"-f", "missing.ini", "get", "A/y"}, 3, "", "missing.ini: no such file (--create"},
        {{"-f", deepPath("missing.ini"), "get", "A/y"}, 3, "", ": no such file (--create"},
        {{"-f", "no/p.ini", "--create", "set", "A/y", "1"}, 3, "", "no such directory no"},
        {{"-f", "new.ini", "--create", "set", "N/k", "v"}, 0, "", ""},
    };
    for (const Case& given : cases) {
        std::vector<std::string> args = given.args;
        args.insert(args.begin(), QCONFIG_PROGRAM);
        QconfigProcess process(args, errorFile, {});
        ASSERT_TRUE(process.started());
        const QconfigProcess::Outcome outcome = process.finish();
        // Labels a failure with the start of the path and the next argument; the whole path would
        // flood the message.
        const std::string shown = given.args[1].substr(0, 20) + " " + given.args[2];
        EXPECT_EQ(outcome.status, given.status) << shown << ": " << outcome.err;
        EXPECT_EQ(outcome.out, given.out) << shown;
        // Empty needs a branch of its own, because searching for an empty string succeeds in any
        // output.
        if (given.err.empty()) {
            EXPECT_EQ(outcome.err, "") << shown;
        } else {
            EXPECT_NE(outcome.err.find(given.err), std::string::npos)
                << shown << ": " << outcome.err;
        }
    }
    // The three successful sets on p.ini, by relative and by whole path, reached the same file in
    // the order of the cases.
    EXPECT_EQ(deep_.readFile("p.ini"), "; kept\n[A]\nx=1\ny=2\nz=3\nw=4\n");
    EXPECT_EQ(deep_.readFile("new.ini"), "[N]\nk=v\n");
}

} // namespace
