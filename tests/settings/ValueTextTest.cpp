// The texts of typed values: what each type reads (spellings, signs, blanks, range limits, the
// list separator and its escapes), that every value written reads back equal, and that doubles
// read and write the same whatever the process's locale.
#include "quellon/settings/ValueText.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using quellon::LookupFailure;
using quellon::ValueText;

namespace {

/// Parses text as T: the failure, and the value when there is none.
template <class T>
std::pair<LookupFailure, T> parsed(const std::string& text) {
    // Zero-initialised, so the pair holds a defined value even if a failing parse leaves its
    // target unwritten.
    T value{};
    const LookupFailure failure = ValueText::parse(text, value);
    return {failure, value};
}

// One row of a table. Rows that expect a failure still have to fill value, so they carry a 0 or
// false that is never compared.
template <class T>
struct Case {
    const char* text;
    LookupFailure failure;
    T value; ///< when failure is none
};

// T cannot be deduced from a braced table, so each caller names it, as in expectCases<int>. The
// checks are EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
template <class T>
void expectCases(const std::vector<Case<T>>& cases) {
    for (const Case<T>& c : cases) {
        const auto [failure, value] = parsed<T>(c.text);
        // The quotes make blanks and an empty text visible in the failure message.
        EXPECT_EQ(failure, c.failure) << '"' << c.text << '"';
        // Tests the expected failure, not the actual one: a row that should have been read but was
        // refused reports its value as well.
        if (c.failure == LookupFailure::none) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

constexpr LookupFailure none = LookupFailure::none;
constexpr LookupFailure invalid = LookupFailure::invalid;
constexpr LookupFailure outOfRange = LookupFailure::outOfRange;

} // namespace

TEST(ValueTextBool, ReadsTheProfilesSpellingsInAnyCase) {
    // Blanks are dropped at the ends only, so " off " is read while "o n" is not. A word must
    // match whole: neither the prefix "y" nor the longer "truee" will do.
    expectCases<bool>({
        {"true", none, true},
        {"TRUE", none, true},
        {"Yes", none, true},
        {"on", none, true},
        {"1", none, true},
        {" off ", none, false}, // blanks around are no part of the value
        {"\tNo", none, false},
        {"0", none, false},
        {"False", none, false},
        {"", invalid, false},
        {"  ", invalid, false},
        {"2", invalid, false},
        {"truee", invalid, false},
        {"y", invalid, false},
        {"-1", invalid, false},
        {"o n", invalid, false},
    });
}

TEST(ValueTextBool, WritesTrueAndFalse) {
    EXPECT_EQ(ValueText::format(true), "true");
    EXPECT_EQ(ValueText::format(false), "false");
}

TEST(ValueTextInteger, ReadsDecimalNumbersWithinTheTypesRange) {
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    // outOfRange is for a well-formed number that does not fit, invalid for text that is no number
    // at all. The limit rows are spelled for a 32-bit int: 2147483647 is max, and one more is out
    // of range.
    expectCases<int>({
        {"42", none, 42},
        {"-42", none, -42},
        {"+7", none, 7},
        {" 12\t", none, 12},
        {"007", none, 7},
        {"2147483647", none, max},
        {"-2147483648", none, min},
        {"2147483648", outOfRange, 0},
        {"-2147483649", outOfRange, 0},
        {"99999999999999999999999", outOfRange, 0}, // beyond every integer type
        {"", invalid, 0},
        {" ", invalid, 0},
        {"12a", invalid, 0},
        {"1.5", invalid, 0},
        {"0x10", invalid, 0}, // decimal only
        {"--1", invalid, 0},
        {"+-1", invalid, 0},
        {"- 1", invalid, 0},
        {"1 2", invalid, 0},
    });
}

TEST(ValueTextInteger, UnsignedTypesRefuseNegativeNumbersAsOutOfRange) {
    // The sign alone is no reason to refuse: "-0" is 0 and fits, while "-1" is a proper number
    // below the range, hence outOfRange and not invalid.
    expectCases<std::uint16_t>({
        {"65535", none, 65535},
        {"65536", outOfRange, 0},
        {"-1", outOfRange, 0},
        {"-0", none, 0},
    });
    expectCases<std::uint64_t>({
        {"18446744073709551615", none, std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", outOfRange, 0},
    });
}

TEST(ValueTextInteger, TheWidestAndNarrowestTypesHaveTheirOwnLimits) {
    // The minimum's magnitude is one more than the maximum, so a reader that parsed the digits as
    // a positive int64_t and then negated them would fail the first row.
    expectCases<std::int64_t>({
        {"-9223372036854775808", none, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", none, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", outOfRange, 0},
        {"-9223372036854775809", outOfRange, 0},
    });
    // std::int8_t is a character type to C++, so these rows also show that "127" is read as a
    // number and not as the character '1'.
    expectCases<std::int8_t>({
        {"-128", none, -128},
        {"127", none, 127},
        {"128", outOfRange, 0},
    });
}

template <class T>
class ValueTextIntegerRoundTrip : public testing::Test {};

using IntegerTypes = testing::Types<std::int8_t, std::uint8_t, short, unsigned short, int, unsigned,
                                    long, unsigned long, long long, unsigned long long>;
// Has to stand before the first TYPED_TEST of the suite, which is instantiated once for each
// listed type.
TYPED_TEST_SUITE(ValueTextIntegerRoundTrip, IntegerTypes);

TYPED_TEST(ValueTextIntegerRoundTrip, EveryValueWrittenReadsBackEqual) {
    using T = TypeParam;
    // The cast brings the quotient, which is an int for the types narrower than int, back to T, as
    // the braced list needs one element type. For std::int8_t it is 127 / 3 = 42.
    for (const T value : {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T{0}, T{1},
                          static_cast<T>(std::numeric_limits<T>::max() / 3)}) {
        // Widening keeps the value, but the signedness must be kept too: the largest unsigned long
        // long, 18446744073709551615, would become -1 as a long long and be written "-1".
        const std::string text = std::is_signed_v<T>
                                     ? ValueText::format(static_cast<long long>(value))
                                     : ValueText::format(static_cast<unsigned long long>(value));
        const auto [failure, back] = parsed<T>(text);
        EXPECT_EQ(failure, none) << text;
        EXPECT_EQ(back, value) << text;
    }
}

TEST(ValueTextDouble, ReadsTheCLocalesForms) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    expectCases<double>({
        {"1.5", none, 1.5},
        {"-0.25", none, -0.25},
        {"1e3", none, 1000.0},
        {"2.5E-1", none, 0.25},
        {" 2.5 ", none, 2.5},
        {"+3", none, 3.0},
        {".5", none, 0.5},
        {"inf", none, inf},
        {"-Infinity", none, -inf},
        {"1e400", outOfRange, 0},
        {"-1e400", outOfRange, 0},
        {"", invalid, 0},
        {"1,5", invalid, 0}, // a decimal comma is no C form
        {"abc", invalid, 0},
        {"1.5x", invalid, 0},
        {"0x1p3", invalid, 0},
        {"--1", invalid, 0},
    });
    // Kept out of the table because NaN compares unequal even to itself, so EXPECT_EQ could never
    // pass.
    const auto [failure, value] = parsed<double>("NaN");
    EXPECT_EQ(failure, none);
    EXPECT_TRUE(std::isnan(value));
}

TEST(ValueTextDouble, WritesTheShortestTextThatReadsBackTheSameDouble) {
    struct Written {
        double value;
        const char* text;
    };
    for (const Written& w : {Written{0.1, "0.1"}, Written{1.5, "1.5"}, Written{1e300, "1e+300"},
                             Written{-0.0, "-0"}, Written{100.0, "100"}}) {
        EXPECT_EQ(ValueText::format(w.value), w.text);
    }
    // Includes both ends of the range: denorm_min must not be refused as an underflow, nor max as
    // an overflow.
    for (const double value :
         {0.1, 1.0 / 3, 1e300, std::numeric_limits<double>::denorm_min(), -0.0,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 123456789.125,
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const std::string text = ValueText::format(value);
        const auto [failure, back] = parsed<double>(text);
        EXPECT_EQ(failure, none) << text;
        EXPECT_EQ(back, value) << text;
        // -0.0 == 0.0 holds, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool leaksChecked = true;
#elif defined(__has_feature)
// Asked in a branch of its own, since a compiler without __has_feature could not parse the call in
// an #if condition.
constexpr bool leaksChecked = __has_feature(address_sanitizer);
#else
constexpr bool leaksChecked = false;
#endif

/// Sets the process's locale to de_DE.UTF-8 for the span of a test. When the system lacks it,
/// the locale is generated once per process into a directory of its own named by LOCPATH, but
/// not under AddressSanitizer: the C library leaks a copy of LOCPATH at every locale lookup,
/// which LeakSanitizer would report. ok() tells whether the locale is set.
class GermanLocale {
public:
    GermanLocale() {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && !leaksChecked) {
            generate();
        }
        // Asks again, as generate() may have made the locale available. A failed setlocale changes
        // nothing, so the process then stays in its previous locale.
        ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (ok_) {
            // C++ streams follow the global std::locale, so it is set as well, German for numbers
            // only. Guarded by ok_ because the constructor throws for an unknown locale name.
            std::locale::global(
                std::locale(std::locale::classic(), "de_DE.UTF-8", std::locale::numeric));
        }
    }
    // Goes back to the "C" locale, not to whatever was set before.
    ~GermanLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }

private:
    static void generate() {
        // Static, so the directory outlives this object: LOCPATH still names it when a later
        // GermanLocale looks the locale up.
        static const ScratchDirectory directory("quellon-locale-");
        const std::string target = (directory.path() / "de_DE.UTF-8").string();
        // A target with a slash makes localedef write a directory there instead of adding to the
        // system's archive. Its last part must be the locale's name, which is what gets looked up
        // below LOCPATH.
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", directory.path().c_str(), 1);
        }
    }

    bool ok_ = false;
};

TEST(ValueTextDouble, TheProcessLocaleChangesNeitherReadingNorWriting) {
    const GermanLocale german;
    if (!german.ok()) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (.ci/run installs locales and makes it with "
                        "localedef -i de_DE -f UTF-8 de_DE.UTF-8), and it is "
                     << (leaksChecked ? "not generated under AddressSanitizer"
                                      : "not generated: localedef failed");
    }
    // Without this, a locale that kept the decimal point would let the checks below pass and prove
    // nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the German locale is not in effect";
    EXPECT_EQ(ValueText::format(1.5), "1.5");
    // Long enough for grouping: German style would give "-1.234,75".
    EXPECT_EQ(ValueText::format(-1234.75), "-1234.75");
    expectCases<double>({
        {"1.5", none, 1.5},
        {"1,5", invalid, 0},
        {"1.000,5", invalid, 0},
    });
}

TEST(ValueTextList, SplitsAtSemicolonsAndUnescapes) {
    using List = std::vector<std::string>;
    struct ListCase {
        const char* text;
        List list;
    };
    // A ';' ends an element rather than standing between two, so "" has no element, ";" has one
    // empty element and "a;" equals "a". In the text a\\;b the first backslash escapes the second,
    // which leaves the ';' to split: "a\" and "b".
    for (const ListCase& c : {
             ListCase{"", {}}, ListCase{"a", {"a"}}, ListCase{"a;b", {"a", "b"}},
             ListCase{"a;b;", {"a", "b"}}, // a final ';' ends the list
             ListCase{";", {""}}, ListCase{";;", {"", ""}}, ListCase{"a;;", {"a", ""}},
             ListCase{"a\\;b", {"a;b"}}, ListCase{"a\\\\;b", {"a\\", "b"}},
             ListCase{"a\\;", {"a;"}},            // an escaped ';' at the end is text
             ListCase{"C:\\dir", {"C:\\dir"}},    // '\' before anything else is itself
             ListCase{"end\\", {"end\\"}},        // as is a '\' at the end
             ListCase{" a ; b ", {" a ", " b "}}, // blanks belong to the elements
         }) {
        // Starts non-empty to show that parse replaces the list instead of appending; the "" row
        // would otherwise keep "stale".
        List list{"stale"};
        EXPECT_EQ(ValueText::parse(c.text, list), none);
        EXPECT_EQ(list, c.list) << '"' << c.text << '"';
    }
}

TEST(ValueTextList, EveryListWrittenReadsBackEqual) {
    using List = std::vector<std::string>;
    // The last list holds bytes that are not valid UTF-8, which must come through unchanged.
    for (const List& list : {List{}, List{""}, List{"", ""}, List{"a", ""}, List{"", "a"},
                             List{"a;b"}, List{"\\"}, List{"\\;"}, List{"x\\", "y"}, List{";"},
                             List{"a", "b", "c"}, List{"\x80\xff", "\xc3("}}) {
        const std::string text = ValueText::format(list);
        List back;
        EXPECT_EQ(ValueText::parse(text, back), none);
        EXPECT_EQ(back, list) << '"' << text << '"';
    }
    // Writing doubles each backslash, even before a 'd' where reading would accept a single one.
    EXPECT_EQ(ValueText::format(List{"a;b", "c\\d"}), "a\\;b;c\\\\d");
    // The last empty element needs its own ';', as "a;" would read back as {"a"}.
    EXPECT_EQ(ValueText::format(List{"a", ""}), "a;;");
}
