/// \file
/// ProfileName is the one home of the rule by which profile files match section and entry names,
/// for the profile itself and for every layer and host above it: the blanks (space, tab) around a
/// name are not part of it, and ASCII letter case is ignored (CaseFold). It has no state; every
/// function may be called from any thread.
#pragma once

#include "quellon/runtime/CaseFold.hpp"

#include <string>
#include <string_view>

/// The profile's rule for names, as plain functions on text.
class ProfileName {
public:
    ProfileName() = delete;

    /// True for the blanks that surround names and values: space and tab.
    [[nodiscard]] static constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

    /// text without the blanks at either end; empty when it holds nothing else.
    [[nodiscard]] static constexpr std::string_view trim(std::string_view text) {
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && isBlank(text[begin])) {
            ++begin;
        }
        while (end > begin && isBlank(text[end - 1])) {
            --end;
        }
        return text.substr(begin, end - begin);
    }

    /// Whether a and b reach the same line of a profile: equal once trimmed, ASCII case ignored.
    [[nodiscard]] static bool same(std::string_view a, std::string_view b) {
        return CaseFold::equal(trim(a), trim(b));
    }

    /// The name under which a change listener registered as name is matched: "Section" or
    /// "Section/Entry" (split at the first '/'), each part trimmed and its ASCII letters in lower
    /// case; " A / x " and "a/X" are one name. A leading or trailing '/' stays, so "/A" and "A/"
    /// match no section and no entry.
    [[nodiscard]] static std::string listenerName(std::string_view name) {
        const std::size_t slash = name.find('/');
        std::string folded(trim(name.substr(0, slash)));
        if (slash != std::string_view::npos) {
            folded += '/';
            folded += trim(name.substr(slash + 1));
        }
        CaseFold::lowerInPlace(folded);
        return folded;
    }
};
