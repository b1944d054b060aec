/// \file
/// LanguageTable maps language identifiers (the numbering of Windows language identifiers: the
/// primary language in the low 10 bits, the sublanguage above) to BCP 47 tags and back. It is a
/// constant table, safe to read from any thread.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

/// The table of language identifiers and their BCP 47 tags.
class QUELLON_RUNTIME_API LanguageTable {
public:
    /// The tag for id: its own row ("de-AT" for 3079), else the row of its primary language
    /// ("ar" for 17409, a sublanguage the table does not list), else nothing.
    [[nodiscard]] static std::optional<std::string_view> tagOf(std::uint16_t id);

    /// The tag of id's primary language alone ("de" for 3079), or nothing when it is unknown.
    [[nodiscard]] static std::optional<std::string_view> primaryTagOf(std::uint16_t id);

    /// The identifier for a language subtag ("de") and a territory ("AT", or empty), both
    /// compared without regard to ASCII letter case. An unknown territory, or none, gives the
    /// language's main identifier (1031 for "de", 2052 for "zh", 1044 for "no").
    [[nodiscard]] static std::optional<std::uint16_t> identifierOf(std::string_view language,
                                                                   std::string_view territory);

    /// The primary language part of an identifier.
    [[nodiscard]] static constexpr std::uint16_t primaryOf(std::uint16_t id) { return id & 0x03FF; }
};
