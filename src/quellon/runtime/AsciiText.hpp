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
    std::u16string units(bytes.size(), u'\0');
    unsigned char bits = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        bits |= byte;
        units[i] = byte;
    }
    if (bits >= 0x80) {
        return std::nullopt;
    }
    return rtl::OUString(std::move(units));
}

} // namespace AsciiText
