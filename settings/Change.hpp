// quellon::Change is what a change callback receives: which entry changed and its values before
// and after. A plain value without locking.
#pragma once

#include <optional>
#include <string>

namespace quellon {

/// One created, changed or removed entry.
struct Change {
    /// The section, spelt as the writer spelt it.
    std::string section;
    /// The entry, spelt as the writer spelt it; empty for a subscription to a whole section,
    /// whose events name the section only.
    std::optional<std::string> entry;
    /// The value before: empty when the entry was created.
    std::optional<std::string> oldValue;
    /// The value after: empty when the entry was removed.
    std::optional<std::string> newValue;

    /// Field by field.
    friend bool operator==(const Change&, const Change&) = default;
};

} // namespace quellon
