#include "quellon/runtime/TextConversion.hpp"

#include "quellon/runtime/CodePoint.hpp"

#include <string>
#include <type_traits>

namespace {

constexpr char32_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF stand for the raw bytes 0x80..0xFF

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// Length of the valid UTF-8 sequence at text[at], or 0 when none starts there; stores its code
/// point. Rejects truncated and overlong forms, surrogates and values above U+10FFFF.
std::size_t decodeOne(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return 0;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

bool isAscii(char16_t unit) {
    return unit < 0x80;
}
bool isAscii(char byte) {
    return static_cast<unsigned char>(byte) < 0x80;
}

/// Appends the run of ASCII characters that starts at text[at] to out, each as the one byte or
/// unit it is in either form; answers the index after the run. Most texts are ASCII throughout,
/// and a loop that decodes each character is several times slower.
template <typename Out, typename Text>
std::size_t appendAsciiRun(Out& out, Text text, std::size_t at) {
    // Blocks of 16 are tested with one comparison of their bits ORed together and converted in
    // a buffer on the stack, which the compiler turns into vector instructions, then appended
    // in one copy; the rest one at a time.
    constexpr std::size_t block = 16;
    typename Out::value_type converted[block];
    std::size_t end = at;
    for (; end + block <= text.size(); end += block) {
        unsigned bits = 0;
        for (std::size_t i = 0; i < block; ++i) {
            bits |= static_cast<std::make_unsigned_t<typename Text::value_type>>(text[end + i]);
            converted[i] = static_cast<typename Out::value_type>(text[end + i]);
        }
        if (bits >= 0x80) {
            break;
        }
        out.append(converted, block);
    }
    for (; end < text.size() && isAscii(text[end]); ++end) {
        out.push_back(static_cast<typename Out::value_type>(text[end]));
    }
    return end;
}

} // namespace

String OUStringToString(const rtl::OUString& text, TextEncoding) {
    const std::u16string_view units = text.view();
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = appendAsciiRun(out, units, 0); i < units.size();
         i = appendAsciiRun(out, units, i + 1)) {
        const char16_t unit = units[i];
        if (CodePoint::isHighSurrogate(unit) && i + 1 < units.size() &&
            CodePoint::isLowSurrogate(units[i + 1])) {
            CodePoint::appendUtf8(out, CodePoint::ofPair(unit, units[i + 1]));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out += static_cast<char>(unit - kEscapeBase);
        } else if (CodePoint::isHighSurrogate(unit) || CodePoint::isLowSurrogate(unit)) {
            out += '?';
        } else {
            CodePoint::appendUtf8(out, unit);
        }
    }
    return String(std::move(out));
}

rtl::OUString StringToOUString(const String& text, TextEncoding) {
    return Utf8ToOUString(text.view());
}

rtl::OUString Utf8ToOUString(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = appendAsciiRun(out, bytes, 0); i < bytes.size();
         i = appendAsciiRun(out, bytes, i)) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(bytes, i, codePoint);
        if (length == 0) {
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            appendUtf16(out, codePoint);
            i += length;
        }
    }
    return rtl::OUString(std::move(out));
}
