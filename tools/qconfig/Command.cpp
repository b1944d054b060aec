#include "tools/qconfig/Command.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/CommandUsage.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace qconfig {

namespace {

/// How the last argument of a batch line is taken.
enum class LastArgument {
    /// A word, like the others.
    Word,
    /// The rest of the line as it stands, possibly empty (the text of subst).
    Text,
    /// The rest of the line, which must not be empty; double quotes around it are removed (the
    /// value of set).
    Value,
};

/// How a command is spelled, how many arguments it takes, and its usage for the message about a
/// wrong number of them.
struct CommandShape {
    const char* name;
    Command::Kind kind;
    std::size_t fewest;
    std::size_t most;
    LastArgument last;
    const char* usage;
};

constexpr std::array<CommandShape, 13> shapes{{
    {"get", Command::Kind::Get, 1, 1, LastArgument::Word, "get KEY"},
    {"resolve", Command::Kind::Resolve, 1, 1, LastArgument::Word, "resolve KEY"},
    {"set", Command::Kind::Set, 2, 2, LastArgument::Value, "set KEY VALUE"},
    {"delete", Command::Kind::Delete, 1, 1, LastArgument::Word, "delete KEY"},
    {"list", Command::Kind::List, 0, 1, LastArgument::Word, "list [SECTION]"},
    {"subst", Command::Kind::Subst, 1, 1, LastArgument::Text, "subst TEXT"},
    {"services", Command::Kind::Services, 0, 0, LastArgument::Word, "services"},
    {"batch", Command::Kind::Batch, 0, 0, LastArgument::Word, "batch"},
    {"flush", Command::Kind::Flush, 0, 0, LastArgument::Word, "flush"},
    {"watch", Command::Kind::Watch, 0, 1, LastArgument::Word, "watch [SECTION[/ENTRY]]"},
    {"rename-section", Command::Kind::RenameSection, 2, 2, LastArgument::Word,
     "rename-section OLD NEW"},
    {"merge", Command::Kind::Merge, 0, 1, LastArgument::Word, "merge [FILE|-]"},
    {"check", Command::Kind::Check, 0, 0, LastArgument::Word, "check"},
}};

constexpr const char* blanks = " \t";

/// The shape of the command called name; throws a usage failure when there is none.
const CommandShape& findShape(const std::string& name) {
    for (const CommandShape& shape : shapes) {
        if (name == shape.name) {
            return shape;
        }
    }
    throw CommandFailure(ExitStatus::Usage, "unknown command '" + name + "'");
}

/// Whether the command names its key with --section (and --entry) instead of a KEY argument.
bool namesKeyByOption(const CommandOptions& options) {
    return options.section().has_value();
}

/// The fewest and most arguments of the command with these options.
std::pair<std::size_t, std::size_t> argumentRange(const CommandShape& shape,
                                                  const CommandOptions& options) {
    std::size_t fewest = shape.fewest;
    std::size_t most = shape.most;
    const std::size_t saved =
        (namesKeyByOption(options) ? 1U : 0U) +
        (shape.kind == Command::Kind::Set && options.fromStandardInput() ? 1U : 0U);
    if (shape.kind == Command::Kind::List && (options.all() || options.section())) {
        return {0, 0};
    }
    fewest -= std::min(fewest, saved);
    most -= std::min(most, saved);
    return {fewest, most};
}

/// Throws a usage failure for options that do not fit together or with the arguments.
void checkOptions(const CommandShape& shape, const CommandOptions& options, bool inBatch) {
    const auto fail = [](const std::string& message) {
        throw CommandFailure(ExitStatus::Usage, message);
    };
    if (options.entry() && !options.section()) {
        fail("--entry needs --section");
    }
    const bool needsEntry = shape.kind == Command::Kind::Get ||
                            shape.kind == Command::Kind::Resolve ||
                            shape.kind == Command::Kind::Set;
    if (needsEntry && options.section() && !options.entry()) {
        fail(std::string(shape.name) + " --section needs --entry too");
    }
    if (options.section() && options.section()->empty()) {
        fail("--section needs a section name");
    }
    if (options.entry() && options.entry()->empty()) {
        fail("--entry needs an entry name");
    }
    if (shape.kind == Command::Kind::List && options.all() && options.section()) {
        fail("list --all lists every section; it takes no section");
    }
    if (options.match() && !options.all()) {
        fail("--match needs --all");
    }
    if (options.json() && options.null()) {
        fail("--format=json and -z exclude each other");
    }
    if (options.fromStandardInput() && inBatch) {
        fail("set --stdin cannot be used inside a batch, whose standard input is the batch; "
             "quote the value to set it literally");
    }
}
/// Throws a usage failure when the command may not stand where it was given.
void checkPlace(const CommandShape& shape, bool inBatch) {
    const bool batchOnly = shape.kind == Command::Kind::Flush;
    const bool topOnly = shape.kind == Command::Kind::Services ||
                         shape.kind == Command::Kind::Batch || shape.kind == Command::Kind::Watch ||
                         shape.kind == Command::Kind::Merge;
    if (inBatch && topOnly) {
        throw CommandFailure(ExitStatus::Usage,
                             std::string("'") + shape.name + "' cannot be used inside a batch");
    }
    if (!inBatch && batchOnly) {
        throw CommandFailure(ExitStatus::Usage,
                             std::string("'") + shape.name + "' is a command of batch only");
    }
}

/// Position of the first character at or after start that is not a blank, or npos.
std::size_t skipBlanks(const std::string& line, std::size_t start) {
    return start >= line.size() ? std::string::npos : line.find_first_not_of(blanks, start);
}

/// The next word of line from position at (moved past it), or "" at the end of the line.
std::string nextWord(const std::string& line, std::size_t& at) {
    at = skipBlanks(line, at);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t end = line.find_first_of(blanks, at);
    std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
    return word;
}

/// The rest of line from position at, after the blanks there, taken as kind says; none when a
/// value is missing. The rest is moved out of line, not copied: line is spent.
std::optional<std::string> restOfLine(std::string& line, std::size_t at, LastArgument kind) {
    const std::size_t start = skipBlanks(line, at);
    if (start == std::string::npos) {
        return kind == LastArgument::Value ? std::nullopt : std::optional<std::string>("");
    }
    line.erase(0, start);
    if (kind == LastArgument::Value && line.size() >= 2 && line.front() == '"' &&
        line.back() == '"') {
        line.pop_back();
        line.erase(0, 1);
    }
    return std::move(line);
}

/// Appends the rest of line from position at, taken as kind says, to words after a "--", so that
/// it is an argument whatever it looks like; nothing when a value is missing. line is spent.
void takeRest(std::string& line, std::size_t at, LastArgument kind,
              std::vector<std::string>& words) {
    std::optional<std::string> rest = restOfLine(line, at, kind);
    if (!rest) {
        return;
    }
    words.push_back("--");
    words.push_back(std::move(*rest));
}

/// Whether the next word of line from position at is an option of the command.
bool startsWithOption(const std::string& line, std::size_t at, const std::string& command) {
    return CommandOptions::wordsOf(command, nextWord(line, at)) > 0;
}

/// Throws a usage failure when the line holds a NUL byte, which no name, value or text can carry.
/// The message gives its place, not the line, which may hold a password.
void checkNoNul(std::string_view line) {
    const std::size_t at = line.find('\0');
    if (at != std::string_view::npos) {
        throw CommandFailure(ExitStatus::Usage, "a batch line cannot hold a NUL byte (byte " +
                                                    std::to_string(at + 1) + ")");
    }
}

/// The line without one trailing CR, so that batch files with CRLF line ends work.
std::string_view withoutCarriageReturn(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

} // namespace

Command Command::fromWords(std::vector<std::string> words, bool inBatch) {
    if (words.empty()) {
        throw CommandFailure(ExitStatus::Usage, "no command given");
    }
    const CommandShape& shape = findShape(words.front());
    checkPlace(shape, inBatch);
    CommandOptions options;
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < words.size(); ++index) {
        if (!optionsEnded && words[index] == "--") {
            optionsEnded = true;
        } else if (optionsEnded || !options.take(shape.name, words, index)) {
            arguments.push_back(std::move(words[index]));
        }
    }
    if (options.help()) {
        // The usage is all that is asked for: the arguments do not count.
        return Command(shape.kind, shape.name, std::move(options), {});
    }
    checkOptions(shape, options, inBatch);
    const auto [fewest, most] = argumentRange(shape, options);
    if (arguments.size() < fewest || arguments.size() > most) {
        throw CommandFailure(ExitStatus::Usage, "usage: " + std::string(shape.usage));
    }
    return Command(shape.kind, shape.name, std::move(options), std::move(arguments));
}

