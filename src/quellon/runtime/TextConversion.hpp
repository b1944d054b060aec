/// \file
/// Conversion between the interfaces' UTF-16 strings and the system's 8-bit strings. The system
/// character set is UTF-8, extended so that every byte string survives a round trip: a byte that
/// is not part of valid UTF-8 decodes to U+DC80 + (byte - 0x80) and such a code unit encodes back
/// to that byte; any other lone surrogate encodes as '?'. Stateless and thread-safe.
#pragma once

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/RuntimeApi.hpp"
#include "quellon/runtime/String.hpp"

#include <cstdint>
#include <string>
#include <string_view>

/// Character-set codes of the conversions; the system character set is the only one.
enum class TextEncoding : std::uint16_t { System = 9 };

/// The system character set, the default of both conversions.
inline constexpr TextEncoding CHARSET_SYSTEM = TextEncoding::System;

/// Encodes the UTF-16 text as UTF-8 (lone U+DC80..U+DCFF as raw bytes, other lone surrogates '?').
[[nodiscard]] QUELLON_RUNTIME_API String OUStringToString(const rtl::OUString& text,
                                                          TextEncoding encoding = CHARSET_SYSTEM);

/// Decodes the bytes as UTF-8; every byte of an invalid, truncated, overlong or surrogate
/// sequence becomes U+DC80 + (byte - 0x80).
[[nodiscard]] QUELLON_RUNTIME_API rtl::OUString
StringToOUString(const String& text, TextEncoding encoding = CHARSET_SYSTEM);

/// The UTF-8 bytes of text as a standard string: OUStringToString for code that works on
/// std::string.
[[nodiscard]] inline std::string OUStringToUtf8(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The interface text of UTF-8 bytes: StringToOUString for bytes viewed where they lie, with no
/// 8-bit copy made first.
[[nodiscard]] QUELLON_RUNTIME_API rtl::OUString Utf8ToOUString(std::string_view text);
