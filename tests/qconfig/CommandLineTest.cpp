// qconfig's command line and batch lines taken apart.
#include "tools/qconfig/CommandLine.hpp"
#include "tools/qconfig/CommandFailure.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qconfig::Command;
using qconfig::CommandFailure;
using qconfig::CommandLine;
using namespace std::string_literals;

/// Parses the words as qconfig's arguments (the program name is added).
CommandLine parse(std::vector<std::string> words) {
    words.insert(words.begin(), "qconfig");
    std::vector<const char*> argv;
    for (const auto& word : words) {
        // argv holds pointers into the strings of words, so words must be complete before this
        // loop and stay unchanged until the parse is over; an insertion in between could move the
        // strings and leave the pointers dangling.
        argv.push_back(word.c_str());
    }
    // The result is read after words and argv are gone, so a CommandLine must own the texts it
    // keeps and not point into its arguments.
    return CommandLine::parse(static_cast<int>(argv.size()), argv.data());
}

struct GoodLine {
    std::vector<std::string> words;
    std::optional<std::string> file;
    std::optional<std::string> library;
    std::string command;
    std::vector<std::string> arguments;
};

/// The words of a command line, for test names.
void printWords(const std::vector<std::string>& words, std::ostream* os) {
    for (const auto& word : words) {
        *os << word << ' ';
    }
}

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand beside
// GoodLine; without it a failing case would be shown as raw bytes.
void PrintTo(const GoodLine& c, std::ostream* os) {
    printWords(c.words, os);
}

class GoodCommandLine : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodCommandLine, GivesOptionsAndCommand) {
    const GoodLine& c = GetParam();
    const CommandLine line = parse(c.words);
    EXPECT_EQ(line.file(), c.file);
    EXPECT_EQ(line.library(), c.library);
    ASSERT_TRUE(line.command().has_value());
    EXPECT_EQ(line.command()->name(), c.command);
    EXPECT_EQ(line.command()->arguments(), c.arguments);
}

// The file option is accepted as -f a.ini, -fa.ini, --file a.ini and --file=a.ini. In the last
// case the first "--" ends qconfig's own options and the second ends those of subst, so both
// disappear and --help is left as the one argument.
INSTANTIATE_TEST_SUITE_P(
    Forms, GoodCommandLine,
    testing::Values(
        GoodLine{{"get", "S/E"}, std::nullopt, std::nullopt, "get", {"S/E"}},
        GoodLine{{"-f", "a.ini", "get", "S/E"}, "a.ini", std::nullopt, "get", {"S/E"}},
        GoodLine{{"-fa.ini", "list"}, "a.ini", std::nullopt, "list", {}},
        GoodLine{{"--file=a.ini", "list", "S"}, "a.ini", std::nullopt, "list", {"S"}},
        GoodLine{
            {"--file", "a.ini", "--library", "x.so", "services"}, "a.ini", "x.so", "services", {}},
        // Everything after the command is an argument, even when it looks like an option.
        GoodLine{{"-f", "a.ini", "set", "S/E", "-f"}, "a.ini", std::nullopt, "set", {"S/E", "-f"}},
        GoodLine{
            {"--", "subst", "--", "--help"}, std::nullopt, std::nullopt, "subst", {"--help"}}));

struct BadLine {
    std::vector<std::string> words;
    const char* message;
};

void PrintTo(const BadLine& c, std::ostream* os) {
    printWords(c.words, os);
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsAUsageError) {
    try {
        (void)parse(GetParam().words);
        // FAIL records the failure and returns from the test without throwing a CommandFailure, so
        // the handler below cannot mistake it for the expected error.
        FAIL() << "accepted";
    } catch (const CommandFailure& failure) {
        EXPECT_EQ(failure.status(), qconfig::ExitStatus::Usage);
        EXPECT_NE(std::string(failure.what()).find(GetParam().message), std::string::npos)
            << failure.what();
    }
}

