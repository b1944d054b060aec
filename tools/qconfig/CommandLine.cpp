/*
 * Turns the words of the command line into the global settings of a run and the one command to
 * carry out. Options are taken from the left until the first word that is not one; that word and
 * all after it go to Command, which reads its own options from them. Rules between options are
 * checked only once all of them are read, so their order does not matter. What breaks a rule here
 * is thrown as a CommandFailure with the usage status.
 */
#include "tools/qconfig/CommandLine.hpp"

#include "tools/qconfig/CommandFailure.hpp"
#include "tools/qconfig/CommandUsage.hpp"

#include "quellon/settings/ApplicationProfile.hpp"
#include "quellon/settings/Error.hpp"

#include <cstring>
#include <vector>

namespace qconfig {

namespace {

/// Throws the usage failure for an option that needs an argument and has none.
[[noreturn]] void missingArgument(const std::string& option) {
    throw CommandFailure(ExitStatus::Usage, "option " + option + " needs an argument");
}

/// The argument of a value option given as "--name=value", "-xvalue" or as the next word;
/// index is moved past what was used.
std::string optionArgument(const std::string& word, const std::string& spelled, int argc,
                           const char* const* argv, int& index) {
    if (word.size() > spelled.size()) {
        // One '=' after the option is dropped, so "-f=x" and "-fx" both give "x", while "--file="
        // gives an empty argument, which checkCombination refuses.
        const std::size_t skip = word[spelled.size()] == '=' ? spelled.size() + 1 : spelled.size();
        return word.substr(skip);
    }
    // The next word is taken whatever it looks like: "--file --create" names a profile called
    // "--create".
    if (index + 1 >= argc) {
        missingArgument(spelled);
    }
    // This leaves index on the argument itself; the loop in parse then steps to the word after it.
    ++index;
    return argv[index];
}

/// Whether word is the option long ("--file") or short ("-f"), alone or with an attached
/// argument ("--file=x", "-fx"); spelled receives the form that matched.
bool isValueOption(const std::string& word, const char* longName, const char* shortName,
                   std::string& spelled) {
    const std::string longForm = longName;
    // The long form must match whole or be followed by '=', so "--files" is not taken for "--file"
    // and ends up as an unknown option.
    if (word == longForm || word.rfind(longForm + "=", 0) == 0) {
        spelled = longForm;
        return true;
    }
    // An option without a short form passes null, which must be tested before rfind reads it.
    if (shortName && word.rfind(shortName, 0) == 0) {
        spelled = shortName;
        return true;
    }
    return false;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine line;
    int index = 1;
    for (; index < argc; ++index) {
        if (std::strcmp(argv[index], "--") == 0) {
            // Steps over the "--", so that the command begins at the next word.
            ++index;
            break;
        }
        if (!line.takeOption(argc, argv, index)) {
            break;
        }
    }
    // This runs before the return for help and version, so "--create --read-only --help" is still
    // a usage failure.
    line.checkCombination();
    if (line.help_ || line.version_) {
        return line;
    }
    // For "qconfig -f a.ini get k", index stands at 3 and the words are "get" and "k". With no
    // words left, fromWords throws; false tells it that this is no batch line, so flush is
    // refused.
    line.command_ = Command::fromWords(std::vector<std::string>(argv + index, argv + argc), false);
    return line;
}

bool CommandLine::takeOption(int argc, const char* const* argv, int& index) {
    const std::string word = argv[index];
    // A lone "-" is not an option, so it ends the options just as a command name does.
    if (word.size() < 2 || word[0] != '-') {
        return false;
    }
    std::string spelled;
    if (isValueOption(word, "--file", "-f", spelled)) {
        // A repeated option overwrites the earlier value, so the last one counts.
        file_ = optionArgument(word, spelled, argc, argv, index);
    } else if (isValueOption(word, "--app", nullptr, spelled)) {
        app_ = optionArgument(word, spelled, argc, argv, index);
    } else if (isValueOption(word, "--library", nullptr, spelled)) {
        library_ = optionArgument(word, spelled, argc, argv, index);
    } else if (word == "--create") {
        create_ = true;
    } else if (word == "--read-only") {
        readOnly_ = true;
    } else if (word == "--events") {
        events_ = true;
    } else if (word == "-h" || word == "--help") {
        help_ = true;
    } else if (word == "--version") {
        version_ = true;
    } else {
        throw CommandFailure(ExitStatus::Usage, "unknown option '" + word + "'");
    }
    return true;
}

void CommandLine::checkCombination() const {
    if (file_ && file_->empty()) {
        throw CommandFailure(ExitStatus::Usage, "--file needs a profile name");
    }
    if (library_ && library_->empty()) {
        throw CommandFailure(ExitStatus::Usage, "--library needs a file name");
    }
    if (create_ && readOnly_) {
        throw CommandFailure(ExitStatus::Usage, "--create and --read-only exclude each other");
    }
    if (file_ && app_) {
        throw CommandFailure(ExitStatus::Usage, "--file and --app exclude each other");
    }
    if (app_) {
        // The library's error is rethrown as a CommandFailure, so that a bad name ends with the
        // usage status like the other checks.
        try {
            quellon::ApplicationProfile::checkName(*app_);
        } catch (const quellon::Error& error) {
            throw CommandFailure(ExitStatus::Usage, std::string("--app: ") + error.what());
        }
    }
    // Either --file or --app satisfies --create, though the message names only --file.
    if (create_ && !file_ && !app_) {
        throw CommandFailure(ExitStatus::Usage,
                             "--create needs --file: the user's own profile is never created");
    }
}

std::string CommandLine::usage() {
    return std::string(
               "usage: qconfig [OPTIONS] COMMAND [ARGS]\n"
               "  -f, --file PROFILE  work on PROFILE through a ConfigManager; without it, the\n"
               "                      user's own profile through SpecialConfigManager\n"
               "  --app NAME          work on the application NAME's own profile,\n"
               "                      $XDG_CONFIG_HOME/NAME/NAME.ini (~/.config when unset); set\n"
               "                      and batch make it (folder 0700, file 0600) when missing\n"
               "  --create            create PROFILE when it does not exist\n"
               "  --read-only         open read-only\n"
               "  --library PATH      the component library to load (default: the one installed\n"
               "                      beside qconfig)\n"
               "  --events            report on standard error every change event received\n"
               "  -h, --help          this text\n"
               "  --version           qconfig's version, then the library's version record\n"
               "COMMANDS (each also takes --help, which prints its usage alone)\n") +
           CommandUsage::all() +
           "EXIT STATUS\n"
           "  0 success, 1 no such key or section (check: a line the profile does not read),\n"
           "  2 usage error, 3 a profile that cannot be opened or written, a refused value, a\n"
           "  value not of --type, or output that cannot be written; 128 + N a batch stopped\n"
           "  by signal N (SIGINT, SIGTERM) after it flushed; 141 a command that changes\n"
           "  nothing whose reader went away (SIGPIPE's number; nothing is said)\n";
}

} // namespace qconfig
