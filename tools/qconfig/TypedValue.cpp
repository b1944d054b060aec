/*
 * Converts values between what users type and the form qconfig prints or stores. Booleans and
 * integers make a round trip through the settings library's parser and formatter, while paths only
 * have a leading "~" replaced, using HOME or the system's password database.
 */
#include "tools/qconfig/TypedValue.hpp"

#include "quellon/settings/ValueText.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qconfig {

namespace {

/// The canonical form of text as T, read and written by the settings library's conversions.
template <class T>
std::optional<std::string> canonicalAs(const std::string& text) {
    // Parsing and formatting again drops the spelling: "+007" becomes 7 and then "7".
    T value{};
    if (quellon::ValueText::parse(text, value) != quellon::LookupFailure::none) {
        return std::nullopt;
    }
    return quellon::ValueText::format(value);
}

/// The home directory of user (the HOME variable for the empty name), or none.
std::optional<std::string> homeOf(const std::string& user) {
    // An unset or empty HOME falls through to the password entry of the real user id; a named user
    // never consults HOME.
    if (user.empty()) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] != '\0') {
            return std::string(home);
        }
    }
    const passwd* entry = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
    if (entry == nullptr || entry->pw_dir == nullptr) {
        return std::nullopt;
    }
    // Copied out because the record belongs to the C library and a later lookup may overwrite it.
    return std::string(entry->pw_dir);
}

} // namespace

std::optional<std::string> TypedValue::canonical(CommandOptions::Type type,
                                                 const std::string& text) {
    switch (type) {
    case CommandOptions::Type::Bool:
        return canonicalAs<bool>(text);
    case CommandOptions::Type::Int:
        return canonicalAs<long long>(text);
    case CommandOptions::Type::Path:
        break;
    }
    return text;
}

std::string TypedValue::expandHome(const std::string& path) {
    if (path.empty() || path[0] != '~') {
        return path;
    }
    const std::size_t slash = path.find('/');
    // For "~ann/mail" the slash is at 4, so the user is the 3 characters "ann" and "/mail" is
    // appended below; "~" and "~/x" give an empty user.
    const std::string user = path.substr(1, slash == std::string::npos ? slash : slash - 1);
    const std::optional<std::string> home = homeOf(user);
    // An unknown user leaves the path as typed, with no error.
    if (!home) {
        return path;
    }
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

const char* TypedValue::describe(CommandOptions::Type type) {
    switch (type) {
    case CommandOptions::Type::Bool:
        return quellon::ValueText::describeBool();
    case CommandOptions::Type::Int:
        return quellon::ValueText::describeInteger();
    case CommandOptions::Type::Path:
        break;
    }
    return "a path";
}

} // namespace qconfig
