// LanguageNames maps a language identifier (Windows numbering: 1033 US English, 1031 German, ...)
// to the plain lower-case language name that `$(vlang)` stands for. A constant table; stateless
// and thread-safe.
#pragma once

#include <cstdint>
#include <string_view>

class LanguageNames {
public:
    LanguageNames() = delete;

    /// The name listed for exactly this identifier, or "english" for every identifier not listed.
    [[nodiscard]] static std::string_view nameOf(std::uint16_t languageId);
};
