/*
 * Recognises the options after a command's name from one table of spellings and stores their
 * values in the CommandOptions object. wordsOf, which merely measures, and take, which consumes,
 * both look a word up with findShape and then ask takenBy whether the command accepts it, so they
 * agree on what is an option. A word that fails either step is left to the caller as an argument.
 * A missing or wrong argument ends take with a CommandFailure.
 */
#include "tools/qconfig/CommandOptions.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include <array>
#include <cstring>

namespace qconfig {

namespace {

// Joins a row of shapes to its case in take's switch; a new option needs all three.
enum class Option {
    All,
    Default,
    Type,
    Null,
    Format,
    Stdin,
    Section,
    Entry,
    Help,
    Force,
    KeepExisting,
    Match
};

/// How an option is spelled, whether it takes an argument, and the commands that take it (no
/// command named: every command takes it).
struct OptionShape {
    const char* name;
    const char* shortName;
    Option option;
    bool takesArgument;
    // Unused places are null. --section fills all five, so a sixth command for one option needs a
    // longer array.
    std::array<const char*, 5> commands;
};

// The row count is spelled out: a surplus row does not compile, but a missing one would leave a
// null name, which findShape hands to strlen.
constexpr std::array<OptionShape, 12> shapes{{
    {"--all", nullptr, Option::All, false, {"get", "list"}},
    {"--default", nullptr, Option::Default, true, {"get"}},
    {"--type", nullptr, Option::Type, true, {"get", "set"}},
    {"--null", "-z", Option::Null, false, {"get", "list"}},
    {"--format", nullptr, Option::Format, true, {"list"}},
    {"--stdin", nullptr, Option::Stdin, false, {"set"}},
    {"--section", nullptr, Option::Section, true, {"get", "resolve", "set", "delete", "list"}},
    {"--entry", nullptr, Option::Entry, true, {"get", "resolve", "set", "delete"}},
    {"--help", nullptr, Option::Help, false, {}},
    {"--force", nullptr, Option::Force, false, {"rename-section"}},
    {"--keep-existing", nullptr, Option::KeepExisting, false, {"merge"}},
    {"--match", nullptr, Option::Match, true, {"list"}},
}};

/// Whether the option may follow the command.
bool takenBy(const OptionShape& shape, const std::string& command) {
    if (shape.commands.front() == nullptr) {
        return true;
    }
    for (const char* name : shape.commands) {
        // Trailing places may be null, and comparing a std::string with a null pointer is
        // undefined.
        if (name != nullptr && command == name) {
            return true;
        }
    }
    return false;
}

/// The shape that word spells ("--name", "--name=value" or the short name), or null; attached
/// receives the argument after "=".
const OptionShape* findShape(const std::string& word, std::optional<std::string>& attached) {
    for (const OptionShape& shape : shapes) {
        const std::size_t length = std::strlen(shape.name);
        if (word == shape.name || (shape.shortName && word == shape.shortName)) {
            return &shape;
        }
        // The '=' must stand right after the name, so "--types=int" does not match "--type". Flags
        // are excluded, which makes "--all=x" an argument and not an option.
        if (shape.takesArgument && word.compare(0, length, shape.name) == 0 &&
            word.size() > length && word[length] == '=') {
            // For "--type=int" length is 6 and the value starts at 7: "int". "--default=" gives an
            // empty string, which still counts as an argument given.
            attached = word.substr(length + 1);
            return &shape;
        }
    }
    return nullptr;
}

CommandOptions::Type typeNamed(const std::string& name, const std::string& command) {
    if (name == "bool") {
        return CommandOptions::Type::Bool;
    }
    if (name == "int") {
        return CommandOptions::Type::Int;
    }
    if (name == "path" && command == "get") {
        return CommandOptions::Type::Path;
    }
    throw CommandFailure(ExitStatus::Usage,
                         "--type of " + command + " is " +
                             (command == "get" ? "bool, int or path" : "bool or int") + ", not '" +
                             name + "'");
}

} // namespace

std::size_t CommandOptions::wordsOf(const std::string& command, const std::string& word) {
    std::optional<std::string> argument;
    const OptionShape* shape = findShape(word, argument);
    if (shape == nullptr || !takenBy(*shape, command)) {
        return 0;
    }
    // "--default x" gives 2 and "--default=x" gives 1; whether the second word exists is checked
    // in take, not here.
    return shape->takesArgument && !argument ? 2 : 1;
}

bool CommandOptions::take(const std::string& command, const std::vector<std::string>& words,
                          std::size_t& index) {
    std::optional<std::string> argument;
    const OptionShape* shape = findShape(words[index], argument);
    if (shape == nullptr || !takenBy(*shape, command)) {
        return false;
    }
    if (shape->takesArgument && !argument) {
        if (index + 1 >= words.size()) {
            throw CommandFailure(ExitStatus::Usage,
                                 std::string("option ") + shape->name + " needs an argument");
        }
        // index ends on the argument, not behind it, so one more step reaches the next word, just
        // as after a flag. The word is taken even when it begins with '-'.
        argument = words[++index];
    }
    // A repeated option overwrites its earlier value, so the last one counts. The cases that
    // dereference argument belong to rows with takesArgument set, so it is filled by now.
    switch (shape->option) {
    case Option::All:
        all_ = true;
        break;
    case Option::Default:
        default_ = argument;
        break;
    case Option::Type:
        type_ = typeNamed(*argument, command);
        break;
    case Option::Null:
        null_ = true;
        break;
    case Option::Format:
        if (*argument != "json" && *argument != "lines") {
            throw CommandFailure(ExitStatus::Usage,
                                 "--format is json or lines, not '" + *argument + "'");
        }
        json_ = *argument == "json";
        break;
    case Option::Stdin:
        stdin_ = true;
        break;
    case Option::Section:
        section_ = argument;
        break;
    case Option::Entry:
        entry_ = argument;
        break;
    case Option::Help:
        help_ = true;
        break;
    case Option::Force:
        force_ = true;
        break;
    case Option::KeepExisting:
        keepExisting_ = true;
        break;
    case Option::Match:
        match_ = argument;
        break;
    }
    return true;
}

} // namespace qconfig
