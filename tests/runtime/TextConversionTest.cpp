/*
 * Checks the conversion between UTF-8 bytes and UTF-16 units, in which bytes that are not valid
 * UTF-8 must survive. Such a byte becomes the lone low surrogate 0xDC00 plus its value, so 0xFF
 * decodes to 0xDCFF, and encoding turns 0xDC80 to 0xDCFF back into single bytes. Other unpaired
 * surrogates encode as '?'. Tables drive the decoding and encoding tests; the last two tests cover
 * the sequence lengths and a wide range of byte pairs.
 */
#include "quellon/runtime/TextConversion.hpp"

#include "quellon/runtime/CodePoint.hpp"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    // A std::string keeps its length, so the case with an embedded NUL is not cut short.
    std::string bytes;
    std::u16string units;
    const char* why;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesUnitsAndComesBackByteForByte) {
    const auto& c = GetParam();
    const rtl::OUString decoded = StringToOUString(String(c.bytes));
    EXPECT_EQ(decoded.str(), c.units) << c.why;
    EXPECT_EQ(OUStringToString(decoded).str(), c.bytes) << c.why;
}

// An invalid sequence is escaped byte by byte. In "\xE2\x82x" the x breaks off a three-byte form,
// so the result is 0xDCE2, 0xDC82 and a plain x. The overlong forms, the encoded surrogate and the
// value above U+10FFFF are well formed in their bit patterns but forbidden, so they are escaped
// too.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Decode,
    testing::Values(DecodeCase{"", u"", "empty"}, DecodeCase{"a=b", u"a=b", "ASCII"},
                    DecodeCase{std::string("\0x", 2), std::u16string(u"\0x", 2), "NUL kept"},
                    DecodeCase{"\xC3\xA4", u"\u00E4", "two bytes"},
                    DecodeCase{"\xE2\x82\xAC", u"\u20AC", "three bytes"},
                    DecodeCase{"\xF0\x9F\x98\x80", u"\U0001F600", "four bytes, a pair"},
                    DecodeCase{"\xFF", u"\xDCFF", "byte that never starts a sequence"},
                    DecodeCase{"\x80", u"\xDC80", "lone continuation byte"},
                    DecodeCase{"\xC3", u"\xDCC3", "truncated at the end"},
                    DecodeCase{"\xE2\x82x", u"\xDCE2\xDC82x", "truncated before ASCII"},
                    DecodeCase{"\xC0\xAF", u"\xDCC0\xDCAF", "overlong slash"},
                    DecodeCase{"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF", "overlong, three bytes"},
                    DecodeCase{"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", "encoded surrogate"},
                    DecodeCase{"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80", "above U+10FFFF"},
                    DecodeCase{"\xE4x\xC3\xA4", u"\xDCE4x\u00E4", "Latin-1 byte, then UTF-8"}));

// Kept apart from DecodeCase because these units need not come back: a '?' no longer tells which
// surrogate it replaced.
struct EncodeCase {
    std::u16string units;
    std::string bytes;
    const char* why;
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, GivesBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(OUStringToString(rtl::OUString(c.units)).str(), c.bytes) << c.why;
}

// The pair 0xD83D 0xDE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes. 0xDC7F lies one
// below the escapes and 0xDC80 is the first of them, giving the byte 0x80.
INSTANTIATE_TEST_SUITE_P(
    Surrogates, Encode,
    testing::Values(EncodeCase{u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "pair"},
                    EncodeCase{u"\xD83Dx", "?x", "lone high surrogate"},
                    EncodeCase{u"\xDE00", "?", "lone low surrogate outside the byte range"},
                    EncodeCase{u"\xDC7F", "?", "just below the byte range"},
                    EncodeCase{u"\xDC80\xDCFF", "\x80\xFF", "the byte range's ends"},
                    EncodeCase{u"\xFFFF", "\xEF\xBF\xBF", "largest BMP unit"}));

// The encoder that the conversion and qconfig's JSON share, at each boundary of the sequence
// lengths: the bytes are as long as the form needs and decode to the same code point.
TEST(CodePoint, Utf8FormsAtTheLengthBoundariesDecodeBack) {
    // The last code point of each length stands beside the first of the next, such as 0x7F with
    // one byte and 0x80 with two.
    const std::pair<char32_t, std::size_t> cases[] = {{0x0, 1},     {0x7F, 1},    {0x80, 2},
                                                      {0x7FF, 2},   {0x800, 3},   {0xFFFF, 3},
                                                      {0x10000, 4}, {0x10FFFF, 4}};
    for (const auto& [point, length] : cases) {
        std::string bytes;
        CodePoint::appendUtf8(bytes, point);
        // A char32_t cannot be written to a narrow stream in C++20, so the messages use a plain
        // integer.
        const auto shown = static_cast<std::uint32_t>(point);
        EXPECT_EQ(bytes.size(), length) << std::hex << shown;
        const std::u16string units = StringToOUString(String(bytes)).str();
        // Two units are a surrogate pair, as for 0x10000; one unit is the code point itself. Empty
        // text gives 0xFFFFFFFF, which is beyond Unicode and so matches no case.
        const char32_t decoded = units.size() == 2 ? CodePoint::ofPair(units[0], units[1])
                                                   : (units.empty() ? 0xFFFFFFFF : units[0]);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded), shown) << std::hex << shown;
    }
}

TEST(TextConversion, EveryByteStringSurvivesARoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        // Steps of 17 take 0x00, 0x11 and so on up to 0xFF, so each first byte meets 16 second
        // bytes, 8192 bytes in all.
        for (int j = 0; j < 256; j += 17) {
            all += static_cast<char>(i);
            all += static_cast<char>(j);
        }
    }
    EXPECT_EQ(OUStringToString(StringToOUString(String(all))).str(), all);
}

} // namespace
