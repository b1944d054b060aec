// TypedValue holds the value types of get --type and set --type: the canonical form of a boolean
// or an integer, and the home directory expansion of a path. No state; any thread.
#pragma once

#include "tools/qconfig/CommandOptions.hpp"

#include <optional>
#include <string>

namespace qconfig {

class TypedValue {
public:
    TypedValue() = delete;

    /// The canonical form of text as type, read and written as Settings reads and writes bool
    /// and long long (quellon::ValueText, blanks around the text allowed): for Bool "true" or
    /// "false"; for Int the decimal form (leading zeros and "+" dropped); for Path text itself.
    /// None when text is not of the type.
    [[nodiscard]] static std::optional<std::string> canonical(CommandOptions::Type type,
                                                              const std::string& text);
    /// path with a leading "~" (the HOME directory) or "~user" (that user's home directory)
    /// replaced when it stands alone or before a "/"; otherwise path itself.
    [[nodiscard]] static std::string expandHome(const std::string& path);
    /// What the type accepts, for messages.
    [[nodiscard]] static const char* describe(CommandOptions::Type type);
};

} // namespace qconfig
