// qconfig end to end: the built program run as a separate process on profiles in a fresh
// directory, with the user's profile looked up below that directory.
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"
#include "tests/support/SpawnedProgram.hpp"
#include "tests/support/TextAssertions.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The tests start the built qconfig and judge it by its exit status, its two output streams and
// the bytes of the profile. The fixture writes the sample profile into a scratch directory, run()
// passes standard input and collects the outputs through files there, and onProfile() puts --file
// in front. Each run is a new process, so a later command sees an earlier one's work through the
// profile on disk, while the lines of one batch also share memory. Tables drive two parameterized
// fixtures: one for commands that must leave the profile alone, one for the spellings of the
// password key.
extern char** environ;

namespace {

using namespace std::string_literals;

// What one run left behind. The streams are kept apart because many tests demand that one of them
// is empty; out is also empty when run() was told to send standard output elsewhere.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Many expectations repeat these bytes, the order of sections and entries included, so a change
// here reaches the tables and the byte comparisons below. Language=1031 is what $(langid) expands
// to, and Padded needs its quotes to keep the outer blanks.
constexpr const char* sampleProfile = "; sample\n"
                                      "[User]\n"
                                      "Name=Ada\n"
                                      "Language=1031\n"
                                      "\n"
                                      "[Directories]\n"
                                      "Work-Path=$(user)/work\n"
                                      "\n"
                                      "[Quoted]\n"
                                      "Padded=\"  two blanks  \"\n"
                                      "Empty=\n";

/// qconfig run in a fresh directory: the user's profile is looked up below it (XDG_CONFIG_HOME),
/// and profile() is a copy of the sample profile there.
class Qconfig : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts from an unchanged
    // sample, whatever another one did to its copy.
    void SetUp() override { writeFile(profilePath, sampleProfile); }

    /// Runs qconfig with args and input on standard input; stdout may be redirected to a file.
    Outcome run(std::vector<std::string> args, const std::string& input = "",
                const char* stdoutFile = nullptr) {
        // The three files have fixed names and are reused by every run within a test. That works
        // because the outputs are read into the Outcome before run() returns, so the next run may
        // overwrite them.
        const auto in = scratch.path() / "stdin";
        const auto out = scratch.path() / "stdout";
        const auto err = scratch.path() / "stderr";
        writeFile(in, input);
        // The program's path goes in front as argument zero, and the caller's words follow in
        // their order.
        args.insert(args.begin(), QCONFIG_PROGRAM);
        const SpawnedProgram qconfig(args, childEnvironment(),
                                     {in, stdoutFile ? stdoutFile : out.c_str(), err});
        const int spawned = qconfig.spawnError();
        // EXPECT is used here and below because the ASSERT macros return without a value, which a
        // function returning an Outcome cannot do. A failed start is therefore recorded, and the
        // caller's own checks still run.
        EXPECT_EQ(spawned, 0) << std::strerror(spawned);
        EXPECT_TRUE(qconfig.exited()) << "qconfig did not exit normally";
        // A redirected output is not read back: the target may be a device such as /dev/full,
        // which yields zero bytes without end when read.
        return {qconfig.exitStatus(), stdoutFile ? "" : readFile(out), readFile(err)};
    }

    /// run() on the sample profile: "--file PROFILE" comes first.
    Outcome onProfile(std::vector<std::string> args, const std::string& input = "") {
        // The option and its path are inserted as a pair before the command, so {"get",
        // "User/Name"} becomes --file PROFILE get User/Name. Options given by a test, such as
        // --events, then follow the path and still precede the command.
        args.insert(args.begin(), {"--file", profilePath.string()});
        return run(std::move(args), input);
    }

    /// The environment of the child: this one, with the user's configuration below scratch.
    std::vector<std::string> childEnvironment() const {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            // rfind with position 0 can match at the start alone, so this is a prefix test. Both
            // variables are dropped before new ones are appended; with two entries of one name, it
            // would be open which of them the child sees, and the real user's profile might be
            // touched.
            if (text.rfind("XDG_CONFIG_HOME=", 0) != 0 && text.rfind("HOME=", 0) != 0) {
                environment.push_back(text);
            }
        }
        environment.push_back("XDG_CONFIG_HOME=" + configHome().string());
        environment.push_back("HOME=" + (scratch.path() / "home").string());
        return environment;
    }

    std::filesystem::path configHome() const { return scratch.path() / "config"; }
    // This has to agree with the path qconfig derives from XDG_CONFIG_HOME. Neither the file nor
    // its directory exists until a test creates them, and several tests rely on that absence.
    std::filesystem::path userProfile() const {
        return configHome() / "Ambrelo 5.2" / "vantle.ini";
    }
    // For the sample profile this is also the expansion of $(user), which stands for the directory
    // that holds the profile: $(user)/work resolves to directory() + "/work".
    std::string directory() const { return scratch.path().string(); }
    std::string profileText() const { return readFile(profilePath); }

    // The scratch directory must be declared before profilePath: members are initialized in the
    // order of declaration, and the initializer of profilePath calls scratch.path().
    ScratchDirectory scratch;
    std::filesystem::path profilePath = scratch.path() / "sample.ini";
};

