// qconfig against hostile use: unreadable and special files, directories given as profiles,
// missing parents, a profile replaced while a batch has it open, line breaks in values and
// names, NUL bytes in batch lines and endless input, huge arguments, a closed standard output or
// one whose reader goes away, and signals during a batch. Each case must end with its documented
// exit status and clear lines on standard error, and leave the files as they were or holding what
// was applied.
#include "quellon/config/VariableSubstitution.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/QconfigProcess.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/TextAssertions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Serves both as the starting profile and as the expected bytes after a refused change, so the
// comment, the blank line and the unresolved $(user) must survive unaltered. Two tests spell out
// the same text with Name=Grace and have to change along with it.
constexpr const char* sampleProfile = "; sample\n[User]\nName=Ada\n\n[Directories]\n"
                                      "Work-Path=$(user)/work\n";
/// The user qconfig runs as where a test needs permission bits to count (root ignores them).
constexpr uid_t unprivilegedUser = 65534;

using Outcome = QconfigProcess::Outcome;
using namespace std::string_literals;

/// Whether err is one message line of qconfig.
testing::AssertionResult isOneMessage(const std::string& err) {
    // rfind with position 0 can match only at the start, so it works as a prefix test. It also
    // fails on empty text, which keeps back() from being reached on an empty string. A single
    // newline that is also the last character rules out a second line.
    if (err.rfind("qconfig: ", 0) == 0 && std::count(err.begin(), err.end(), '\n') == 1 &&
        err.back() == '\n') {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "not one qconfig message line: '" << err << "'";
}

// GoogleTest builds a new fixture for each test, so every test has its own directory and a fresh
// sample profile. The tests run qconfig as a separate process and judge it by exit status,
// standard output, standard error and the bytes left in the profile.
class QconfigHostile : public testing::Test {
protected:
    void SetUp() override {
        // A qconfig that refuses its arguments may exit before it has read its input. Writing to
        // it then raises SIGPIPE, whose default action would end the whole test program instead of
        // failing one check.
        signal(SIGPIPE, SIG_IGN);
        // Let an unprivileged qconfig reach the files; their own bits decide the rest.
        scratch.letOthersIn();
        writeFile(profile, sampleProfile);
    }

    /// Runs qconfig with args, input on standard input, and waits for it.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "",
                QconfigProcess::Options options = {}) {
        QconfigProcess process(withProgram(args), errorFile(), options);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // returns an Outcome.
        EXPECT_TRUE(process.started());
        process.write(input);
        return process.finish();
    }

    // Takes the list by value, so the program name is put in front of a copy and the caller's
    // arguments stay as they were.
    [[nodiscard]] std::vector<std::string> withProgram(std::vector<std::string> args) const {
        args.insert(args.begin(), QCONFIG_PROGRAM);
        return args;
    }
    // One path for all runs of a test, which works because each process here is finished before
    // the next one starts.
    [[nodiscard]] std::string errorFile() const { return (scratch.path() / "stderr").string(); }
    [[nodiscard]] std::string file() const { return profile.string(); }

    // Must stay declared before profile: members are initialised in order of declaration, and
    // profile's initialiser calls scratch.path().
    ScratchDirectory scratch{"quellon-hostile-"};
    std::filesystem::path profile = scratch.path() / "profile.ini";
};

TEST_F(QconfigHostile, UnreadableProfileIsRefusedWithTheCause) {
    std::filesystem::permissions(profile, std::filesystem::perms::none);
    QconfigProcess::Options options;
    options.user = unprivilegedUser;
    // Only the first element names its type; the element type of the braced list is deduced from
    // it, and the shorter lists convert to it.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"get", "User/Name"}, {"list"}, {"set", "User/Name", "x"}}) {
        std::vector<std::string> args{"--file", file()};
        args.insert(args.end(), command.begin(), command.end());
        const Outcome outcome = run(args, "", options);
        EXPECT_EQ(outcome.status, 3) << command[0];
        EXPECT_TRUE(holds(outcome.err, "cannot open " + file() + ": Permission denied"));
        EXPECT_TRUE(isOneMessage(outcome.err));
        EXPECT_EQ(outcome.out, "");
    }
    // Gives the owner read permission back, since the test itself may not be running as root and
    // has to read the file. The comparison then shows that the refused set left the content alone.
    std::filesystem::permissions(profile, std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile(profile), sampleProfile);
}

