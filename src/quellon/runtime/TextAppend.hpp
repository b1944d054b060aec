/// \file
/// Conversions between the interfaces' UTF-16 strings and the system character set that append
/// to a text being built, for callers that assemble a result from several parts or convert on a
/// hot path. Each gives exactly what OUStringToString and Utf8ToOUString give (TextConversion.hpp
/// describes the character set); runs of ASCII, the common case, are converted 16 characters at a
/// time, and the rest from the first other character on by those conversions. narrowAscii serves
/// a caller that converts short ASCII names into a buffer of its own. Stateless and thread-safe.
#pragma once

#include "quellon/runtime/RuntimeApi.hpp"

#include <string>
#include <string_view>

/// Appends the system character set's bytes of units to out.
QUELLON_RUNTIME_API void appendUtf8Of(std::string& out, std::u16string_view units);

/// Appends the UTF-16 code units that the system character set's bytes decode to, to out.
QUELLON_RUNTIME_API void appendUtf16Of(std::u16string& out, std::string_view bytes);

/// Writes the units to out, which has room for units.size() bytes, when every one is ASCII (the
/// same byte in the system character set), for a caller that converts into a buffer of its own;
/// false, with out holding an unspecified part of them, otherwise.
[[nodiscard]] QUELLON_RUNTIME_API bool narrowAscii(std::u16string_view units, char* out);
