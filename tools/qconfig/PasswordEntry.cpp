#include "tools/qconfig/PasswordEntry.hpp"

#include <algorithm>

namespace qconfig {

namespace {

/// The text without the blanks (space, tab) at either end.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// The byte with ASCII upper-case letters in lower case.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True when name, trimmed, equals wanted ignoring ASCII letter case.
bool matches(std::string_view name, std::string_view wanted) {
    const std::string_view bare = trimmed(name);
    return std::ranges::equal(bare, wanted, [](char a, char b) { return lower(a) == lower(b); });
}

} // namespace

bool PasswordEntry::names(std::string_view section, std::string_view entry) {
    return matches(section, "INet") && matches(entry, "MailPassword");
}

bool PasswordEntry::namesPath(std::string_view path) {
    const std::size_t slash = path.find('/');
    return slash != std::string_view::npos && names(path.substr(0, slash), path.substr(slash + 1));
}

std::string PasswordEntry::masked(std::string_view value) {
    return value.empty() ? std::string() : std::string("********");
}

} // namespace qconfig
