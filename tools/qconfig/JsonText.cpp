/*
 * Walks the UTF-16 text once and sorts each unit into one of four cases: ASCII with JSON's short
 * escapes, a surrogate pair joined into one code point, a lone surrogate kept as a hexadecimal
 * escape, and anything else written as UTF-8.
 */
#include "tools/qconfig/JsonText.hpp"

#include "quellon/runtime/CodePoint.hpp"

#include <cstdint>

namespace qconfig {

namespace {

/// Appends the escape \uXXXX of unit, in lower-case hexadecimal.
void appendEscape(std::string& out, std::uint32_t unit) {
    constexpr const char* hex = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time from the top, so 0xDC80 yields d, c, 8, 0 and always four digits.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(unit >> shift) & 0xF];
    }
}

/// Appends one character below U+0080 as JSON needs it.
void appendAscii(std::string& out, char16_t unit) {
    switch (unit) {
    case u'"':
        out += "\\\"";
        return;
    case u'\\':
        out += "\\\\";
        return;
    case u'\n':
        out += "\\n";
        return;
    case u'\r':
        out += "\\r";
        return;
    case u'\t':
        out += "\\t";
        return;
    case u'\b':
        out += "\\b";
        return;
    case u'\f':
        out += "\\f";
        return;
    default:
        break;
    }
    if (unit < 0x20) {
        appendEscape(out, unit);
    } else {
        out += static_cast<char>(unit);
    }
}

} // namespace

void JsonText::appendString(std::string& out, const rtl::OUString& text) {
    const char16_t* units = text.getStr();
    const std::size_t length = text.getLength();
    out += '"';
    for (std::size_t at = 0; at < length; ++at) {
        const char16_t unit = units[at];
        if (unit < 0x80) {
            appendAscii(out, unit);
        } else if (CodePoint::isHighSurrogate(unit) && at + 1 < length &&
                   CodePoint::isLowSurrogate(units[at + 1])) {
            CodePoint::appendUtf8(out, CodePoint::ofPair(unit, units[at + 1]));
            // The low half was consumed with the high one: D83D DE00 becomes the single code point
            // U+1F600, and without this step DE00 would also be written as a lone surrogate.
            ++at;
        } else if (CodePoint::isHighSurrogate(unit) || CodePoint::isLowSurrogate(unit)) {
            // Must follow the pair test; a high surrogate at the very end of the text also lands
            // here.
            appendEscape(out, unit);
        } else {
            CodePoint::appendUtf8(out, unit);
        }
    }
    out += '"';
}

} // namespace qconfig
