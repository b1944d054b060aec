// quellon::Change is what a change callback receives: which entry changed and its values before
// and after. A plain value without locking.
#pragma once

#include <optional>
#include <string>

namespace quellon {

/// One created, changed or removed entry.
struct Change {
    /// The section, spelt as the writer spelt it (for another process's change, as the file
    /// spells it).
    std::string section;
    /// The entry, spelt as the writer spelt it (for another process's change, as the file spells
    /// it), for subscriptions to a whole section as for those to one entry.
    std::optional<std::string> entry;
    /// The value before: empty when the entry was created.
    std::optional<std::string> oldValue;
    /// The value after: empty when the entry was removed.
    std::optional<std::string> newValue;

    /// Field by field.
    friend bool operator==(const Change&, const Change&) = default;
};

} // namespace quellon