TEST_F(QconfigHostile, SpecialFilesAreNoProfiles) {
    const auto fifo = scratch.path() / "fifo.ini";
    // A plain open of a FIFO for reading blocks until a writer appears, and none does here. A
    // qconfig that opened the path before looking at its type would hang instead of reporting
    // status 3.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& special : {fifo.string(), std::string("/dev/null")}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"get", "User/Name"}, {"set", "User/Name", "x"}}) {
            // With --create even get is allowed to make a profile, so this also checks that an
            // existing special file is not taken for a missing one.
            std::vector<std::string> args{"--file", special, "--create"};
            args.insert(args.end(), command.begin(), command.end());
            const Outcome outcome = run(args);
            EXPECT_EQ(outcome.status, 3) << special << " " << command[0];
            EXPECT_TRUE(
                holds(outcome.err, "cannot open " + special + ": it is not a regular file"));
            EXPECT_TRUE(isOneMessage(outcome.err));
        }
    }
    // A save that renamed a new file over the path would leave a regular file here, so the type is
    // checked as well as the exit status.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(QconfigHostile, DirectoriesAndMissingParentsAreRefused) {
    const auto folder = scratch.path() / "folder";
    std::filesystem::create_directory(folder);
    const auto plain = scratch.path() / "plain";
    writeFile(plain, "not a directory");
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    // The path is args[1] in each case, which the loop relies on to build the expected message.
    // Using the regular file "plain" as a parent directory gives the system's own "Not a
    // directory", while a parent that does not exist gets qconfig's wording.
    const std::vector<Case> cases{
        {{"--file", folder.string(), "list"}, "it is a directory"},
        {{"--file", folder.string(), "--create", "set", "A/B", "1"}, "it is a directory"},
        {{"--file", (plain / "p.ini").string(), "get", "A/B"}, "Not a directory"},
        {{"--file", (plain / "p.ini").string(), "--create", "set", "A/B", "1"}, "Not a directory"},
        {{"--file", (scratch.path() / "no" / "such" / "p.ini").string(), "--create", "set", "A/B",
          "1"},
         "no such directory " + (scratch.path() / "no" / "such").string()},
        {{"--file", (scratch.path() / "no" / "p.ini").string(), "get", "A/B"}, "no such file"},
    };
    for (const Case& given : cases) {
        const Outcome outcome = run(given.args);
        EXPECT_EQ(outcome.status, 3) << given.args[1];
        EXPECT_TRUE(holds(outcome.err, "cannot open " + given.args[1] + ": " + given.cause));
        EXPECT_TRUE(isOneMessage(outcome.err));
    }
    // Neither a profile nor a temporary file was put into the directory, and below, --create did
    // not make the missing parents.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(readFile(plain), "not a directory");
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "no"));
}

TEST_F(QconfigHostile, ProfileReplacedWhileABatchHasItOpenIsMergedIntoTheNewFile) {
    QconfigProcess batch(withProgram({"--file", file(), "batch"}), errorFile(), {});
    ASSERT_TRUE(batch.started());
    batch.write("get User/Name\n");
    // Waiting for the answer proves that the profile was loaded before the rename. Without it the
    // rename could come first, and the batch would simply read the new file with nothing to merge.
    ASSERT_EQ(batch.readLine(), "Ada") << "the batch has read the profile";

    const auto replacement = scratch.path() / "replacement.ini";
    writeFile(replacement, "[Other]\nKey=kept\n[User]\nName=Bob\n");
    // The rename puts a different file at the path, while a descriptor opened earlier would still
    // refer to the old one.
    std::filesystem::rename(replacement, profile);
    batch.write("set User/Initials AL\nflush\nget User/Name\nget Other/Key\n");
    const Outcome outcome = batch.finish();

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Bob\nkept\n") << "after the flush the batch sees the new file";
    EXPECT_EQ(outcome.err, "");
    // Only Initials, which the batch itself set, is carried over, to the end of [User]. Name stays
    // Bob although the batch had read Ada, and the old file's [Directories] does not come back.
    EXPECT_EQ(readFile(profile), "[Other]\nKey=kept\n[User]\nName=Bob\nInitials=AL\n");
}

