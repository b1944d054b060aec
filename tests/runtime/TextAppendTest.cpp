// The appending conversions give what the whole-string conversions give, wherever in a text, and
// after whatever run of ASCII, a character that is not ASCII comes (within a block of 16, at a
// block's edge, past the 512-unit parts of the widening), and keep what the text held before.
#include "quellon/runtime/TextAppend.hpp"

#include "quellon/runtime/TextConversion.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AppendCase {
    std::size_t asciiBefore; // ASCII characters before the middle
    std::u16string middle;   // what comes between the two ASCII runs
    std::size_t asciiAfter;  // ASCII characters after it
    const char* why;
};

/// count ASCII units, cycling through the printable characters.
std::u16string asciiUnits(std::size_t count) {
    std::u16string units;
    for (std::size_t i = 0; i < count; ++i) {
        units += static_cast<char16_t>(u' ' + i % 95);
    }
    return units;
}

std::u16string unitsOf(const AppendCase& c) {
    return asciiUnits(c.asciiBefore) + c.middle + asciiUnits(c.asciiAfter);
}

class TextAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(TextAppend, EncodesAsTheWholeStringConversion) {
    const std::u16string units = unitsOf(GetParam());
    std::string out = "kept";
    appendUtf8Of(out, units);
    EXPECT_EQ(out, "kept" + OUStringToString(rtl::OUString(units)).str()) << GetParam().why;
}

TEST_P(TextAppend, DecodesAsTheWholeStringConversion) {
    // The bytes of the text, raw bytes of the escapes included, so that decoding meets invalid
    // and truncated sequences at the same places.
    const std::string bytes = OUStringToString(rtl::OUString(unitsOf(GetParam()))).str();
    std::u16string out = u"kept";
    appendUtf16Of(out, bytes);
    EXPECT_EQ(out, u"kept" + Utf8ToOUString(bytes).str()) << GetParam().why;
}

TEST_P(TextAppend, NarrowsExactlyTheTextsThatAreAscii) {
    const std::u16string units = unitsOf(GetParam());
    std::string out(units.size(), '#');
    const bool ascii = GetParam().middle.empty();
    ASSERT_EQ(narrowAscii(units, out.data()), ascii) << GetParam().why;
    if (ascii) {
        EXPECT_EQ(out, OUStringToString(rtl::OUString(units)).str()) << GetParam().why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TextAppend,
    testing::Values(AppendCase{0, u"", 0, "empty"}, AppendCase{5, u"", 0, "short ASCII"},
                    AppendCase{16, u"", 0, "one block"}, AppendCase{16, u"", 1, "a block and one"},
                    AppendCase{600, u"", 0, "more than one part of the widening"},
                    AppendCase{0, u"\u00E4", 40, "two bytes first"},
                    AppendCase{7, u"\u20AC", 40, "three bytes inside the first block"},
                    AppendCase{16, u"\U0001F600", 20, "a pair at a block's edge"},
                    AppendCase{33, u"\xDCE4x\xDCC3\xDCA9", 3, "raw bytes, two of them UTF-8"},
                    AppendCase{20, u"\xD800", 20, "a lone high surrogate"},
                    AppendCase{31, u"\xDC00\u00E4", 0, "a lone low surrogate at a block's end"},
                    AppendCase{511, u"\u00E4", 30, "across the end of the first part"},
                    AppendCase{512, u"\u00E4", 530, "at the start of the second part"}));

} // namespace
