#include "tools/qconfig/JsonText.hpp"

#include <cstdint>

namespace qconfig {

namespace {

/// Appends the escape \uXXXX of unit, in lower-case hexadecimal.
void appendEscape(std::string& out, std::uint32_t unit) {
    constexpr const char* hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(unit >> shift) & 0xF];
    }
}

/// Appends the UTF-8 form of the code point.
void appendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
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

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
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
        } else if (isHighSurrogate(unit) && at + 1 < length && isLowSurrogate(units[at + 1])) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800u) << 10) + (units[at + 1] - 0xDC00u));
            ++at;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendEscape(out, unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    out += '"';
}

} // namespace qconfig