Command Command::fromBatchLine(std::string line) {
    line.resize(withoutCarriageReturn(line).size());
    checkNoNul(line);
    std::size_t at = 0;
    std::vector<std::string> words{nextWord(line, at)};
    const CommandShape& shape = findShape(words.front());
    std::size_t positional = 0;
    std::size_t pendingArgument = 0; // words still owed to an option's argument
    bool keyByOption = false;
    while (true) {
        const std::size_t restAfter = shape.most - 1 - (keyByOption ? 1 : 0);
        if (shape.last != LastArgument::Word && pendingArgument == 0 && positional == restAfter &&
            !startsWithOption(line, at, shape.name)) {
            takeRest(line, at, shape.last, words);
            break;
        }
        std::string word = nextWord(line, at);
        if (word.empty()) {
            break;
        }
        if (pendingArgument > 0) {
            --pendingArgument;
        } else if (const std::size_t taken = CommandOptions::wordsOf(shape.name, word)) {
            pendingArgument = taken - 1;
            keyByOption = keyByOption || word.starts_with("--section");
        } else {
            ++positional;
        }
        words.push_back(std::move(word));
    }
    return fromWords(std::move(words), true);
}

bool Command::isBlankBatchLine(std::string_view rawLine) {
    const std::string_view line = withoutCarriageReturn(rawLine);
    const std::size_t first = line.find_first_not_of(blanks);
    return first == std::string_view::npos || line[first] == '#';
}

std::string Command::usage() const {
    return CommandUsage::of(name_, findShape(name_).usage);
}

bool Command::readsOnly() const {
    switch (kind_) {
    case Kind::Set:
    case Kind::Delete:
    case Kind::Batch:
    case Kind::Flush:
    case Kind::RenameSection:
    case Kind::Merge:
        return options_.help();
    default:
        return true;
    }
}

std::string Command::takeLastArgument() {
    return std::move(arguments_.back());
}

} // namespace qconfig
