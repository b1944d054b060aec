/*
 * Builds help text from one constant table that pairs a command name with its ready-made lines.
 * One function picks a single row and frames it with a usage line and the --help line; the other
 * strings all rows together without a frame. Both read the same rows, so a command's own help and
 * the general help cannot drift apart. Nothing is cached: a call builds a new string.
 */
#include "tools/qconfig/CommandUsage.hpp"

#include <array>

namespace qconfig {

namespace {

/// A command's name and its lines of usage: the command with its arguments, then its options.
struct Usage {
    // Matched by content, exactly and with regard to letter case; "Get" finds nothing.
    const char* command;
    // Ends with a newline, because the texts are joined without adding one. Commands are indented
    // by two spaces, options by six, and descriptions start after 22 characters; where the left
    // side is too long for that, the description begins on the next line.
    const char* lines;
};

// Adjacent literals in a row join into one string, so no comma may stand between them. The options
// repeat by hand what the shapes table in CommandOptions.cpp accepts, and nothing checks the two
// against each other: a change there needs one here. The size must equal the number of rows, since
// a missing row would leave a null command for the comparison to read.
constexpr std::array<Usage, 13> usages{{
    {"get", "  get KEY             print the value of SECTION/ENTRY\n"
            "      --all           every value of an entry the file repeats, in file order\n"
            "      --default VALUE print VALUE (status 0) when the entry is missing\n"
            "      --type TYPE     bool (true/false), int (decimal) or path (variables\n"
            "                      resolved, ~ expanded); status 3 when the value is none\n"
            "      -z, --null      end the value with NUL, not newline\n"
            "      --section NAME --entry NAME\n"
            "                      the key by its parts, for names holding '/'\n"},
    {"resolve", "  resolve KEY         print the value with its $(...) variables resolved\n"
                "      --section NAME --entry NAME\n"
                "                      the key by its parts, for names holding '/'\n"},
    {"set", "  set KEY VALUE       write the value (entry and section are created when missing)\n"
            "      --stdin         the value is standard input without its final newline (LF\n"
            "                      or CRLF)\n"
            "      --type TYPE     bool or int: check the value and write its canonical form\n"
            "      --section NAME --entry NAME\n"
            "                      the key by its parts, for names holding '/'\n"},
    {"delete", "  delete KEY          delete an entry, or every entry of a section (SECTION); a\n"
               "                      section left with only blank lines loses its header too\n"
               "      --section NAME [--entry NAME]\n"
               "                      the key by its parts, for names holding '/'\n"},
    {"rename-section",
     "  rename-section OLD NEW\n"
     "                      rewrite every header of section OLD to NEW in place; entries\n"
     "                      and comments stay; refused when NEW exists\n"
     "      --force         merge into an existing NEW: the entries of OLD follow those\n"
     "                      of NEW, and of an entry both hold, NEW's is read\n"},
    {"list", "  list [SECTION]      print the section names, or SECTION's entries as ENTRY=VALUE\n"
             "      --all           every entry of the file as SECTION/ENTRY=VALUE\n"
             "      --match GLOB    with --all: the entries whose SECTION/ENTRY matches GLOB\n"
             "                      (*, ?, [...]; any letter case)\n"
             "      --format FORMAT lines (the default) or json\n"
             "      -z, --null      end each item with NUL, not newline\n"
             "      --section NAME  the section by its name, for names holding '/'\n"},
    {"merge", "  merge [FILE|-]      set every entry of the INI fragment FILE (standard input\n"
              "                      without FILE or with -) in one save; sections are made as\n"
              "                      needed\n"
              "      --keep-existing set only the entries the profile does not have yet\n"},
    {"check", "  check               report each line that the profile keeps but does not read,\n"
              "                      as FILE:LINE: what; status 1 when there is one\n"},
    {"subst", "  subst TEXT          print TEXT with its variables resolved\n"},
    {"services", "  services            print each implementation name and, indented below it,\n"
                 "                      its service names, as the library registers them\n"},
    {"batch", "  batch               read commands from standard input, one a line; 'flush' is a\n"
              "                      command there too; a set VALUE in double quotes is what\n"
              "                      stands between them (\"\" is empty); the profile is flushed\n"
              "                      at the end, also when SIGINT or SIGTERM stops the batch\n"},
    {"flush", "  flush               (in a batch) save what the batch changed so far\n"},
    {"watch", "  watch [SECTION[/ENTRY]]\n"
              "                      print each change that others save to the profile as it\n"
              "                      happens, one line each in the --events format (without\n"
              "                      'qconfig: '); without a key, of the sections that exist at\n"
              "                      the start; ends with status 0 on SIGINT, SIGTERM or when\n"
              "                      the profile is deleted\n"},
}};

} // namespace

// synopsis goes into the first line as given and is not compared with the table. With "check" for
// both parameters the text begins "usage: qconfig [OPTIONS] check", continues with the two lines
// of check and ends with the --help line.
std::string CommandUsage::of(std::string_view command, std::string_view synopsis) {
    for (const Usage& usage : usages) {
        if (command == usage.command) {
            // The explicit std::string is needed because a string_view cannot be appended with +;
            // from there on the left side is a std::string, which the literals can join. --help is
            // added here since no row lists it.
            return "usage: qconfig [OPTIONS] " + std::string(synopsis) + "\n" + usage.lines +
                   "      --help          this text\n";
        }
    }
    // An unknown command gives no partial text, not even the usage line, so a caller can tell it
    // by empty().
    return {};
}

// The row order is the printed order, so moving a row moves its command in the general help.
// Neither a heading nor the --help line is added.
std::string CommandUsage::all() {
    std::string lines;
    for (const Usage& usage : usages) {
        lines += usage.lines;
    }
    return lines;
}

} // namespace qconfig
