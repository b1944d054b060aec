/*
 * Checks the mapping from 16-bit language identifiers to names, one table row per test. Each row
 * goes through the single parameterised test, which compares the name returned by
 * LanguageNames::nameOf with the expected one. The rows share no state, so their order does not
 * matter.
 */
#include "quellon/config/LanguageNames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

struct LanguageCase {
    std::uint16_t id;
    std::string_view name;
    // Printed only when the row fails; it stays empty where the identifier and name speak for
    // themselves.
    const char* reason;
};

class LanguageNamesTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageNamesTest, NamesTheIdentifier) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(LanguageNames::nameOf(c.id), c.name) << c.id << ": " << c.reason;
}

// Identifiers of one language lie 0x400 apart and share their low ten bits: 1031 is 0x0407, and
// adding four steps of 1024 gives 5127, or 0x1407, still German. One step more, 6151, must fall
// back to "english", as must 1543, which has other low bits. When changing a run, keep a row for
// its last member and one for the step past it.
constexpr LanguageCase Cases[] = {
    {9, "english", "the neutral English identifier"},
    {1033, "english", "US English"},
    {13321, "english", "last English run member, 0x3409"},
    {14345, "english", "0x3809 is one step past the English run"},
    {20, "norwegian", "neutral Norwegian"},
    {1044, "norwegian", ""},
    {2068, "norwegian", "last Norwegian"},
    {3092, "english", "0x0C14 is past the Norwegian run"},
    {1025, "arabic", "first of the first Arabic run"},
    {9217, "arabic", "0x2401, last of the first Arabic run"},
    {10241, "english", "0x2801, the gap between the Arabic runs"},
    {15361, "english", "0x3C01, last identifier of the gap"},
    {16385, "arabic", "0x4001, first of the second Arabic run"},
    {22529, "arabic", "0x5801, last of the second Arabic run"},
    {23553, "english", "0x5C01 is past the second Arabic run"},
    {1026, "bulgarian", ""},
    {1028, "chinese_traditional", ""},
    {1029, "czech", ""},
    {1030, "danish", ""},
    {1031, "german", ""},
    {5127, "german", "0x1407, last German"},
    {6151, "english", "0x1807 is past the German run"},
    {1032, "greek", ""},
    {1034, "spanish", ""},
    {20490, "spanish", "0x500A, last Spanish"},
    {21514, "english", "0x540A is past the Spanish run"},
    {1035, "finnish", ""},
    {1036, "french", ""},
    {6156, "french", "0x180C, last French"},
    {7180, "english", "0x1C0C is past the French run"},
    {1037, "hebrew", ""},
    {1038, "hungarian", ""},
    {1040, "italian", ""},
    {2064, "italian", ""},
    {3088, "english", "0x0C10 is past the Italian run"},
    {1041, "japanese", ""},
    {1042, "korean", ""},
    {2066, "korean", ""},
    {1043, "dutch", ""},
    {2067, "dutch", ""},
    {1045, "polish", ""},
    {2069, "english", "0x0815: Polish has one identifier only"},
    {1046, "portuguese", ""},
    {2070, "portuguese", ""},
    {1049, "russian", ""},
    {1051, "slovak", ""},
    {1053, "swedish", ""},
    {2077, "swedish", ""},
    {1055, "turkish", ""},
    {2052, "chinese_simplified", ""},
    {0, "english", "no identifier"},
    {1023, "english", "0x3FF, no language set"},
    {1047, "english", "0x0417 is not listed"},
    {1543, "english", "0x0607, half a step past German"},
    {65535, "english", "largest identifier"},
};

// A row's index is part of its test's name, so a row inserted in the middle renames the tests
// after it.
INSTANTIATE_TEST_SUITE_P(Table, LanguageNamesTest, ::testing::ValuesIn(Cases));

} // namespace
