// The ASCII forms of the conversions agree with TextConversion on ASCII text and refuse every
// other text, so a caller falls back to the full conversion exactly when it must.
#include "quellon/runtime/AsciiText.hpp"

#include "quellon/runtime/TextConversion.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AsciiCase {
    const char* label;
    std::string bytes;
    bool ascii;
};

void PrintTo(const AsciiCase& item, std::ostream* out) {
    *out << item.label;
}

class AsciiTextConversion : public testing::TestWithParam<AsciiCase> {};

TEST_P(AsciiTextConversion, AgreesWithTextConversionOrRefuses) {
    const std::string& bytes = GetParam().bytes;
    const rtl::OUString full = Utf8ToOUString(bytes);

    const std::optional<rtl::OUString> widened = AsciiText::widen(bytes);
    EXPECT_EQ(widened.has_value(), GetParam().ascii);
    if (widened) {
        EXPECT_EQ(*widened, full);
    }

    std::string narrowed(full.getLength(), '#');
    const bool narrow = AsciiText::narrow(full.view(), narrowed.data());
    EXPECT_EQ(narrow, GetParam().ascii);
    if (narrow) {
        EXPECT_EQ(narrowed, OUStringToString(full).str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AsciiTextConversion,
    testing::Values(AsciiCase{"Empty", "", true}, AsciiCase{"Word", "value", true},
                    AsciiCase{"AllAsciiBytes",
                              [] {
                                  std::string all;
                                  for (int c = 0; c < 0x80; ++c) {
                                      all += static_cast<char>(c);
                                  }
                                  return all;
                              }(),
                              true},
                    AsciiCase{"LongerThanAVectorBlock", std::string(100, 'x'), true},
                    AsciiCase{"AccentAtTheEnd", std::string(40, 'x') + "\xc3\xa9", false},
                    AsciiCase{"AccentFirst", "\xc3\xa9t\xc3\xa9", false},
                    // A byte that is no UTF-8 becomes an escape unit, which is no ASCII either.
                    AsciiCase{"InvalidByte", "a\xff", false},
                    AsciiCase{"DeleteIsAscii", "\x7f", true}));

} // namespace
