#include "tools/qconfig/KeyPattern.hpp"

#include "quellon/runtime/CaseFold.hpp"

namespace qconfig {

bool KeyPattern::matches(std::string_view text) const {
    std::size_t at = 0;   // position in pattern_
    std::size_t next = 0; // position in text
    // Where to go on after the latest "*": the pattern after it, and the text it last ended at.
    std::size_t starAt = std::string::npos;
    std::size_t starText = 0;
    while (next < text.size()) {
        if (at < pattern_.size() && pattern_[at] == '*') {
            starAt = ++at;
            starText = next;
            continue;
        }
        std::size_t item = at;
        if (at < pattern_.size() && matchesItem(item, text[next])) {
            at = item;
            ++next;
            continue;
        }
        if (starAt == std::string::npos) {
            return false;
        }
        // The latest "*" takes one byte more.
        at = starAt;
        next = ++starText;
    }
    while (at < pattern_.size() && pattern_[at] == '*') {
        ++at;
    }
    return at == pattern_.size();
}

bool KeyPattern::matchesItem(std::size_t& at, char c) const {
    const char item = pattern_[at];
    if (item == '?') {
        ++at;
        return true;
    }
    if (item == '[') {
        std::size_t set = at + 1;
        bool closed = false;
        const bool negated =
            set < pattern_.size() && (pattern_[set] == '!' || pattern_[set] == '^');
        set += negated ? 1 : 0;
        const bool found = inSet(set, c, closed);
        if (closed) {
            at = set + 1;
            return found != negated;
        }
        // No "]" follows: the "[" is a byte like any other.
    }
    if (item == '\\' && at + 1 < pattern_.size()) {
        ++at;
    }
    const bool equal = CaseFold::lower(pattern_[at]) == CaseFold::lower(c);
    ++at;
    return equal;
}

bool KeyPattern::inSet(std::size_t& at, char c, bool& closed) const {
    const char lower = CaseFold::lower(c);
    bool found = false;
    // A "]" right at the start belongs to the set.
    for (bool first = true; at < pattern_.size(); first = false) {
        if (pattern_[at] == ']' && !first) {
            closed = true;
            return found;
        }
        char from = pattern_[at];
        if (from == '\\' && at + 1 < pattern_.size()) {
            from = pattern_[++at];
        }
        char to = from;
        if (at + 2 < pattern_.size() && pattern_[at + 1] == '-' && pattern_[at + 2] != ']') {
            to = pattern_[at + 2];
            at += 2;
        }
        ++at;
        const char low = CaseFold::lower(from);
        const char high = CaseFold::lower(to);
        found = found || (low <= lower && lower <= high) || (from <= c && c <= to);
    }
    return false;
}

} // namespace qconfig
