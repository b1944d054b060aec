/*
 * Splits single profile lines into names and values, and writes values in a form that reads back
 * the same. The parse functions expect a trimmed line, answer name as a view into it, and refuse
 * what isStorableName() rejects. entryValue() strips one pair of quotes and appendValue() adds a
 * pair where reading would otherwise lose outer blanks or quotes, so the two must change together.
 */
#include "profile/ProfileSyntax.hpp"

namespace vos {

namespace {

/// True when text begins and ends with a double quote (and has room for both).
bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

/// True when text holds none of the bytes that end a line.
bool isSingleLine(std::string_view text) {
    // The length is given because a view of the bare literal would end before the NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

/// True when nothing but blanks and possibly a comment follows a header's "]".
bool isHeaderTail(std::string_view tail) {
    const std::string_view rest = ProfileSyntax::trim(tail);
    return rest.empty() || rest.front() == ';' || rest.front() == '#';
}

} // namespace

std::string_view ProfileSyntax::trim(std::string_view text) {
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

ProfileSyntax::Header ProfileSyntax::parseHeader(std::string_view trimmed, std::string_view& name) {
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos || !isHeaderTail(trimmed.substr(close + 1))) {
        return Header::Malformed;
    }
    // The first byte is taken to be "[" without a check; "[ Fonts ] ; x" gives "Fonts".
    name = trim(trimmed.substr(1, close - 1));
    return isStorableName(name) ? Header::Valid : Header::Malformed;
}

bool ProfileSyntax::parseEntryName(std::string_view trimmed, std::string_view& name) {
    // The first "=" decides, so "a=b=c" has the name "a" and the value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    name = trim(trimmed.substr(0, equals));
    return isStorableName(name);
}

std::string_view ProfileSyntax::entryName(std::string_view line) {
    return trim(line.substr(0, line.find('=')));
}

std::string_view ProfileSyntax::entryValue(std::string_view line) {
    const std::string_view value = trim(line.substr(line.find('=') + 1));
    return isQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

std::size_t ProfileSyntax::valueStart(std::string_view line) {
    // In "Key = 5" the "=" is at 4 and the value starts at 6.
    std::size_t at = line.find('=') + 1;
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    return at;
}

bool ProfileSyntax::isStorableName(std::string_view name) {
    return !name.empty() && name.front() != ';' && name.front() != '#' && isSingleLine(name) &&
           name.find_first_of("=[]") == std::string_view::npos;
}

bool ProfileSyntax::isStorableValue(std::string_view value) {
    return isSingleLine(value);
}

void ProfileSyntax::appendValue(std::string& out, std::string_view value) {
    // A value that is itself quoted gets a second pair, since entryValue() removes just the outer
    // one.
    const bool quote =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuoted(value));
    if (quote) {
        out += '"';
    }
    out += value;
    if (quote) {
        out += '"';
    }
}

} // namespace vos
