/*
 * Splits or joins the text of a key and keeps that text with the position of the dividing slash,
 * from which the section and entry are cut on demand.
 */
#include "quellon/settings/Key.hpp"

#include "quellon/settings/Error.hpp"

#include <cerrno>

namespace quellon {

namespace {

/// Throws the error for a key that names no entry.
[[noreturn]] void malformed(std::string_view text) {
    throw Error("'" + std::string(text) + "' is not a key of the form Section/Entry", EINVAL);
}

} // namespace

Key::Key(std::string_view path)
    : path_(path)
    , slash_(path.find('/')) {
    // Refuses "Entry", "/Entry" and "Section/"; "a/b/c" passes with slash_ 1, giving section "a"
    // and entry "b/c", and is not plain.
    if (slash_ == std::string_view::npos || slash_ == 0 || slash_ + 1 == path.size()) {
        malformed(path);
    }
    plain_ = path.find('/', slash_ + 1) == std::string_view::npos;
}

Key::Key(std::string_view section, std::string_view entry)
    : slash_(section.size())
    , plain_(section.find('/') == std::string_view::npos &&
             entry.find('/') == std::string_view::npos) {
    path_.reserve(section.size() + 1 + entry.size());
    path_.append(section).append(1, '/').append(entry);
    if (section.empty() || entry.empty()) {
        malformed(path_);
    }
}

} // namespace quellon