TEST_F(QconfigHostile, LineBreaksInValuesAndNamesAreRefusedOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // A set with a line break is refused with status 3, since it would spoil the file's line
    // structure. For get, delete and list such a name is merely not found, status 1, and the
    // message shows the break as a backslash and a letter so that it stays on one line.
    const std::vector<Case> cases{
        {{"set", "User/Name", "two\nlines"}, 3, "a value cannot hold a line break"},
        {{"set", "User/Name", "ends\r"}, 3, "a value cannot hold a line break"},
        {{"set", "User/Na\nme", "x"}, 3, "a name cannot hold a line break"},
        {{"set", "Us\r\ner/Name", "x"}, 3, "a name cannot hold a line break"},
        {{"get", "Us\ner/Name"}, 1, "no section 'Us\\ner'"},
        {{"get", "User/Na\nme"}, 1, "no entry 'Na\\nme'"},
        {{"delete", "User/Na\rme"}, 1, "no entry 'Na\\rme'"},
        {{"list", "a\nb"}, 1, "no section 'a\\nb'"},
    };
    for (const Case& given : cases) {
        std::vector<std::string> args{"--file", file()};
        args.insert(args.end(), given.args.begin(), given.args.end());
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, given.status) << given.args[1];
        EXPECT_TRUE(holds(outcome.err, given.message));
        EXPECT_TRUE(isOneMessage(outcome.err));
        EXPECT_EQ(outcome.out, "");
    }
    // The lone CR does not end the batch line, so it arrives inside the value and is refused
    // there, as on the command line.
    const Outcome batch = run({"--file", file(), "batch"}, "set User/Name a\rb\n");
    EXPECT_EQ(batch.status, 3);
    EXPECT_TRUE(holds(batch.err, "line 1: cannot set User/Name"));
    EXPECT_TRUE(isOneMessage(batch.err));
    EXPECT_EQ(readFile(profile), sampleProfile);
}

TEST_F(QconfigHostile, HugeArgumentsWorkOrFailCleanly) {
    // One argument may hold up to 128 KiB with its NUL on Linux.
    const std::string value(128 * 1024 - 1, 'v');
    // The value has 131071 bytes, which with its NUL is exactly the 131072 that one argument may
    // hold.
    EXPECT_EQ(run({"--file", file(), "set", "User/Name", value}).status, 0);
    EXPECT_EQ(run({"--file", file(), "get", "User/Name"}).out, value + "\n");

    // "User/" adds 5 bytes to these 131064, and the NUL one more: 131070, just within the limit
    // for one argument.
    const std::string name(128 * 1024 - 8, 'n');
    const Outcome missing = run({"--file", file(), "get", "User/" + name});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(isOneMessage(missing.err));
    EXPECT_EQ(run({"--file", file(), "set", "User/" + name, "1"}).status, 0);
    EXPECT_EQ(run({"--file", file(), "get", "User/" + name}).out, "1\n");

    std::string variables;
    // Stops at 18724 copies of the 7-byte variable, 131068 bytes, which still leaves room for the
    // NUL.
    while (variables.size() + 7 < 128 * 1024) {
        variables += "$(user)";
    }
    const Outcome substituted = run({"--file", file(), "subst", variables});
    EXPECT_EQ(substituted.status, 0);
    EXPECT_FALSE(substituted.out.starts_with("$(user)")) << "a long text resolves too";
    // The last 1 allows for the newline that follows the printed text.
    EXPECT_LE(substituted.out.size(), variables.size() + VariableSubstitution::MaxGrowth + 1)
        << "the growth bound holds";

    std::vector<std::string> many{"--file", file(), "get"};
    // Appends 10000 copies of the key. get takes a single KEY, so this has to end as a usage
    // error, status 2.
    many.resize(many.size() + 10000, "User/Name");
    const Outcome tooMany = run(many);
    EXPECT_EQ(tooMany.status, 2);
    EXPECT_TRUE(holds(tooMany.err, "usage: get KEY"));
}

TEST_F(QconfigHostile, ClosedStandardOutputFailsWithoutTouchingTheProfile) {
    QconfigProcess::Options closed;
    closed.closeOutput = true;
    const Outcome get = run({"--file", file(), "get", "User/Name"}, "", closed);
    EXPECT_EQ(get.status, 3);
    EXPECT_TRUE(holds(get.err, "cannot write to standard output"));
    EXPECT_TRUE(isOneMessage(get.err));

    // Files opened while descriptor 1 is free (the flush) must not receive what qconfig prints;
    // the batch stops at the first line whose output is lost.
    const Outcome batch =
        run({"--file", file(), "batch"},
            "set User/Name Grace\nflush\nlist\nset User/Name Bob\nget User/Name\n", closed);
    EXPECT_EQ(batch.status, 3);
    EXPECT_TRUE(holds(batch.err, "cannot write to standard output"));
    // Grace was flushed before list failed to print, and Bob comes after that line, so it must not
    // appear. Any listing text in the file would mean that the flush had been given descriptor 1.
    EXPECT_EQ(readFile(profile), "; sample\n[User]\nName=Grace\n\n[Directories]\n"
                                 "Work-Path=$(user)/work\n");

    // Setting Ada again also brings the profile back to the sample, which the last check compares.
    const Outcome quiet = run({"--file", file(), "set", "User/Name", "Ada"}, "", closed);
    EXPECT_EQ(quiet.status, 0) << "a command that prints nothing needs no output";
    EXPECT_EQ(readFile(profile), sampleProfile);
}