/// Whether every line of err begins with "qconfig: " (and err ends with a newline).
testing::AssertionResult everyLineIsAMessage(const std::string& err) {
    std::istringstream lines(err);
    // An empty text has no lines and passes. An empty line in the middle fails, since it lacks the
    // prefix, so a message that spills over into a second line is caught here.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("qconfig: ", 0) != 0) {
            return testing::AssertionFailure() << "'" << line << "' is no qconfig message";
        }
    }
    // getline drops the newline and returns an unfinished last line just like a finished one, so
    // the loop cannot notice that the last newline is missing.
    if (!err.empty() && err.back() != '\n') {
        return testing::AssertionFailure() << "'" << err << "' lacks its final newline";
    }
    return testing::AssertionSuccess();
}

// One row of the table: the words after --file PROFILE and what they must produce. The output is
// compared whole, the message by a part of it.
struct ReadCase {
    std::vector<std::string> args;
    int status;
    /// Standard output; "@" stands for the profile's directory.
    std::string out;
    /// A part of standard error, or "" for an empty standard error.
    std::string err;
};

// GoogleTest finds this overload through the namespace of ReadCase and uses it to show the
// parameter. Line breaks are escaped to keep a description on one line: the row that sets
// "two\nlines" prints as set User/Name two\nlines -> 3.
void PrintTo(const ReadCase& c, std::ostream* os) {
    for (const auto& arg : c.args) {
        for (const char ch : arg) {
            *os << (ch == '\n' ? "\\n" : ch == '\r' ? "\\r" : std::string(1, ch));
        }
        *os << ' ';
    }
    *os << "-> " << c.status;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, next to the one inherited from Qconfig.
class QconfigReads : public Qconfig, public testing::WithParamInterface<ReadCase> {};

TEST_P(QconfigReads, StatusOutputAndMessage) {
    const ReadCase& c = GetParam();
    const Outcome outcome = onProfile(c.args);
    std::string expected = c.out;
    // The directory differs from run to run, so the table writes "@" and it is filled in here:
    // "@/work\n" becomes the scratch path followed by "/work\n". The search begins at the front
    // again after each replacement, which relies on a path without "@".
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@')) {
        expected.replace(at, 1, directory());
    }
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(outcome.out, expected);
    if (c.err.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        EXPECT_TRUE(holds(outcome.err, c.err));
        EXPECT_TRUE(everyLineIsAMessage(outcome.err));
    }
    // The table also holds set, delete and rename-section commands that are refused. For them this
    // comparison shows that a refusal leaves the profile as it was, byte for byte.
    EXPECT_EQ(profileText(), sampleProfile) << "reading changes nothing";
}

