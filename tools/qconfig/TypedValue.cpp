#include "tools/qconfig/TypedValue.hpp"

#include "runtime/CaseFold.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace qconfig {

namespace {

constexpr std::array<std::string_view, 4> trueTexts{"true", "yes", "on", "1"};
constexpr std::array<std::string_view, 4> falseTexts{"false", "no", "off", "0"};

std::optional<std::string> canonicalBool(const std::string& text) {
    for (const std::string_view word : trueTexts) {
        if (CaseFold::equal(text, word)) {
            return "true";
        }
    }
    for (const std::string_view word : falseTexts) {
        if (CaseFold::equal(text, word)) {
            return "false";
        }
    }
    return std::nullopt;
}

std::optional<std::string> canonicalInt(const std::string& text) {
    const std::size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digits == text.size() ||
        text.find_first_not_of("0123456789", digits) != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    return std::to_string(number);
}

/// The home directory of user (the HOME variable for the empty name), or none.
std::optional<std::string> homeOf(const std::string& user) {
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
    return std::string(entry->pw_dir);
}

} // namespace

std::optional<std::string> TypedValue::canonical(CommandOptions::Type type,
                                                 const std::string& text) {
    switch (type) {
    case CommandOptions::Type::Bool:
        return canonicalBool(text);
    case CommandOptions::Type::Int:
        return canonicalInt(text);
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
    const std::string user = path.substr(1, slash == std::string::npos ? slash : slash - 1);
    const std::optional<std::string> home = homeOf(user);
    if (!home) {
        return path;
    }
    return *home + (slash == std::string::npos ? "" : path.substr(slash));
}

const char* TypedValue::describe(CommandOptions::Type type) {
    switch (type) {
    case CommandOptions::Type::Bool:
        return "a boolean (true, yes, on, 1, false, no, off, 0)";
    case CommandOptions::Type::Int:
        return "a decimal integer of at most 64 bits";
    case CommandOptions::Type::Path:
        break;
    }
    return "a path";
}

} // namespace qconfig
