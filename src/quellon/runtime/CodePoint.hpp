/// \file
/// CodePoint is the one home of the UTF-8 encoder and of the UTF-16 surrogate rules, for the
/// runtime's text conversion and for every host that writes text of its own (qconfig's JSON). It
/// has no state; every function may be called from any thread.
#pragma once

#include <string>

/// UTF-8 encoding of code points and the surrogates of UTF-16, as plain functions.
class CodePoint {
public:
    CodePoint() = delete;

    /// True for the first unit of a UTF-16 surrogate pair (U+D800 to U+DBFF).
    [[nodiscard]] static constexpr bool isHighSurrogate(char16_t unit) {
        return unit >= 0xD800 && unit <= 0xDBFF;
    }
    /// True for the second unit of a UTF-16 surrogate pair (U+DC00 to U+DFFF).
    [[nodiscard]] static constexpr bool isLowSurrogate(char16_t unit) {
        return unit >= 0xDC00 && unit <= 0xDFFF;
    }
    /// The code point of a surrogate pair, high unit first.
    [[nodiscard]] static constexpr char32_t ofPair(char16_t high, char16_t low) {
        return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
    /// Appends the UTF-8 form of codePoint (at most U+10FFFF) to out.
    static void appendUtf8(std::string& out, char32_t codePoint) {
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
};
