// KeyPattern is the GLOB of qconfig list --all --match, matched against SECTION/ENTRY: "*" any
// text, "?" one byte, "[...]" one byte of a set ("[!...]" or "[^...]" one byte not in it, "a-z"
// a range), "\" the next byte literally; ASCII letter case is ignored, and "*" and "?" match "/"
// too. A "[" without its "]" stands for itself. Matching costs at most the product of the two
// lengths. A value type; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qconfig {

class KeyPattern {
public:
    explicit KeyPattern(std::string pattern)
        : pattern_(std::move(pattern)) {}

    /// Whether text matches the whole pattern.
    [[nodiscard]] bool matches(std::string_view text) const;

private:
    /// Whether the byte c matches the pattern item at position at (not "*"); at is moved past it.
    /// False, with at unchanged, when the item is a "[" set that never closes.
    [[nodiscard]] bool matchesItem(std::size_t& at, char c) const;
    /// Whether c is in the set whose first byte (after "[" and a negation) is at; at is moved to
    /// its "]". False at the end of the pattern (an unclosed set).
    [[nodiscard]] bool inSet(std::size_t& at, char c, bool& closed) const;

    std::string pattern_;
};

} // namespace qconfig
