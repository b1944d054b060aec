/*
 * Splits profile lines into names and values and writes values back as text. The names and values
 * it returns are views into the caller's line, so they last only as long as that text. Parsing and
 * the storable checks share two byte tables, so a name that could not be written is also refused
 * on reading. appendValue mirrors decodeValue: it adds quotes where reading would otherwise trim
 * blanks or strip a pair of quotes.
 */
#include "quellon/profile/detail/ProfileSyntax.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <array>

namespace vos {

namespace {

/// True when text begins and ends with a double quote (and has room for both).
bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

/// True when c ends a line or cannot be passed in a NUL-terminated text.
constexpr bool breaksLine(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

/// For each byte, whether it may stand anywhere in a name other than excluded.
constexpr std::array<bool, 256> nameBytes(char excluded) {
    std::array<bool, 256> fits{};
    for (std::size_t c = 0; c < fits.size(); ++c) {
        fits[c] = !breaksLine(static_cast<char>(c)) && c != static_cast<unsigned char>(excluded);
    }
    return fits;
}

constexpr auto sectionBytes = nameBytes(']');
constexpr auto entryBytes = nameBytes('=');

/// True when name is not empty and every byte of it fits.
bool isMadeOf(std::string_view name, const std::array<bool, 256>& fits) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        // A plain char may be negative, so it is converted before it serves as an index.
        if (!fits[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return true;
}

/// True when nothing but blanks and possibly a comment follows a header's "]".
bool isHeaderTail(std::string_view tail) {
    const std::string_view rest = ProfileName::trim(tail);
    return rest.empty() || rest.front() == ';' || rest.front() == '#';
}

} // namespace

ProfileSyntax::Header ProfileSyntax::parseHeader(std::string_view trimmed, std::string_view& name) {
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos || !isHeaderTail(trimmed.substr(close + 1))) {
        return Header::Malformed;
    }
    // For "[ Main ] ; x" the "]" is at 7, so the six bytes from 1 are trimmed to "Main".
    name = ProfileName::trim(trimmed.substr(1, close - 1));
    return isStorableSection(name) ? Header::Valid : Header::Malformed;
}

bool ProfileSyntax::parseEntryName(std::string_view trimmed, std::string_view& name) {
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    // name is set even when the result is false; callers may use it only after true.
    name = ProfileName::trim(trimmed.substr(0, equals));
    return isStorableEntry(name);
}

std::string_view ProfileSyntax::entryName(std::string_view line) {
    return ProfileName::trim(line.substr(0, line.find('=')));
}

std::string_view ProfileSyntax::entryValue(std::string_view line) {
    // The line must hold "=": otherwise npos + 1 wraps to 0 and the whole line becomes the value.
    return decodeValue(line.substr(line.find('=') + 1));
}

std::size_t ProfileSyntax::matchEntry(std::string_view line, std::string_view name) {
    std::size_t at = 0;
    while (at < line.size() && ProfileName::isBlank(line[at])) {
        ++at;
    }
    if (line.size() - at < name.size() || !CaseFold::equal(line.substr(at, name.size()), name)) {
        return std::string_view::npos;
    }
    at += name.size();
    while (at < line.size() && ProfileName::isBlank(line[at])) {
        ++at;
    }
    // For " Key = 5" and "key", at goes from 1 to 4 to 5, and the result is 6. A longer name such
    // as "Keys" stops at the "s" and does not match.
    return at < line.size() && line[at] == '=' ? at + 1 : std::string_view::npos;
}

std::string_view ProfileSyntax::decodeValue(std::string_view rest) {
    const std::string_view value = ProfileName::trim(rest);
    return isQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

std::size_t ProfileSyntax::valueStart(std::string_view line) {
    std::size_t at = line.find('=') + 1;
    while (at < line.size() && ProfileName::isBlank(line[at])) {
        ++at;
    }
    return at;
}

bool ProfileSyntax::isStorableSection(std::string_view name) {
    return isMadeOf(name, sectionBytes);
}

bool ProfileSyntax::isStorableEntry(std::string_view name) {
    // isMadeOf comes first because it refuses an empty name, on which front() is undefined.
    return isMadeOf(name, entryBytes) && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

bool ProfileSyntax::isStorableValue(std::string_view value) {
    for (const char c : value) {
        if (breaksLine(c)) {
            return false;
        }
    }
    return true;
}

void ProfileSyntax::appendValue(std::string& out, std::string_view value) {
    // A value "a" that has its own quotes is written as ""a"", since decodeValue removes just one
    // pair. An empty value needs none and must not reach front().
    const bool quote = !value.empty() && (ProfileName::isBlank(value.front()) ||
                                          ProfileName::isBlank(value.back()) || isQuoted(value));
    if (quote) {
        out += '"';
    }
    out += value;
    if (quote) {
        out += '"';
    }
}

} // namespace vos
