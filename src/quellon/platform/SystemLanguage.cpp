/*
 * Turns the locale environment into a language identifier: localeName() picks the variable,
 * identifierOf() cuts its value into language and territory, and LanguageTable looks the pair up.
 * Whatever has no identifier ends in the fallback.
 */
#include "quellon/platform/SystemLanguage.hpp"

#include "quellon/platform/LanguageTable.hpp"

#include <cstdlib>

namespace {

/// The value of the environment variable name when it is set and not empty, else null.
const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

/// The locale name without its codeset and modifier: "de_DE" for "de_DE.UTF-8@euro".
std::string_view withoutCodeset(std::string_view locale) {
    return locale.substr(0, locale.find_first_of(".@"));
}

} // namespace

String SystemLanguage::localeName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable counts as unset, so LC_ALL="" still lets LANG decide.
        if (const char* value = nonEmptyVariable(name)) {
            return String(value);
        }
    }
    return String();
}

std::uint16_t SystemLanguage::identifierOf(std::string_view locale, std::uint16_t fallback) {
    const std::uint16_t otherwise = fallback == UseDefault ? DefaultIdentifier : fallback;
    const std::string_view name = withoutCodeset(locale);
    if (name == "C" || name == "POSIX") {
        return otherwise;
    }
    const std::size_t separator = name.find_first_of("_-");
    // "pt_BR.UTF-8" has become "pt_BR" and splits into "pt" and "BR"; with no separator, npos
    // makes the whole name the language.
    const std::string_view language = name.substr(0, separator);
    const std::string_view territory =
        separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
    return LanguageTable::identifierOf(language, territory).value_or(otherwise);
}

std::uint16_t GetSystemLanguage(std::uint16_t fallback) {
    // The view points into a temporary String that lives until the end of this statement, long
    // enough because the result is a plain number.
    return SystemLanguage::identifierOf(SystemLanguage::localeName().view(), fallback);
}
