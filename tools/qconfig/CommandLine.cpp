#include "tools/qconfig/CommandLine.hpp"

#include "tools/qconfig/CommandFailure.hpp"

#include "settings/ApplicationProfile.hpp"
#include "settings/Error.hpp"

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
        const std::size_t skip = word[spelled.size()] == '=' ? spelled.size() + 1 : spelled.size();
        return word.substr(skip);
    }
    if (index + 1 >= argc) {
        missingArgument(spelled);
    }
    ++index;
    return argv[index];
}

/// Whether word is the option long ("--file") or short ("-f"), alone or with an attached
/// argument ("--file=x", "-fx"); spelled receives the form that matched.
bool isValueOption(const std::string& word, const char* longName, const char* shortName,
                   std::string& spelled) {
    const std::string longForm = longName;
    if (word == longForm || word.rfind(longForm + "=", 0) == 0) {
        spelled = longForm;
        return true;
    }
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
            ++index;
            break;
        }
        if (!line.takeOption(argc, argv, index)) {
            break;
        }
    }
    line.checkCombination();
    if (line.help_ || line.version_) {
        return line;
    }
    line.command_ = Command::fromWords(std::vector<std::string>(argv + index, argv + argc), false);
    return line;
}

bool CommandLine::takeOption(int argc, const char* const* argv, int& index) {
    const std::string word = argv[index];
    if (word.size() < 2 || word[0] != '-') {
        return false;
    }
    std::string spelled;
    if (isValueOption(word, "--file", "-f", spelled)) {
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
        try {
            quellon::ApplicationProfile::checkName(*app_);
        } catch (const quellon::Error& error) {
            throw CommandFailure(ExitStatus::Usage, std::string("--app: ") + error.what());
        }
    }
    if (create_ && !file_ && !app_) {
        throw CommandFailure(ExitStatus::Usage,
                             "--create needs --file: the user's own profile is never created");
    }
}

const char* CommandLine::usage() {
    return "usage: qconfig [OPTIONS] COMMAND [ARGS]\n"
           "  -f, --file PROFILE  work on PROFILE through a ConfigManager; without it, the user's\n"
           "                      own profile through SpecialConfigManager\n"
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
           "COMMANDS\n"
           "  get KEY             print the value of SECTION/ENTRY\n"
           "      --all           every value of an entry the file repeats, in file order\n"
           "      --default VALUE print VALUE (status 0) when the entry is missing\n"
           "      --type TYPE     bool (true/false), int (decimal) or path (variables\n"
           "                      resolved, ~ expanded); status 3 when the value is none\n"
           "  resolve KEY         print the value with its $(...) variables resolved\n"
           "  set KEY VALUE       write the value (entry and section are created when missing)\n"
           "      --stdin         the value is standard input without its final newline\n"
           "      --type TYPE     bool or int: check the value and write its canonical form\n"
           "  delete KEY          delete an entry, or every entry of a section (SECTION); a\n"
           "                      section left with only blank lines loses its header too\n"
           "  list [SECTION]      print the section names, or SECTION's entries as ENTRY=VALUE\n"
           "      --all           every entry of the file as SECTION/ENTRY=VALUE\n"
           "      --format FORMAT lines (the default) or json\n"
           "  subst TEXT          print TEXT with its variables resolved\n"
           "  services            print each implementation name and, indented below it, its\n"
           "                      service names, as the library registers them\n"
           "  batch               read commands from standard input, one a line; 'flush' is a\n"
           "                      command there too; a set VALUE in double quotes is what\n"
           "                      stands between them (\"\" is empty); the profile is flushed\n"
           "                      at the end, also when SIGINT or SIGTERM stops the batch\n"
           "  watch [SECTION[/ENTRY]]\n"
           "                      print each change that others save to the profile as it\n"
           "                      happens, one line each in the --events format (without\n"
           "                      'qconfig: '); without a key, of the sections that exist at\n"
           "                      the start; ends with status 0 on SIGINT, SIGTERM or when the\n"
           "                      profile is deleted, with 3 when its output is closed\n"
           "COMMAND OPTIONS (after the command's name, until '--')\n"
           "  -z, --null          end each item printed by get and list with NUL, not newline\n"
           "  --section NAME      with --entry NAME: the key of get, resolve, set and delete\n"
           "                      (delete and list take --section alone), for names holding '/'\n"
           "EXIT STATUS\n"
           "  0 success, 1 no such key or section, 2 usage error, 3 a profile that cannot be\n"
           "  opened or written, a refused value, a value not of --type, or output that cannot\n"
           "  be written; 128 + N a batch stopped by signal N (SIGINT, SIGTERM) after it flushed\n";
}

} // namespace qconfig
