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

    /// The canonical form of text as type: for Bool "true" or "false" from any letter case of
    /// true/yes/on/1 and false/no/off/0; for Int the decimal form of an optionally signed decimal
    /// number that fits 64 signed bits (leading zeros and "+" dropped); for Path text itself.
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
