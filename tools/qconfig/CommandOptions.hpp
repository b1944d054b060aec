// CommandOptions holds the options that follow a qconfig command's name (--all, --default,
// --type, -z, --format, --stdin, --section, --entry, --force, --keep-existing, --match, and --help,
// which every command takes): which the command takes, and their values.
// A value type, filled while the command's words are read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qconfig {

class CommandOptions {
public:
    /// How get normalises a value and set checks one.
    enum class Type { Bool, Int, Path };

    /// Takes the option words[index] (and its argument, moving index past it) when it is one of
    /// the options that the command called command takes; false when it is not such an option
    /// (it is then an argument). Throws a usage CommandFailure for a missing or wrong argument.
    bool take(const std::string& command, const std::vector<std::string>& words,
              std::size_t& index);

    /// How many words the option words[0] of the command takes up: 0 when it is not such an
    /// option, 1 for a flag or an argument attached with "=", 2 when its argument follows.
    [[nodiscard]] static std::size_t wordsOf(const std::string& command, const std::string& word);

    [[nodiscard]] bool all() const { return all_; }
    [[nodiscard]] const std::optional<std::string>& defaultValue() const { return default_; }
    [[nodiscard]] const std::optional<Type>& type() const { return type_; }
    /// Whether each item ends with a NUL byte instead of a newline (-z, --null).
    [[nodiscard]] bool null() const { return null_; }
    [[nodiscard]] bool json() const { return json_; }
    [[nodiscard]] bool fromStandardInput() const { return stdin_; }
    /// The section and entry named by --section and --entry instead of a KEY.
    [[nodiscard]] const std::optional<std::string>& section() const { return section_; }
    [[nodiscard]] const std::optional<std::string>& entry() const { return entry_; }
    /// Whether the command's usage was asked for (--help) instead of its work.
    [[nodiscard]] bool help() const { return help_; }
    /// Whether rename-section merges into a section of the new name (--force).
    [[nodiscard]] bool force() const { return force_; }
    /// Whether merge sets only the entries that are missing (--keep-existing).
    [[nodiscard]] bool keepExisting() const { return keepExisting_; }
    /// The pattern of list --all --match, on SECTION/ENTRY.
    [[nodiscard]] const std::optional<std::string>& match() const { return match_; }

private:
    bool all_ = false;
    std::optional<std::string> default_;
    std::optional<Type> type_;
    bool null_ = false;
    bool json_ = false;
    bool stdin_ = false;
    std::optional<std::string> section_;
    std::optional<std::string> entry_;
    bool help_ = false;
    bool force_ = false;
    bool keepExisting_ = false;
    std::optional<std::string> match_;
};

} // namespace qconfig
