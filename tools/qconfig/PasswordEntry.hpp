// PasswordEntry knows the mail password entry as qconfig sees it: whether a key names it, by the
// rules the profile applies to its names, and the masked form in which its values are shown. It
// has no state; every function may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace qconfig {

class PasswordEntry {
public:
    PasswordEntry() = delete;

    /// True when section and entry reach the password's line: "INet" and "MailPassword" with the
    /// blanks (space, tab) around each trimmed and ASCII letter case ignored.
    [[nodiscard]] static bool names(std::string_view section, std::string_view entry);
    /// names() for "SECTION/ENTRY", split at its first "/"; false without one.
    [[nodiscard]] static bool namesPath(std::string_view path);
    /// How a password value is shown: "" stays "" (no password held), anything else is
    /// "********", whatever its length.
    [[nodiscard]] static std::string masked(std::string_view value);
};

} // namespace qconfig