// The rows fix the meaning of the exit status: 0 for success, 1 for an entry or section that does
// not exist, 2 for a wrong command line, 3 for an operation that is refused. So "get User" is 2,
// as it is no key, while "get User/Missing" is 1. An unknown variable is no error: subst leaves
// $(nosuch) as it stands.
INSTANTIATE_TEST_SUITE_P(
    Commands, QconfigReads,
    testing::Values(
        ReadCase{{"get", "User/Name"}, 0, "Ada\n", ""},
        ReadCase{{"get", "user/NAME"}, 0, "Ada\n", ""},
        ReadCase{{"get", "Quoted/Padded"}, 0, "  two blanks  \n", ""},
        ReadCase{{"get", "Quoted/Empty"}, 0, "\n", ""},
        ReadCase{{"get", "Directories/Work-Path"}, 0, "$(user)/work\n", ""},
        ReadCase{{"get", "User/Missing"}, 1, "", "no entry 'Missing' in section 'User'"},
        ReadCase{{"get", "Nowhere/Name"}, 1, "", "no section 'Nowhere'"},
        ReadCase{{"get", "User"}, 2, "", "not a key of the form SECTION/ENTRY"},
        ReadCase{{"get", "/Name"}, 2, "", "SECTION/ENTRY"},
        ReadCase{{"get", "User/"}, 2, "", "SECTION/ENTRY"},
        ReadCase{{"get", "User/Name/x"}, 2, "", "SECTION/ENTRY"},
        ReadCase{{"resolve", "Directories/Work-Path"}, 0, "@/work\n", ""},
        ReadCase{{"resolve", "User/Missing"}, 1, "", "no entry"},
        ReadCase{
            {"subst", "$(user)|$(langid)|$(vlang)|$(nosuch)"}, 0, "@|1031|german|$(nosuch)\n", ""},
        ReadCase{{"list"}, 0, "User\nDirectories\nQuoted\n", ""},
        ReadCase{{"list", "User"}, 0, "Name=Ada\nLanguage=1031\n", ""},
        ReadCase{{"list", "Nowhere"}, 1, "", "no section 'Nowhere'"},
        ReadCase{{"list", "a/b"}, 2, "", "SECTION"},
        ReadCase{{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        ReadCase{{}, 2, "", "no command given"}, ReadCase{{"flush"}, 2, "", "batch only"},
        ReadCase{{"--bogus", "list"}, 2, "", "unknown option '--bogus'"},
        ReadCase{{"delete", "User/Missing"}, 1, "", "no entry"},
        ReadCase{{"delete", "Nowhere"}, 1, "", "no section"},
        ReadCase{{"--read-only", "set", "User/Name", "Grace"}, 3, "", "opened read-only"},
        ReadCase{{"--read-only", "delete", "User"}, 3, "", "opened read-only"},
        ReadCase{{"set", "User/Name", "two\nlines"}, 3, "", "a value cannot hold a line break"},
        ReadCase{{"set", "User/a=b", "x"}, 3, "", "the entry name 'a=b' holds '='"},
        ReadCase{{"set", "User/;x", "x"}, 3, "", "begins with '[', ';' or '#'"},
        ReadCase{{"set", " \t/x", "v"}, 3, "", "the section name is nothing but blanks"},
        ReadCase{{"rename-section", "User", "a]b"}, 3, "", "the section name 'a]b' holds ']'"},
        ReadCase{{"rename-section", "User", "quoted"}, 3, "", "a section 'quoted' exists"},
        ReadCase{{"rename-section", "Nowhere", "X"}, 1, "", "no section 'Nowhere'"},
        ReadCase{{"rename-section", "User", "a/b"}, 3, "", "whose name holds '/' cannot be made"},
        ReadCase{{"list", "--match", "*"}, 2, "", "--match needs --all"},
        ReadCase{
            {"list", "--all", "--match", "u*/*a*"}, 0, "User/Name=Ada\nUser/Language=1031\n", ""},
        ReadCase{{"check"}, 0, "", ""}));

TEST_F(Qconfig, FailuresNameTheFile) {
    const Outcome refused = onProfile({"set", "User/Name", "a\rb"});
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(holds(refused.err, profilePath.string()));
    // The refused value holds a carriage return, and the message still has to be a single line,
    // which scripts can read line by line.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << "one line";
}

TEST_F(Qconfig, SetWritesExactlyTheValue) {
    const std::string longValue(3000, 'v');
    // Each value overwrites the one before, and a separate process reads it back, so whatever
    // quoting the file needs must be undone on reading. The values are those that parsing could
    // bend: outer blanks, literal quotes, a slash, a leading dash that looks like an option, an
    // "=" inside, nothing at all, and 3000 characters.
    for (const std::string& value :
         {std::string("Grace"), std::string("  padded  "), std::string("\"quoted\""),
          std::string("a/b/c"), std::string("-5"), std::string("x=y"), std::string(), longValue}) {
        const Outcome set = onProfile({"set", "User/Name", value});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.out, "");
        // get adds exactly one newline to the value, so the empty value is expected as "\n" and
        // the padded one with both pairs of blanks intact.
        EXPECT_EQ(onProfile({"get", "User/Name"}).out, value + "\n") << value;
    }
    EXPECT_TRUE(holds(profileText(), "; sample\n[User]\n")) << "the rest of the file stays";
    EXPECT_TRUE(holds(profileText(), "Language=1031\n"));
}

TEST_F(Qconfig, SetCreatesEntriesAndSections) {
    EXPECT_EQ(onProfile({"set", "User/Initials", "AL"}).status, 0);
    EXPECT_EQ(onProfile({"set", "Window/Maximized", "true"}).status, 0);
    // list follows the order of the file: the new section comes after the existing ones, and below
    // the new entry comes last in its section.
    EXPECT_EQ(onProfile({"list"}).out, "User\nDirectories\nQuoted\nWindow\n");
    EXPECT_EQ(onProfile({"list", "User"}).out, "Name=Ada\nLanguage=1031\nInitials=AL\n");
    EXPECT_TRUE(holds(profileText(), "[Window]\nMaximized=true\n"));
}

TEST_F(Qconfig, EventsShowEveryChange) {
    // The runs in this test build on each other through the profile: Initials, created by the
    // second, is among the entries that the third removes.
    const Outcome changed = onProfile({"--events", "set", "Directories/Work-Path", "/srv/work"});
    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(changed.out, "");
    EXPECT_TRUE(holds(changed.err, "event: changed Directories/Work-Path from \"$(user)/work\" to "
                                   "\"/srv/work\""));
    // Work-Path brings a second kind of event besides the change itself, and that one names the
    // service it comes from. Initials, further down, must not bring it.
    EXPECT_TRUE(holds(changed.err, "event: modified"));
    EXPECT_TRUE(holds(changed.err, "com.dorvik.quellon.comp.extensions.ConfigManager"));

    const Outcome created = onProfile({"--events", "set", "User/Initials", "AL"});
    EXPECT_TRUE(holds(created.err, "event: created User/Initials = \"AL\""));
    EXPECT_FALSE(holds(created.err, "modified")) << "not a watched entry";

    // A name without a slash addresses the whole section, and the removal is reported entry by
    // entry, with the value each one had.
    const Outcome removed = onProfile({"--events", "delete", "User"});
    EXPECT_TRUE(holds(removed.err, "event: removed User/Name (was \"Ada\")"));
    EXPECT_TRUE(holds(removed.err, "event: removed User/Initials (was \"AL\")"));

    const Outcome quiet = onProfile({"set", "User/Name", "Grace"});
    EXPECT_EQ(quiet.err, "") << "without --events nothing is reported";
}

/// How often needle stands in text.
std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // The search goes on behind each hit, so hits do not overlap: "aa" stands twice in "aaaa". The
    // needle must not be empty, because the position would then not advance.
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

TEST_F(Qconfig, EventsOfOneEntryInSeveralSpellingsAreReportedOnce) {
    // The batch watches each entry once, under the name the listeners are matched by.
    const Outcome batch = onProfile({"--events", "batch"}, "set User/Initials AL\n"
                                                           "set user/INITIALS AB\n"
                                                           "set USER/initials AC\n");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(occurrences(batch.err, "event: created User/Initials = \"AL\""), 1U) << batch.err;
    EXPECT_EQ(occurrences(batch.err, "event: changed user/INITIALS from \"AL\" to \"AB\""), 1U)
        << batch.err;
    EXPECT_EQ(occurrences(batch.err, "event: changed USER/initials from \"AB\" to \"AC\""), 1U)
        << batch.err;
    // The three checks above each find their own event once; the total of three rules out further
    // events under another spelling. Each event repeats the key as the command spelled it, while
    // the old value shows that all spellings reach one entry.
    EXPECT_EQ(occurrences(batch.err, "event: "), 3U) << batch.err;
}

TEST_F(Qconfig, EventsOfNamesWithBlanksAroundThem) {
    // The event keeps the blanks of the command, hence the two spaces before "from". That the old
    // value is "Ada" proves that the name was still matched to User/Name. For the password, an
    // empty old value stays "" and the new one is masked.
    const struct {
        std::vector<std::string> command;
        const char* event;
    } cases[] = {
        {{"set", " User / Name ", "Grace"},
         "event: changed  User / Name  from \"Ada\" to \"Grace\""},
        {{"set", "\tuser/initials", "AL"}, "event: created \tuser/initials = \"AL\""},
        {{"set", "INet/MailPassword ", "pw"},
         "event: changed INet/MailPassword  from \"\" to \"********\""},
    };
    for (const auto& c : cases) {
        // --events is an option of the program and must come before the command. The cases share
        // one profile but touch different entries, so their order does not matter.
        std::vector<std::string> arguments{"--events"};
        arguments.insert(arguments.end(), c.command.begin(), c.command.end());
        const Outcome outcome = onProfile(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(holds(outcome.err, c.event)) << outcome.err;
        EXPECT_FALSE(holds(outcome.err, "\"pw\"")) << "the password never shows";
    }
}

TEST_F(Qconfig, DeleteEntryAndSection) {
    EXPECT_EQ(onProfile({"delete", "User/Name"}).status, 0);
    // A new process looks for the entry, so status 1 shows that the deletion reached the file. The
    // checks that follow make sure its neighbours stayed.
    EXPECT_EQ(onProfile({"get", "User/Name"}).status, 1);
    EXPECT_EQ(onProfile({"get", "User/Language"}).out, "1031\n");
    EXPECT_EQ(onProfile({"delete", "Quoted"}).status, 0);
    EXPECT_EQ(onProfile({"get", "Quoted/Padded"}).status, 1);
    EXPECT_FALSE(holds(profileText(), "Padded"));
    EXPECT_TRUE(holds(profileText(), "Work-Path=$(user)/work\n"));
}

TEST_F(Qconfig, MailPasswordIsNeverStored) {
    for (const char* key :
         {"INet/MailPassword", "inet/mailpassword", "INET/MAILPASSWORD", "INet/MailPassword "}) {
        SCOPED_TRACE(key);
        // Setting the password succeeds with a notice instead of failing, and the profile does not
        // even gain an [INet] section. The get that follows still prints an empty line, although
        // the file holds neither the section nor the entry.
        const Outcome set = onProfile({"set", key, "secret"});
        EXPECT_EQ(set.status, 0);
        EXPECT_TRUE(holds(set.err, "never stored"));
        EXPECT_EQ(profileText(), sampleProfile);
        EXPECT_EQ(onProfile({"get", key}).out, "\n") << "a new process has none";
    }
}

TEST_F(Qconfig, EventsMaskThePassword) {
    // Within one batch the password lives in memory, so the second line finds the value of the
    // first. Two different passwords give the same eight asterisks on both sides of "to", and the
    // change is reported all the same.
    const Outcome batch = onProfile({"--events", "batch"}, "set inet/mailpassword firstsecret\n"
                                                           "set INet/MailPassword othersecret\n"
                                                           "delete INet/MailPassword\n");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_TRUE(holds(batch.err, "event: changed inet/mailpassword from \"\" to \"********\"\n"));
    EXPECT_TRUE(holds(batch.err, "event: changed INet/MailPassword from \"********\" to "
                                 "\"********\"\n"));
    EXPECT_TRUE(holds(batch.err, "event: removed INet/MailPassword (was \"********\")\n"));
    // Both values end in "secret", so one search covers them both.
    EXPECT_FALSE(holds(batch.err, "secret"));
}

// One command line as a template: the words are filled in separately for each spelling of the key,
// so a row covers them all.
struct PasswordCommand {
    /// The words after --file PROFILE; KEY, SECTION and ENTRY stand for the spelling's parts.
    std::vector<std::string> args;
    // Standard input for the commands that read it, such as set with --stdin or batch. The key
    // words are replaced here as well, which lets batch lines name the entry in every spelling.
    std::string input;
    /// A part of standard error that shows the message was given ("" for none).
    std::string err;
};

/// Commands that take the password's value into a message or an event, each run for every
/// spelling of its key on a profile that still holds the value "hunter2secret".
const std::vector<PasswordCommand> passwordCommands{
    {{"get", "--type=int", "KEY"}, "", "the value '********' of "},
    {{"get", "--type=bool", "--section", "SECTION", "--entry", "ENTRY"}, "", "'********'"},
    {{"set", "--type=int", "KEY", "hunter2secret"}, "", "the value '********' of "},
    {{"set", "--type=bool", "KEY", "--stdin"}, "hunter2secret\n", "the value '********' of "},
    {{"--events", "set", "KEY", "hunter2secret2"}, "", "to \"********\""},
    {{"--events", "delete", "KEY"}, "", "(was \"********\")"},
    {{"--read-only", "get", "KEY"}, "", "still holds INet/MailPassword"},
    {{"--read-only", "set", "KEY", "hunter2secret"}, "", "opened read-only"},
    {{"set", "KEY", "hunter2\nsecret"}, "", ""},
    {{"batch"},
     "get --type=int KEY\nset --type=bool KEY hunter2secret\nset KEY hunter2\0secret\n"s,
     "line 3: a batch line cannot hold a NUL byte"},
    {{"list", "--all", "--format=json"}, "", ""},
};

// The parameter is a spelling of the key, and each spelling goes through the whole list of
// commands.
class QconfigPasswordMessages : public Qconfig, public testing::WithParamInterface<const char*> {
protected:
    /// text with KEY, SECTION and ENTRY replaced by the parts of the key spelled key.
    static std::string spelled(std::string text, const std::string& key) {
        // The key is split at its first slash and the blanks stay with their part: " INet /
        // MailPassword " gives the section " INet " and the entry " MailPassword ".
        const std::size_t slash = key.find('/');
        const std::pair<const char*, std::string> parts[] = {
            {"KEY", key}, {"SECTION", key.substr(0, slash)}, {"ENTRY", key.substr(slash + 1)}};
        for (const auto& [word, part] : parts) {
            // The search resumes behind the inserted part, so a word within it is not replaced
            // again in this pass. The later passes do look at inserted text, so a spelling must
            // not contain SECTION or ENTRY.
            for (std::size_t at = text.find(word); at != std::string::npos;
                 at = text.find(word, at + part.size())) {
                text.replace(at, std::strlen(word), part);
            }
        }
        return text;
    }
};

TEST_P(QconfigPasswordMessages, NoMessageShowsTheValue) {
    for (const PasswordCommand& command : passwordCommands) {
        std::vector<std::string> args;
        for (const std::string& arg : command.args) {
            args.push_back(spelled(arg, GetParam()));
        }
        // Names the command in a failure report. A row may consist of one word, as batch does, so
        // the second is looked at only if there is one.
        SCOPED_TRACE(args.front() + " " + (args.size() > 1 ? args[1] : ""));
        // The profile is written anew for each command, so that each finds the password stored in
        // the file, whatever the previous one removed or changed.
        writeFile(profilePath, "[INet]\nServer=mail\nMailPassword=hunter2secret\n");
        const Outcome outcome = onProfile(args, spelled(command.input, GetParam()));
        EXPECT_TRUE(holds(outcome.err, command.err));
        // The halves are looked for separately because some rows break the value with a newline or
        // a NUL byte. A message with just one side of the break would pass a search for the whole
        // value.
        for (const char* part : {"hunter", "secret"}) {
            EXPECT_FALSE(holds(outcome.err, part)) << outcome.err;
        }
        EXPECT_TRUE(everyLineIsAMessage(outcome.err));
    }
}

// Letter case and the blanks or tabs around the two names do not matter when the key is matched,
// so all of these are the password and have to be masked alike.
INSTANTIATE_TEST_SUITE_P(Spellings, QconfigPasswordMessages,
                         testing::Values("INet/MailPassword", "inet/mailpassword",
                                         " INet / MailPassword ", "INET\t/MAILPASSWORD"));

TEST_F(Qconfig, DeletingTheSectionDeletesThePassword) {
    writeFile(profilePath, "[INet]\nServer=mail\nMailPassword=filesecret\n");
    const Outcome deleted = onProfile({"--events", "delete", "INet"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_TRUE(holds(deleted.err, "event: removed INet/Server (was \"mail\")"));
    EXPECT_TRUE(holds(deleted.err, "event: removed INet/MailPassword (was \"********\")"));
    EXPECT_FALSE(holds(deleted.err, "filesecret"));
    EXPECT_EQ(profileText(), "") << "the emptied section went with its header";

    // The profile is empty by now, so this password exists in memory alone. The section is deleted
    // under another spelling, and a value left behind would show up as "memsecret" in the output.
    const Outcome batch = onProfile(
        {"batch"}, "set INet/MailPassword memsecret\ndelete inet\nget INet/MailPassword\n");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "\n") << "the password went with its section";
}

TEST_F(Qconfig, OpenFailures) {
    const auto missing = (scratch.path() / "missing.ini").string();
    const Outcome absent = run({"--file", missing, "list"});
    EXPECT_EQ(absent.status, 3);
    EXPECT_TRUE(holds(absent.err, "cannot open " + missing + ": no such file (--create"));
    // A refused open must not leave an empty file behind; creating one takes --create.
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto deep = (scratch.path() / "no" / "dir.ini").string();
    // --create makes the file but not the directories above it, and the message names the
    // directory that is absent, not the file.
    const Outcome noDirectory = run({"--file", deep, "--create", "list"});
    EXPECT_EQ(noDirectory.status, 3);
    EXPECT_TRUE(holds(noDirectory.err, "no such directory " + (scratch.path() / "no").string()));

    const Outcome folder = run({"--file", directory(), "list"});
    EXPECT_EQ(folder.status, 3);
    EXPECT_TRUE(holds(folder.err, "is a directory"));
}

TEST_F(Qconfig, CreateMakesTheProfile) {
    const auto fresh = (scratch.path() / "fresh.ini").string();
    // Listing a profile just created prints nothing, and the file is there although the command
    // wrote no entry. The next run can therefore do without --create.
    EXPECT_EQ(run({"--file", fresh, "--create", "list"}).out, "");
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(run({"--file", fresh, "set", "S/E", "v"}).status, 0);
    EXPECT_EQ(readFile(fresh), "[S]\nE=v\n");
}

TEST_F(Qconfig, UserProfileThroughXdgConfigHome) {
    // Without --file the user's profile is taken. This run has to come before the directories are
    // created below, as it checks the message for a profile that does not exist.
    const Outcome none = run({"get", "User/Name"});
    EXPECT_EQ(none.status, 3);
    EXPECT_TRUE(holds(none.err, "cannot open the user's profile " + userProfile().string() +
                                    ": no such file"));

    std::filesystem::create_directories(userProfile().parent_path());
    writeFile(userProfile(), "[User]\nName=Own\n");
    EXPECT_EQ(run({"get", "User/Name"}).out, "Own\n");
    EXPECT_EQ(run({"set", "User/Language", "1033"}).status, 0);
    EXPECT_EQ(readFile(userProfile()), "[User]\nName=Own\nLanguage=1033\n");
    EXPECT_EQ(run({"resolve", "User/Language"}).out, "1033\n");
    // $(user) follows the profile in use: here it is the directory of the user's profile, not the
    // scratch directory as with --file.
    EXPECT_EQ(run({"subst", "$(user)"}).out, userProfile().parent_path().string() + "\n");
    EXPECT_EQ(run({"--read-only", "set", "User/Name", "x"}).status, 3);
    EXPECT_EQ(run({"--create", "list"}).status, 2) << "--create needs --file";
}

TEST_F(Qconfig, BatchRunsEveryLineInOneProcess) {
    const Outcome batch = onProfile({"batch"}, "get User/Name\n"
                                               "set User/Name Grace Hopper\n"
                                               "get User/Name\n"
                                               "# a comment\n"
                                               "\n"
                                               "get User/Missing\n"
                                               "bogus\n"
                                               "flush\n"
                                               "subst $(user) and $(langid)\r\n"
                                               "services\n");
    EXPECT_EQ(batch.status, 2) << "the highest status of any line";
    // An unquoted value runs to the end of its line, so "Grace Hopper" needs no quotes, and the
    // "\r" before the newline of the subst line is not part of its text.
    EXPECT_EQ(batch.out, "Ada\nGrace Hopper\n" + directory() + " and 1031\n");
    EXPECT_TRUE(holds(batch.err, "qconfig: line 6: no entry 'Missing'"));
    EXPECT_TRUE(holds(batch.err, "qconfig: line 7: unknown command 'bogus'"));
    EXPECT_TRUE(holds(batch.err, "qconfig: line 10: 'services' cannot be used inside a batch"));
    EXPECT_TRUE(holds(profileText(), "Name=Grace Hopper\n"));

    // The second set comes after the flush, so C=2 gets into the file only if the end of the batch
    // writes once more.
    const Outcome clean = onProfile({"batch"}, "set A/B 1\nflush\nset A/C 2\n");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_TRUE(holds(profileText(), "[A]\nB=1\nC=2\n")) << "flushed at the end";
}

TEST_F(Qconfig, BatchValuesInQuotesAndMissingValues) {
    const Outcome batch = onProfile({"batch"}, "set User/Name\n"
                                               "set User/Language  \n"
                                               "set Quoted/Padded \"\"\n"
                                               "set Quoted/Empty \"  x  \"\n"
                                               "set User/Initials \"A\"L\"\n"
                                               "set User/Nick \"Ada\n");
    EXPECT_EQ(batch.status, 2) << "a set without a value is a usage error";
    EXPECT_TRUE(holds(batch.err, "qconfig: line 1: usage: set KEY VALUE\n"));
    EXPECT_TRUE(holds(batch.err, "qconfig: line 2: usage: set KEY VALUE\n"));
    EXPECT_TRUE(everyLineIsAMessage(batch.err));
    const std::map<std::string, std::string> expected{
        {"User/Name", "Ada"},      // not emptied by line 1
        {"User/Language", "1031"}, // nor by line 2
        {"Quoted/Padded", ""},     // "" is the empty value
        {"Quoted/Empty", "  x  "}, // the blanks between the quotes stay
        {"User/Initials", "A\"L"}, // only the outer pair is removed
        {"User/Nick", "\"Ada"},    // one quote alone is part of the value
    };
    // Every value is read by a process of its own, so this checks what the batch wrote to the file
    // and not what it held in memory.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(onProfile({"get", key}).out, value + "\n") << key;
    }
}

TEST_F(Qconfig, ServicesAsTheLibraryRegistersThem) {
    // No --file is given and no user's profile exists, so success also shows that the command
    // opens none. The whole text is compared, so the order of the services counts as well.
    const Outcome services = run({"services"});
    EXPECT_EQ(services.status, 0);
    EXPECT_EQ(services.out, "com.dorvik.quellon.comp.extensions.INIManager\n"
                            "    com.dorvik.quellon.config.INIManager\n"
                            "com.dorvik.quellon.comp.extensions.ConfigManager\n"
                            "    com.dorvik.quellon.config.ConfigManager\n"
                            "com.dorvik.quellon.comp.extensions.SpecialConfigManager\n"
                            "    com.dorvik.quellon.config.SpecialConfigManager\n");
    EXPECT_EQ(services.err, "") << "no profile is needed";
}

TEST_F(Qconfig, HelpVersionAndLibrary) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // A result of 0 means that the text begins with the usage line; what follows it is left open.
    // The version below is checked the same way, with the library's own number not fixed.
    EXPECT_EQ(help.out.rfind("usage: qconfig [OPTIONS] COMMAND [ARGS]\n", 0), 0u);

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("qconfig (Quellon) 2.0.0\nquellon_config ")) << version.out;

    const Outcome explicitLibrary = run({"--library", QUELLON_COMPONENT_FILE, "services"});
    EXPECT_EQ(explicitLibrary.status, 0);

    const Outcome missing = run({"--library", "/nonexistent/libx.so", "services"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(holds(missing.err, "cannot load the component library: /nonexistent/libx.so"));

    // This library exists but is not a component library, which must be told apart from one that
    // cannot be loaded. Both end with status 3, so the message makes the difference.
    const Outcome notComponent = run({"--library", QUELLON_RUNTIME_FILE, "services"});
    EXPECT_EQ(notComponent.status, 3);
    EXPECT_TRUE(holds(notComponent.err, "is not a Quellon component library"));
}

TEST_F(Qconfig, OutputThatCannotBeWrittenFailsWithItsCause) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"get", "User/Name"}, {"batch"}}) {
        std::vector<std::string> line{"--file", profilePath.string()};
        line.insert(line.end(), args.begin(), args.end());
        // /dev/full can be opened, but every write to it fails for lack of space. Output that is
        // buffered may meet the error as late as the final flush, and the status must still report
        // it. The input gives batch a line that prints something.
        const Outcome full = run(line, "get User/Name\n", "/dev/full");
        EXPECT_EQ(full.status, 3) << args.front();
        // The comparison is exact: the cause is reported once, also by batch, where both a line
        // and the end of the run could notice it.
        EXPECT_EQ(full.err, "qconfig: cannot write to standard output: no space left on device\n");
    }
}

