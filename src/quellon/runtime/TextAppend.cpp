#include "quellon/runtime/TextAppend.hpp"

#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/TextConversion.hpp"

#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t Block = 16;

/// Narrows the block of 16 units at from into to when every one is ASCII; answers whether it did.
bool narrowAsciiBlock(const char16_t* from, char* to) {
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + Block / 2));
    const __m128i beyondAscii =
        _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
    return true;
#else
    char16_t bits = 0;
    for (std::size_t i = 0; i < Block; ++i) {
        bits = static_cast<char16_t>(bits | from[i]);
    }
    if (bits >= 0x80) {
        return false;
    }
    for (std::size_t i = 0; i < Block; ++i) {
        to[i] = static_cast<char>(from[i]);
    }
    return true;
#endif
}

/// Widens the block of 16 bytes at from into to when every one is ASCII; answers whether it did.
bool widenAsciiBlock(const char* from, char16_t* to) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (_mm_movemask_epi8(bytes) != 0) {
        return false;
    }
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + Block / 2), _mm_unpackhi_epi8(bytes, zero));
    return true;
#else
    unsigned char bits = 0;
    for (std::size_t i = 0; i < Block; ++i) {
        bits = static_cast<unsigned char>(bits | static_cast<unsigned char>(from[i]));
    }
    if (bits >= 0x80) {
        return false;
    }
    for (std::size_t i = 0; i < Block; ++i) {
        to[i] = static_cast<char16_t>(from[i]);
    }
    return true;
#endif
}

/// Copies a block of 16 ASCII characters, as narrowAsciiBlock or widenAsciiBlock, chosen by type
/// so that the copy is inlined into the loop.
bool copyAsciiBlock(const char16_t* from, char* to) {
    return narrowAsciiBlock(from, to);
}
bool copyAsciiBlock(const char* from, char16_t* to) {
    return widenAsciiBlock(from, to);
}

/// Copies the ASCII run at the start of from to to, each character as the one unit or byte it is
/// in either form, ending at the first other one; answers the run's length.
template <typename From, typename To>
std::size_t copyAsciiRun(std::basic_string_view<From> from, To* to) {
    std::size_t at = 0;
    while (at + Block <= from.size() && copyAsciiBlock(from.data() + at, to + at)) {
        at += Block;
    }
    for (; at < from.size() && static_cast<std::make_unsigned_t<From>>(from[at]) < 0x80; ++at) {
        to[at] = static_cast<To>(from[at]);
    }
    return at;
}

} // namespace

void appendUtf8Of(std::string& out, std::u16string_view units) {
    const std::size_t start = out.size();
    out.resize(start + units.size());
    const std::size_t ascii = copyAsciiRun(units, out.data() + start);
    out.resize(start + ascii);
    if (ascii < units.size()) {
        out += OUStringToString(rtl::OUString(units.substr(ascii))).view();
    }
}

void appendUtf16Of(std::u16string& out, std::string_view bytes) {
    // Widened in parts through a buffer on the stack: resizing the string first would clear
    // every unit only to overwrite it.
    constexpr std::size_t Part = 512;
    char16_t buffer[Part];
    out.reserve(out.size() + bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view part = bytes.substr(at, Part);
        const std::size_t ascii = copyAsciiRun(part, buffer);
        out.append(buffer, ascii);
        at += ascii;
        if (ascii < part.size()) {
            out += Utf8ToOUString(bytes.substr(at)).view();
            return;
        }
    }
}

bool narrowAscii(std::u16string_view units, char* out) {
    return copyAsciiRun(units, out) == units.size();
}