TEST_F(QconfigHostile, NulByteStopsTheBatchAtItsLine) {
    struct Case {
        std::string input;
        std::string message; // after "qconfig: "
    };
    // The s suffix keeps the bytes after \0, where a plain literal would end. Byte numbers count
    // from 1 within the line: "get User/Na" is 11 bytes, so its NUL is byte 12, and "set User/Name
    // Ad" is 16, so its NUL is byte 17.
    const std::vector<Case> cases{
        {"get User/Na\0me\nset User/Name Eve\n"s,
         "line 1: a batch line cannot hold a NUL byte (byte 12); the batch stops here\n"},
        {"set User/Name Eve\nset User/Name Ad\0a\nset User/Name Bob\n"s,
         "line 2: a batch line cannot hold a NUL byte (byte 17); the batch stops here\n"},
        // The NUL comes before the line's end: nothing after it is waited for.
        {"set User/Name Eve\ndelete User\0"s,
         "line 2: a batch line cannot hold a NUL byte (byte 12); the batch stops here\n"},
    };
    for (const Case& given : cases) {
        // An earlier case may have saved Name=Eve, so each one starts from the sample again.
        writeFile(profile, sampleProfile);
        const Outcome outcome = run({"--file", file(), "batch"}, given.input);
        EXPECT_EQ(outcome.status, 2) << given.message;
        EXPECT_EQ(outcome.err, "qconfig: " + given.message);
        EXPECT_EQ(outcome.out, "");
        // Only a complete first line that sets Eve may show in the file. In the first case that
        // set stands after the NUL, so Ada must remain.
        const bool firstApplied = given.input.starts_with("set User/Name Eve\n");
        EXPECT_TRUE(holds(readFile(profile), firstApplied ? "Name=Eve\n" : "Name=Ada\n"))
            << "the lines before the NUL ran and were saved, none after it";
    }
}

TEST_F(QconfigHostile, EndlessZeroInputEndsAtOnce) {
    struct Case {
        std::vector<std::string> command;
        int status;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"set", "User/Name", "--stdin"},
         3,
         "qconfig: standard input holds a NUL byte (byte 1), which no value can hold\n"},
        {{"batch"},
         2,
         "qconfig: line 1: a batch line cannot hold a NUL byte (byte 1); the batch stops "
         "here\n"},
    };
    QconfigProcess::Options endless;
    // This input has neither an end nor a newline. A reader that collected the whole input, or a
    // whole line, before looking for NUL would never return.
    endless.inputFile = "/dev/zero";
    for (const Case& given : cases) {
        std::vector<std::string> args{"--file", file()};
        args.insert(args.end(), given.command.begin(), given.command.end());
        const Outcome outcome = run(args, "", endless);
        EXPECT_EQ(outcome.status, given.status) << given.command.front();
        EXPECT_EQ(outcome.err, given.message);
        EXPECT_EQ(readFile(profile), sampleProfile);
    }
}

TEST_F(QconfigHostile, EveryLineOnStandardErrorIsAMessage) {
    // A missing KEY, an unknown option, no arguments at all and an option without its value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get"}, {"--bogus", "list"}, {}, {"--file"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2);
        std::istringstream lines(outcome.err);
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_EQ(line.rfind("qconfig: ", 0), 0u) << line;
        }
        // One line for the cause and one for the hint to --help.
        EXPECT_EQ(count, 2u) << outcome.err;
        EXPECT_TRUE(holds(outcome.err, "qconfig: try 'qconfig --help' for more information\n"));
    }
}

