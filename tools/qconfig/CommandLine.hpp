// CommandLine is qconfig's command line taken apart: the options, which come before the command,
// and the command with its arguments. Everything after the command name is an argument, so values
// may begin with '-'; "--" ends the options explicitly.
#pragma once

#include "tools/qconfig/Command.hpp"

#include <optional>
#include <string>

namespace qconfig {

class CommandLine {
public:
    /// Parses argv; throws a usage CommandFailure for an unknown option, a missing option
    /// argument, options that do not fit together, or a missing or malformed command.
    [[nodiscard]] static CommandLine parse(int argc, const char* const* argv);

    /// The profile of --file; none means the user's own profile.
    [[nodiscard]] const std::optional<std::string>& file() const { return file_; }
    /// The application of --app (a checked name), whose own profile is worked on.
    [[nodiscard]] const std::optional<std::string>& app() const { return app_; }
    [[nodiscard]] bool create() const { return create_; }
    [[nodiscard]] bool readOnly() const { return readOnly_; }
    /// The component library of --library; none means the one installed beside qconfig.
    [[nodiscard]] const std::optional<std::string>& library() const { return library_; }
    [[nodiscard]] bool events() const { return events_; }
    [[nodiscard]] bool help() const { return help_; }
    [[nodiscard]] bool version() const { return version_; }
    /// The command; present unless help or version was asked for.
    [[nodiscard]] const std::optional<Command>& command() const { return command_; }

    /// The text that --help prints.
    [[nodiscard]] static std::string usage();

private:
    CommandLine() = default;

    /// Takes the option at argv[index] (and its argument, moving index past it); false when
    /// argv[index] is not an option.
    bool takeOption(int argc, const char* const* argv, int& index);
    /// Throws a usage failure for options that contradict each other.
    void checkCombination() const;

    std::optional<std::string> file_;
    std::optional<std::string> app_;
    bool create_ = false;
    bool readOnly_ = false;
    std::optional<std::string> library_;
    bool events_ = false;
    bool help_ = false;
    bool version_ = false;
    std::optional<Command> command_;
};

} // namespace qconfig
