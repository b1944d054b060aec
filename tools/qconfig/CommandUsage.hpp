// CommandUsage holds the usage text of each qconfig command with its own options: what
// "qconfig COMMAND --help" prints, and what the COMMANDS part of "qconfig --help" is made of. No
// state; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qconfig {

class CommandUsage {
public:
    CommandUsage() = delete;

    /// "usage: qconfig [OPTIONS] SYNOPSIS", then the command's lines as qconfig --help shows
    /// them and the line of --help; empty for an unknown name.
    [[nodiscard]] static std::string of(std::string_view command, std::string_view synopsis);
    /// The lines of every command, in the order of qconfig --help.
    [[nodiscard]] static std::string all();
};

} // namespace qconfig