// Too few and too many arguments get the same answer, the usage of the command: get alone and get
// a b both lead to "get KEY". The last case gives -f so that --create has its --file, and the
// clash with --read-only is the error that remains.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadCommandLine,
    testing::Values(BadLine{{}, "no command"}, BadLine{{"-f"}, "needs an argument"},
                    BadLine{{"--file="}, "needs a profile"},
                    BadLine{{"--bogus", "list"}, "--bogus"},
                    BadLine{{"frobnicate"}, "unknown command"}, BadLine{{"get"}, "get KEY"},
                    BadLine{{"get", "a", "b"}, "get KEY"}, BadLine{{"set", "S/E"}, "set KEY VALUE"},
                    BadLine{{"list", "a", "b"}, "list [SECTION]"}, BadLine{{"flush"}, "batch only"},
                    BadLine{{"services", "x"}, "services"},
                    BadLine{{"watch", "a", "b"}, "watch [SECTION[/ENTRY]]"},
                    BadLine{{"rename-section", "a"}, "rename-section OLD NEW"},
                    BadLine{{"merge", "a", "b"}, "merge [FILE|-]"},
                    BadLine{{"check", "x"}, "usage: check"},
                    BadLine{{"get", "--force", "S/E"}, "get KEY"},
                    BadLine{{"--create", "list"}, "--create needs --file"},
                    BadLine{{"-f", "a", "--create", "--read-only", "list"}, "exclude"}));

// A line without a command is otherwise refused with "no command". After --version command() is
// empty, so code that uses a CommandLine has to look at help() and version() before it
// dereferences the command.
TEST(CommandLine, HelpAndVersionNeedNoCommand) {
    EXPECT_TRUE(parse({"--help"}).help());
    EXPECT_TRUE(parse({"-h"}).help());
    EXPECT_TRUE(parse({"--version"}).version());
    EXPECT_FALSE(parse({"--version"}).command().has_value());
}

struct BatchCase {
    std::string line;
    std::string command;
    std::vector<std::string> arguments;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    for (const char ch : c.line) {
        *os << (ch == '\r' ? std::string("\\r") : std::string(1, ch));
    }
}

class BatchLine : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchLine, SplitsIntoCommand) {
    const Command command = Command::fromBatchLine(GetParam().line);
    EXPECT_EQ(command.name(), GetParam().command);
    EXPECT_EQ(command.arguments(), GetParam().arguments);
}

// The value of set runs to the end of the line, so the blanks inside and after its two words stay,
// while get drops those around its key. A carriage return at the end goes before the quotes are
// judged: "x" with a carriage return gives x, but "x" with a blank keeps its quotes. A lone double
// quote cannot be both ends of a value, and four in a row lose only the outer pair.
INSTANTIATE_TEST_SUITE_P(
    Lines, BatchLine,
    testing::Values(BatchCase{"get S/E", "get", {"S/E"}}, BatchCase{"  get\tS/E  ", "get", {"S/E"}},
                    BatchCase{"set S/E two  words ", "set", {"S/E", "two  words "}},
                    BatchCase{"set S/E a=b/c", "set", {"S/E", "a=b/c"}},
                    // A value in double quotes is what stands between them, taken literally.
                    BatchCase{"set S/E \"\"", "set", {"S/E", ""}},
                    BatchCase{"set S/E \"  x  \"", "set", {"S/E", "  x  "}},
                    BatchCase{"set S/E \"a\"b\"", "set", {"S/E", "a\"b"}},
                    BatchCase{"set S/E \"\"\"\"", "set", {"S/E", "\"\""}},
                    BatchCase{"set S/E \"x\"\r", "set", {"S/E", "x"}},
                    // Unless the value both begins and ends with a quote, it stays as it is.
                    BatchCase{"set S/E \"", "set", {"S/E", "\""}},
                    BatchCase{"set S/E \"x", "set", {"S/E", "\"x"}},
                    BatchCase{"set S/E x\"", "set", {"S/E", "x\""}},
                    BatchCase{"set S/E \"x\" ", "set", {"S/E", "\"x\" "}},
                    // The text of subst is never unquoted, and may be empty.
                    BatchCase{"subst \"$(user)\"", "subst", {"\"$(user)\""}},
                    BatchCase{"subst", "subst", {""}},
                    BatchCase{"subst $(user)  and $(prog)", "subst", {"$(user)  and $(prog)"}},
                    BatchCase{"list\r", "list", {}}, BatchCase{"flush", "flush", {}}));

