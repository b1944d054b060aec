/*
 * Splits and checks the text of a key through three parsing functions that throw on malformed
 * input, while named takes ready-made parts unchecked. An empty entry marks a whole section
 * throughout.
 */
#include "tools/qconfig/KeyArgument.hpp"

#include "tools/qconfig/CommandFailure.hpp"

namespace qconfig {

namespace {

/// Throws the usage failure for a malformed key.
[[noreturn]] void malformed(const std::string& text, const char* expected) {
    throw CommandFailure(ExitStatus::Usage, "'" + text + "' is not a key of the form " + expected);
}

} // namespace

KeyArgument KeyArgument::entry(const std::string& text) {
    const std::size_t slash = text.find('/');
    // Refuses "a" (no slash), "/b" (empty section), "a/" (empty entry) and "a/b/c" (second slash).
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() ||
        text.find('/', slash + 1) != std::string::npos) {
        malformed(text, "SECTION/ENTRY");
    }
    return KeyArgument(text.substr(0, slash), text.substr(slash + 1));
}

KeyArgument KeyArgument::entryOrSection(const std::string& text) {
    if (text.find('/') == std::string::npos) {
        // Without a slash only the empty text can still fail, and the message then asks for
        // SECTION.
        return section(text);
    }
    return entry(text);
}

KeyArgument KeyArgument::section(const std::string& text) {
    if (text.empty() || text.find('/') != std::string::npos) {
        malformed(text, "SECTION");
    }
    return KeyArgument(text, std::string());
}

KeyArgument KeyArgument::named(const std::string& section, const std::string& entry) {
    return KeyArgument(section, entry);
}

// Only keys from named can fail this: section "a/b" with entry "c" would give the path "a/b/c",
// which reads as three levels.
bool KeyArgument::reachable() const {
    return section_.find('/') == std::string::npos && entry_.find('/') == std::string::npos;
}

std::string KeyArgument::path() const {
    return entry_.empty() ? section_ : section_ + "/" + entry_;
}

} // namespace qconfig
