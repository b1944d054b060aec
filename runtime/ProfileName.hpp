/// \file
/// ProfileName holds the rule by which profile files match section and entry names, for the code
/// that reaches profiles only through the component (hosts, the settings library, qconfig): the
/// blanks (space, tab) around a name are not part of it, and ASCII letter case is ignored. It has
/// no state; every function may be called from any thread.
#pragma once

#include <string>
#include <string_view>

/// The profile's rule for names, as plain functions on text.
class ProfileName {
public:
    ProfileName() = delete;

    /// text without the blanks (space, tab) at either end; empty when it holds nothing else.
    [[nodiscard]] static constexpr std::string_view trim(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            return {};
        }
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }

    /// Whether a and b are equal without regard to ASCII letter case (other bytes exactly).
    [[nodiscard]] static constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (lower(a[i]) != lower(b[i])) {
                return false;
            }
        }
        return true;
    }

    /// Whether a and b reach the same line of a profile: equal once trimmed, ASCII case ignored.
    [[nodiscard]] static constexpr bool same(std::string_view a, std::string_view b) {
        return equalIgnoringCase(trim(a), trim(b));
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
        for (char& c : folded) {
            c = lower(c);
        }
        return folded;
    }

private:
    /// c with an ASCII upper-case letter in lower case.
    static constexpr char lower(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
};
