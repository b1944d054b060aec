// ProfileSyntax holds the rules of a profile line: what a section header and an entry look like,
// which names and values a line can hold, and how a value is written. It has no state; every
// function may be called from any thread. The format itself is described in profile/OProfile.hpp.
#pragma once

#include "quellon/runtime/ProfileName.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vos {

class ProfileSyntax {
public:
    ProfileSyntax() = delete;

    /// What a line that begins with "[" turned out to be.
    enum class Header { Valid, Malformed };

    /// True for a trimmed line that is blank or a comment.
    [[nodiscard]] static bool isBlankOrComment(std::string_view trimmed) {
        return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
    }
    /// Reads a header from a trimmed line that begins with "[": Valid with name set to the
    /// section name, or Malformed.
    [[nodiscard]] static Header parseHeader(std::string_view trimmed, std::string_view& name);
    /// The section name of a valid header line (untrimmed).
    [[nodiscard]] static std::string_view headerName(std::string_view line) {
        const std::size_t open = line.find('[');
        return ProfileName::trim(line.substr(open + 1, line.find(']', open) - open - 1));
    }
    /// True when the valid header line (untrimmed) names the section name (trimmed, storable;
    /// ASCII case ignored). Inline, and reading no further than the name: lookups compare the
    /// names they look for with header lines.
    [[nodiscard]] static bool headerNames(std::string_view line, std::string_view name) {
        std::size_t at = skipBlanks(line, 0) + 1; // past the "["
        at = skipBlanks(line, at);
        if (line.size() - at < name.size() ||
            !CaseFold::equal(line.substr(at, name.size()), name)) {
            return false;
        }
        at = skipBlanks(line, at + name.size());
        return at < line.size() && line[at] == ']';
    }
    /// Reads the entry name of a trimmed line that begins with neither "[", ";" nor "#"; false
    /// when the line is no entry (no "=", or a name that could not be written).
    [[nodiscard]] static bool parseEntryName(std::string_view trimmed, std::string_view& name);
    /// The name of an entry line (the line must hold an entry).
    [[nodiscard]] static std::string_view entryName(std::string_view line);
    /// The value of an entry line: after the first "=", trimmed, one pair of quotes removed.
    [[nodiscard]] static std::string_view entryValue(std::string_view line);
    /// When the entry line holds the entry name (trimmed, storable; ASCII case ignored): the
    /// offset just after its "="; otherwise std::string_view::npos.
    [[nodiscard]] static std::size_t matchEntry(std::string_view line, std::string_view name);
    /// The value of an entry line whose text after the "=" is rest.
    [[nodiscard]] static std::string_view decodeValue(std::string_view rest);
    /// Length of the part of an entry line that a new value keeps: up to the "=" and the
    /// blanks after it.
    [[nodiscard]] static std::size_t valueStart(std::string_view line);
    /// True when a header can hold name (already trimmed) as a section name: not empty, and no
    /// "]", CR, LF or NUL.
    [[nodiscard]] static bool isStorableSection(std::string_view name);
    /// True when an entry line can hold name (already trimmed) as an entry name: not empty, no
    /// "=", CR, LF or NUL, and not beginning with "[", ";" or "#" (such a line would read as a
    /// header or a comment). "[" and "]" may follow the first character ("Name[de]").
    [[nodiscard]] static bool isStorableEntry(std::string_view name);
    /// True when a line can hold value.
    [[nodiscard]] static bool isStorableValue(std::string_view value);
    /// Appends value to out as it is written after "=", quoted when reading would change it.
    static void appendValue(std::string& out, std::string_view value);

private:
    /// The offset of the first byte from at on that is no blank, or the line's size.
    [[nodiscard]] static std::size_t skipBlanks(std::string_view line, std::size_t at) {
        while (at < line.size() && ProfileName::isBlank(line[at])) {
            ++at;
        }
        return at;
    }
};

} // namespace vos
