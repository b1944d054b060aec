// Command is one qconfig command with its options and arguments, taken from the command line or
// from one line of a batch. It checks the options and the number of arguments; what they mean is
// the runner's business. The options of a command may stand anywhere among its arguments until
// "--"; a word that is no option of the command is an argument, so values may begin with "-".
#pragma once

#include "tools/qconfig/CommandOptions.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qconfig {

class Command {
public:
    enum class Kind {
        Get,
        Resolve,
        Set,
        Delete,
        List,
        Subst,
        Services,
        Batch,
        Flush,
        Watch,
        RenameSection,
        Merge,
        Check
    };

    /// The command named by words[0] with the rest as its options and arguments; throws a usage
    /// CommandFailure for an unknown name, a wrong number of arguments, options that do not fit
    /// together, or a command that is not allowed where it stands (services, batch and watch in
    /// a batch, flush outside one, set --stdin in a batch). With --help among the options, the
    /// command is only asked for its usage: its arguments are dropped and nothing is checked.
    [[nodiscard]] static Command fromWords(std::vector<std::string> words, bool inBatch);

    /// The command of one batch line: words separated by blanks, except that the value of set
    /// and the text of subst are the rest of the line after the blanks that follow the key (or
    /// the command). The text of subst may be empty; the value of set may not (a usage failure,
    /// as on the command line), and when it both begins and ends with '"' it is what stands
    /// between them, taken literally ("" is the empty value). The command's options go before
    /// the value (a quoted value is never one); set --stdin is a usage failure, as the batch is
    /// standard input. A trailing CR is dropped. A line that holds a NUL byte is a usage failure
    /// whose message gives the byte's place, not the line. The value is moved out of line.
    [[nodiscard]] static Command fromBatchLine(std::string line);

    /// Whether a batch line holds no command: blank, or a comment beginning with '#'.
    [[nodiscard]] static bool isBlankBatchLine(std::string_view line);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const CommandOptions& options() const { return options_; }
    [[nodiscard]] const std::vector<std::string>& arguments() const { return arguments_; }
    [[nodiscard]] const std::string& argument(std::size_t index) const {
        return arguments_.at(index);
    }
    /// Moves the last argument (the value of set) out of the command, which keeps it empty.
    [[nodiscard]] std::string takeLastArgument();
    /// What "qconfig COMMAND --help" prints.
    [[nodiscard]] std::string usage() const;
    /// Whether the command works on a profile (everything but services, and --help).
    [[nodiscard]] bool needsProfile() const { return kind_ != Kind::Services && !options_.help(); }
    /// Whether the command leaves the profile as it is, so that a reader of its output that goes
    /// away early loses nothing.
    [[nodiscard]] bool readsOnly() const;

private:
    Command(Kind kind, std::string name, CommandOptions options, std::vector<std::string> arguments)
        : kind_(kind)
        , name_(std::move(name))
        , options_(std::move(options))
        , arguments_(std::move(arguments)) {}

    Kind kind_;
    std::string name_;
    CommandOptions options_;
    std::vector<std::string> arguments_;
};

} // namespace qconfig