// line is a std::string and not a C string because some cases hold a NUL byte, which would cut a C
// string short.
struct RefusedCase {
    std::string line;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const char ch : c.line) {
        *os << (ch == '\0' ? std::string("\\0") : std::string(1, ch));
    }
}

class RefusedBatchLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBatchLine, IsAUsageErrorWithItsCause) {
    try {
        (void)Command::fromBatchLine(GetParam().line);
        FAIL() << "accepted";
    } catch (const CommandFailure& failure) {
        EXPECT_EQ(failure.status(), qconfig::ExitStatus::Usage);
        EXPECT_NE(failure.message().find(GetParam().message), std::string::npos)
            << failure.message();
    }
}

// The byte's place counts from 1 over the whole line, command included: six characters stand
// before the NUL in the get case, so it is byte 7, and 24 (3 + 1 + 17 + 1 + 2) in the set case, so
// it is byte 25. The s suffix on these literals keeps the NUL and what follows it. Blanks after
// the key are no value, so they do not save a set line from its usage error.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedBatchLine,
    testing::Values(RefusedCase{"services", "cannot be used inside a batch"},
                    RefusedCase{"batch", "cannot be used inside a batch"},
                    RefusedCase{"watch", "cannot be used inside a batch"},
                    RefusedCase{"merge f.ini", "cannot be used inside a batch"},
                    RefusedCase{"get", "usage: get KEY"}, RefusedCase{"get a b", "usage: get KEY"},
                    RefusedCase{"nonsense", "unknown command"},
                    // As on the command line, set needs a value; "" is the empty one.
                    RefusedCase{"set S/E", "usage: set KEY VALUE"},
                    RefusedCase{"set S/E \t \r", "usage: set KEY VALUE"},
                    // The byte's place is in the message, not the line (it may hold a password).
                    RefusedCase{"get S/\0E"s, "NUL byte (byte 7)"},
                    RefusedCase{"set INet/MailPassword se\0cret"s, "NUL byte (byte 25)"},
                    RefusedCase{"\0"s, "NUL byte (byte 1)"}));

// A line ended by a carriage return and a newline leaves the carriage return behind, so that alone
// counts as blank. A # opens a comment only as the first character after any blanks; further on it
// belongs to the command.
TEST(BatchLine, BlankLinesAndComments) {
    EXPECT_TRUE(Command::isBlankBatchLine("   \t"));
    EXPECT_TRUE(Command::isBlankBatchLine("  # a comment"));
    EXPECT_TRUE(Command::isBlankBatchLine("\r"));
    EXPECT_FALSE(Command::isBlankBatchLine("get S/E # not a comment"));
}

} // namespace