TEST_F(QconfigHostile, ReaderOfTheOutputGoingAwayStopsTheBatchAndSavesWhatItApplied) {
    struct Case {
        const char* reader;
        /// Bytes the reader takes before it goes away.
        std::size_t taken;
        std::size_t valueSize;
    };
    // A value larger than a pipe holds, so that qconfig is still writing when the reader
    // leaves.
    const std::vector<Case> cases{{"gone before the batch prints", 0, 10},
                                  {"gone after one byte, like head -c1", 1, 1 << 20}};
    for (const Case& given : cases) {
        writeFile(profile, "[A]\nbig=" + std::string(given.valueSize, 'x') + "\n");
        QconfigProcess batch(withProgram({"--file", file(), "batch"}), errorFile(), {});
        ASSERT_TRUE(batch.started());
        // Closing before anything is written makes sure the reader is gone by the time the batch
        // reaches its get.
        if (given.taken == 0) {
            batch.closeOutput();
        }
        // The get in the middle is the line whose output is lost, so b must be saved and a must
        // never be set.
        batch.write("set A/b 1\nget A/big\nset A/a 1\n");
        if (given.taken > 0) {
            // Receiving a byte shows that qconfig has begun to write; the rest of the 1 MiB cannot
            // fit in the pipe, so its write is still under way when the output is closed.
            EXPECT_EQ(batch.read(given.taken), "x");
            batch.closeOutput();
        }
        const Outcome outcome = batch.finish();
        // A batch has to outlive the broken pipe to save its changes, unlike the plain commands in
        // the next test, which end with 128 + SIGPIPE.
        EXPECT_EQ(outcome.status, 3) << given.reader << ": not ended by SIGPIPE";
        EXPECT_TRUE(holds(outcome.err, "cannot write to standard output")) << given.reader;
        const std::string saved = readFile(profile);
        EXPECT_TRUE(holds(saved, "\nb=1\n")) << given.reader << ": the applied set is saved";
        EXPECT_FALSE(holds(saved, "a=1")) << given.reader << ": the line after it is not run";
    }
}

TEST_F(QconfigHostile, ReaderOfAListingGoingAwayEndsItQuietly) {
    // Larger than a pipe holds, so that qconfig is still writing when the reader leaves, as
    // "qconfig list --all | head -1" leaves it.
    writeFile(profile, "[A]\nbig=" + std::string(1 << 20, 'x') + "\nsmall=1\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "--all"}, {"get", "A/big"}, {"list", "A"}}) {
        std::vector<std::string> line{"--file", file()};
        line.insert(line.end(), args.begin(), args.end());
        QconfigProcess reader(withProgram(line), errorFile(), {});
        ASSERT_TRUE(reader.started());
        // Waits for the first byte, so that the output is closed in the middle of the listing and
        // not before it starts.
        EXPECT_FALSE(reader.read(1).empty());
        reader.closeOutput();
        const Outcome outcome = reader.finish();
        // The status a shell shows for a program ended by SIGPIPE, 141 on Linux. Nothing is lost
        // by ending this way, as these commands only read.
        EXPECT_EQ(outcome.status, 128 + SIGPIPE) << args.front() << ": " << outcome.err;
        EXPECT_EQ(outcome.err, "") << args.front();
    }
}

TEST_F(QconfigHostile, StopSignalEndsABatchAtALineBoundaryAndSavesWhatItApplied) {
    for (const int stop : {SIGTERM, SIGINT}) {
        writeFile(profile, sampleProfile);
        QconfigProcess batch(withProgram({"--file", file(), "batch"}), errorFile(), {});
        ASSERT_TRUE(batch.started());
        batch.write("set User/Name Grace\nget User/Name\n");
        // The signal must not overtake the first two lines; this answer shows that both have run.
        ASSERT_EQ(batch.readLine(), "Grace") << "the set is applied";
        // Half a line: a batch that stops does not run it.
        batch.write("set User/Initials GH");
        batch.sendSignal(stop);
        const Outcome outcome = batch.finish();
        // 143 for SIGTERM and 130 for SIGINT, as a shell reports a program ended by that signal.
        EXPECT_EQ(outcome.status, 128 + stop);
        EXPECT_TRUE(holds(outcome.err, stop == SIGTERM ? "SIGTERM" : "SIGINT"));
        EXPECT_TRUE(holds(outcome.err, "stops after line 2"));
        // The input has no flush, so Grace can only have reached the file through the save made
        // when the batch stops.
        EXPECT_EQ(readFile(profile), "; sample\n[User]\nName=Grace\n\n[Directories]\n"
                                     "Work-Path=$(user)/work\n");
    }
}

} // namespace
