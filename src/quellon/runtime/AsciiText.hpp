/// \file
/// The text conversions of TextConversion.hpp for text that is ASCII throughout, where every
/// character is the same single byte or code unit in both forms, done without decoding and sized
/// exactly. Each answers whether the text was ASCII; a caller converts any other text with
/// TextConversion. Stateless and thread-safe.
#pragma once

#include "quellon/runtime/OUString.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace AsciiText {

/// Writes the units to out, which has room for units.size() bytes, when each is ASCII; false,
/// with out holding an unspecified part of them, otherwise.
[[nodiscard]] inline bool narrow(std::u16string_view units, char* out) {
    char16_t bits = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        bits |= units[i];
        out[i] = static_cast<char>(units[i]);
    }
    return bits < 0x80;
}

/// The interface string of bytes, allocated once at its exact length, when each byte is ASCII;
/// nothing otherwise.
[[nodiscard]] inline std::optional<rtl::OUString> widen(std::string_view bytes) {
    unsigned char bits = 0;
    for (const char byte : bytes) {
        bits |= static_cast<unsigned char>(byte);
    }
    if (bits >= 0x80) {
        return std::nullopt;
    }
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
    return rtl::OUString(std::u16string(first, first + bytes.size()));
}

} // namespace AsciiText