TEST_F(Qconfig, EveryCommandAnswersHelpWithItsUsageAndOpensNothing) {
    // No user's profile exists, and the named file is missing: opening either would fail.
    const std::string missing = (scratch.path() / "missing.ini").string();
    // The names are listed by hand, so a command added to the program has to be added here to be
    // covered.
    for (const char* command : {"get", "resolve", "set", "delete", "rename-section", "list",
                                "merge", "check", "subst", "services", "batch", "watch"}) {
        // The second round names a missing file and adds operands after --help, as in --file
        // MISSING get --help S/E value. Help must win over both, even for commands that take no
        // such operands.
        for (const bool named : {false, true}) {
            std::vector<std::string> args{command, "--help"};
            if (named) {
                args.insert(args.begin(), {"--file", missing});
                args.insert(args.end(), {"S/E", "value"});
            }
            const Outcome help = run(args);
            EXPECT_EQ(help.status, 0) << command << ": " << help.err;
            EXPECT_EQ(help.out.rfind("usage: qconfig [OPTIONS] "s + command, 0), 0u) << help.out;
            EXPECT_TRUE(holds(help.out, "--help")) << command;
            EXPECT_EQ(help.err, "") << command;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Inside a batch --help belongs to its line: it prints the usage, sets nothing and leaves the
    // status at 0.
    const Outcome inBatch = onProfile({"batch"}, "set --help\n");
    EXPECT_EQ(inBatch.status, 0);
    EXPECT_EQ(inBatch.out.rfind("usage: qconfig [OPTIONS] set KEY VALUE\n", 0), 0u);
    EXPECT_EQ(profileText(), sampleProfile);
}

TEST_F(Qconfig, RenameSectionReportsARemovalAndACreationPerEntry) {
    const Outcome renamed = onProfile({"--events", "rename-section", "user", "Person"});
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    // The events come in pairs, entry by entry in the order of the file. The old name is shown as
    // the command spelled it, "user", not as the file has it.
    EXPECT_EQ(renamed.err, "qconfig: event: removed user/Name (was \"Ada\")\n"
                           "qconfig: event: created Person/Name = \"Ada\"\n"
                           "qconfig: event: removed user/Language (was \"1031\")\n"
                           "qconfig: event: created Person/Language = \"1031\"\n");
    // The three lines have nine characters each, newline included, so the first 27 show the new
    // header in the old place with its entry below.
    EXPECT_EQ(profileText().substr(0, 27), "; sample\n[Person]\nName=Ada\n");
    // Merged: the entries that the section held already are no new ones.
    writeFile(profilePath, "[a]\nx=1\ny=2\n[b]\nx=3\n");
    const Outcome merged = onProfile({"--events", "rename-section", "--force", "a", "b"});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "qconfig: event: removed a/x (was \"1\")\n"
                          "qconfig: event: removed a/y (was \"2\")\n"
                          "qconfig: event: created b/y = \"2\"\n");
    // Merging renames the header and moves nothing, so two sections [b] stand in the file, the
    // former [a] first. Only y is new to b, which is why it alone gets a creation event.
    EXPECT_EQ(profileText(), "[b]\nx=1\ny=2\n[b]\nx=3\n");
    const Outcome get = onProfile({"get", "b/x"});
    EXPECT_EQ(get.out, "1\n") << "the copy first in the file is read";
}

TEST_F(Qconfig, MergeShowsNoPasswordAndRefusesFragmentsItWouldNotReadWhole) {
    const std::string secret = "s3cr3t-Value";
    const Outcome merged =
        onProfile({"--events", "merge"}, "[INet]\nmailpassword=" + secret + "\n[User]\nName=Bo\n");
    EXPECT_EQ(merged.status, 0) << merged.err;
    // The test accepts either report for User/Name, since it is about the password; that some
    // event appears shows that the rest of the fragment was merged.
    EXPECT_TRUE(holds(merged.err, "event: created User/Name") ||
                holds(merged.err, "event: changed User/Name from \"Ada\" to \"Bo\""))
        << merged.err;
    // Messages, output and profile are searched in one go, so the password of the fragment may
    // turn up in none of them.
    EXPECT_FALSE(holds(merged.err + merged.out + profileText(), secret));

    struct Refused {
        std::string fragment;
        const char* message;
    };
    // Each fragment carries the secret in or near the faulty line, so a message that quoted the
    // line would give it away. The first one needs the s suffix: a plain literal would end at its
    // NUL byte, and the rest would not reach qconfig.
    for (const Refused& refused : std::vector<Refused>{
             {"[User]\nName=" + secret + "\0x\n"s, "holds a NUL byte"},
             {"Name=" + secret + "\n[User]\n", "line 1: an entry before the first"},
             {"[User]\nName " + secret + "\n", "line 2: a line without '='"},
             {"[User\nName=" + secret + "\n", "line 1: a line beginning with '['"}}) {
        // The merge above changed the profile, so the sample is restored before each fragment to
        // make the comparison below meaningful.
        writeFile(profilePath, sampleProfile);
        const Outcome outcome = onProfile({"merge"}, refused.fragment);
        EXPECT_EQ(outcome.status, 3) << refused.message;
        EXPECT_TRUE(holds(outcome.err, refused.message)) << outcome.err;
        EXPECT_FALSE(holds(outcome.err, secret)) << outcome.err;
        EXPECT_EQ(profileText(), sampleProfile) << "nothing is merged";
    }
    // With an argument the fragment comes from that file instead of standard input, and a file
    // that cannot be read is an error, not an empty fragment.
    const Outcome missing = onProfile({"merge", (scratch.path() / "nowhere.ini").string()});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(holds(missing.err, "cannot read the fragment")) << missing.err;
}

} // namespace