namespace {

/// The options and arguments of a parsed command, as one text for comparison.
std::string describe(const Command& command) {
    // The options come out in the fixed order of these lines, whatever order the command had, and
    // an option not given adds nothing; the expected texts of the cases have to follow the same
    // order.
    const qconfig::CommandOptions& options = command.options();
    std::string text = command.name();
    text += options.all() ? " all" : "";
    text += options.defaultValue() ? " default=" + *options.defaultValue() : "";
    // The type appears as the number of its enumerator, int as 1 and path as 2 in the cases below,
    // so reordering that enumeration changes the expected texts.
    text += options.type() ? " type=" + std::to_string(static_cast<int>(*options.type())) : "";
    text += options.null() ? " null" : "";
    text += options.json() ? " json" : "";
    text += options.fromStandardInput() ? " stdin" : "";
    text += options.section() ? " section=" + *options.section() : "";
    text += options.entry() ? " entry=" + *options.entry() : "";
    for (const std::string& argument : command.arguments()) {
        text += " [" + argument + "]";
    }
    return text;
}

TEST(CommandOptions, FollowTheCommandOnTheCommandLineAndInABatch) {
    struct Case {
        std::vector<std::string> words;
        const char* batchLine; ///< the same command as a batch line, or null
        const char* parsed;
    };
    // --default takes the next word even when it starts with a dash, so -1 is its value, and -x/y,
    // which is no option of get, is taken as the key. With --section and --entry no key word is
    // expected: the rest of the batch line, v w, is the value, which the command line must pass as
    // one word.
    const Case cases[] = {
        {{"get", "--all", "-z", "S/E"}, "get --all -z S/E", "get all null [S/E]"},
        {{"get", "--default", "-1", "S/E"}, "get --default -1 S/E", "get default=-1 [S/E]"},
        {{"get", "--type=path", "S/E"}, "get --type path S/E", "get type=2 [S/E]"},
        {{"set", "S/E", "--stdin"}, nullptr, "set stdin [S/E]"},
        {{"set", "--type", "int", "S/E", "-5"}, "set --type int S/E -5", "set type=1 [S/E] [-5]"},
        // After "--", and in a batch after the key, everything is the value.
        {{"set", "S/E", "--", "--stdin"}, "set S/E \"--stdin\"", "set [S/E] [--stdin]"},
        {{"set", "S/E", "--all"}, "set S/E --all", "set [S/E] [--all]"},
        {{"set", "--section", "a/b", "--entry", "k", "v w"},
         "set --section a/b --entry k v w",
         "set section=a/b entry=k [v w]"},
        {{"list", "--all", "--format=json"}, "list --all --format json", "list all json"},
        {{"list", "--section", "a/b"}, "list --section=a/b", "list section=a/b"},
        {{"delete", "--section", "a/b", "--entry", "k"}, nullptr, "delete section=a/b entry=k"},
        {{"get", "-x/y"}, "get -x/y", "get [-x/y]"},
    };
    for (const Case& item : cases) {
        std::vector<std::string> words = item.words;
        EXPECT_EQ(describe(*parse(words).command()), item.parsed) << item.parsed;
        if (item.batchLine) {
            EXPECT_EQ(describe(Command::fromBatchLine(item.batchLine)), item.parsed)
                << item.batchLine;
        }
    }
}

TEST(CommandOptions, WrongCombinationsAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // What is accepted depends on the command: get takes three types and set only two. --section
    // and --entry name a key only as a pair, though list takes --section alone in the test above.
    // set S/E --stdin v would give the value twice and is refused.
    const Case cases[] = {
        {{"get", "--type=float", "S/E"}, "bool, int or path"},
        {{"set", "--type=path", "S/E", "v"}, "bool or int"},
        {{"list", "--format=xml"}, "json or lines"},
        {{"list", "--format=json", "-z"}, "exclude each other"},
        {{"list", "--all", "S"}, "usage: list [SECTION]"},
        {{"get", "--entry", "k", "S/E"}, "--entry needs --section"},
        {{"get", "--section", "S"}, "needs --entry"},
        {{"get", "--default"}, "needs an argument"},
        {{"set", "S/E", "--stdin", "v"}, "usage: set KEY VALUE"},
        {{"resolve", "--all", "S/E"}, "usage: resolve KEY"},
        {{"list", "--match", "*", "S"}, "--match needs --all"},
        {{"list", "--all", "--match"}, "needs an argument"},
    };
    for (const Case& item : cases) {
        try {
            (void)parse(item.words);
            // ADD_FAILURE notes the failure and goes on, so one wrongly accepted case does not
            // hide the cases after it.
            ADD_FAILURE() << item.message << ": accepted";
        } catch (const CommandFailure& failure) {
            EXPECT_EQ(failure.status(), qconfig::ExitStatus::Usage);
            EXPECT_NE(failure.message().find(item.message), std::string::npos) << failure.message();
        }
    }
    // In a batch, --stdin after the key is refused and not taken as the value the way --all is; a
    // value spelled so has to stand in quotes, as in the test above.
    EXPECT_THROW((void)Command::fromBatchLine("set S/E --stdin"), CommandFailure)
        << "the batch is standard input";
}

} // namespace
