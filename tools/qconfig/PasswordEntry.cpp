/*
 * Decides in one place whether a key is the password, leaving the spelling rules to KnownKeys, so
 * that paths and split names get the same answer.
 */
#include "tools/qconfig/PasswordEntry.hpp"

#include "quellon/runtime/KnownKeys.hpp"

namespace qconfig {

bool PasswordEntry::names(std::string_view section, std::string_view entry) {
    return KnownKeys::isPassword(section, entry);
}

bool PasswordEntry::namesPath(std::string_view path) {
    const std::size_t slash = path.find('/');
    // A/B/C is tested as section A with entry B/C.
    return slash != std::string_view::npos && names(path.substr(0, slash), path.substr(slash + 1));
}

std::string PasswordEntry::masked(std::string_view value) {
    return value.empty() ? std::string() : std::string("********");
}

} // namespace qconfig
