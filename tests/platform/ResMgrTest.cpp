/*
 * Checks how a numeric language identifier becomes a language tag, with one table of pairs driving
 * three tests: the full tag at priority 0, the primary language at priority 1, and the way back
 * from tag to identifier through SystemLanguage. The remaining tests cover identifiers without a
 * name and neutral ones. GetLang takes the identifier by reference and may replace it, so the
 * tests pass a local copy and look at it afterwards. Where the system language decides, the locale
 * variables are set or unset first.
 */
#include "quellon/platform/ResMgr.hpp"

#include "quellon/platform/SystemLanguage.hpp"
#include "tests/support/ScopedEnvironmentVariable.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

struct TagCase {
    std::uint16_t id;
    std::string tag;
};

// Every identifier that the configuration manager's language-name table names.
const TagCase namedLanguages[] = {
    {9, "en"},        {1033, "en-US"},  {2057, "en-GB"},  {3081, "en-AU"},  {4105, "en-CA"},
    {5129, "en-NZ"},  {6153, "en-IE"},  {7177, "en-ZA"},  {8201, "en-JM"},  {9225, "en-029"},
    {10249, "en-BZ"}, {11273, "en-TT"}, {12297, "en-ZW"}, {13321, "en-PH"}, {20, "no"},
    {1044, "nb-NO"},  {2068, "nn-NO"},  {1025, "ar-SA"},  {2049, "ar-IQ"},  {3073, "ar-EG"},
    {4097, "ar-LY"},  {5121, "ar-DZ"},  {6145, "ar-MA"},  {7169, "ar-TN"},  {8193, "ar-OM"},
    {9217, "ar-YE"},  {16385, "ar-QA"}, {17409, "ar"},    {18433, "ar"},    {19457, "ar"},
    {20481, "ar"},    {21505, "ar"},    {22529, "ar"},    {1026, "bg-BG"},  {1028, "zh-TW"},
    {1029, "cs-CZ"},  {1030, "da-DK"},  {1031, "de-DE"},  {2055, "de-CH"},  {3079, "de-AT"},
    {4103, "de-LU"},  {5127, "de-LI"},  {1032, "el-GR"},  {1034, "es-ES"},  {2058, "es-MX"},
    {3082, "es-ES"},  {4106, "es-GT"},  {5130, "es-CR"},  {6154, "es-PA"},  {7178, "es-DO"},
    {8202, "es-VE"},  {9226, "es-CO"},  {10250, "es-PE"}, {11274, "es-AR"}, {12298, "es-EC"},
    {13322, "es-CL"}, {14346, "es-UY"}, {15370, "es-PY"}, {16394, "es-BO"}, {17418, "es-SV"},
    {18442, "es-HN"}, {19466, "es-NI"}, {20490, "es-PR"}, {1035, "fi-FI"},  {1036, "fr-FR"},
    {2060, "fr-BE"},  {3084, "fr-CA"},  {4108, "fr-CH"},  {5132, "fr-LU"},  {6156, "fr-MC"},
    {1037, "he-IL"},  {1038, "hu-HU"},  {1040, "it-IT"},  {2064, "it-CH"},  {1041, "ja-JP"},
    {1042, "ko-KR"},  {2066, "ko-KR"},  {1043, "nl-NL"},  {2067, "nl-BE"},  {1045, "pl-PL"},
    {1046, "pt-BR"},  {2070, "pt-PT"},  {1049, "ru-RU"},  {1051, "sk-SK"},  {1053, "sv-SE"},
    {2077, "sv-FI"},  {1055, "tr-TR"},  {2052, "zh-CN"},  {10241, "ar-SY"}, {15361, "ar-BH"},
};

class ResMgrGetLang : public testing::TestWithParam<TagCase> {};

TEST_P(ResMgrGetLang, NamesTheLanguageAndKeepsItsIdentifier) {
    std::uint16_t id = GetParam().id;
    EXPECT_EQ(ResMgr::GetLang(id, 0).str(), GetParam().tag);
    EXPECT_EQ(id, GetParam().id);
}

/// The primary language of a tag: its language subtag, with Bokmal and Nynorsk both counting as
/// Norwegian.
std::string primaryOf(const std::string& tag) {
    // Without a dash find() gives npos, and substr() then answers the whole tag.
    const std::string language = tag.substr(0, tag.find('-'));
    return language == "nb" || language == "nn" ? "no" : language;
}

// For 1044 the table has "nb-NO", which primaryOf() cuts to "nb" and turns into "no".
TEST_P(ResMgrGetLang, PriorityOneNamesThePrimaryLanguage) {
    std::uint16_t id = GetParam().id;
    EXPECT_EQ(ResMgr::GetLang(id, 1).str(), primaryOf(GetParam().tag));
}

TEST_P(ResMgrGetLang, TagLeadsBackToTheIdentifierThroughTheLocale) {
    const std::string tag = GetParam().tag;
    const std::uint16_t id = GetParam().id;
    const auto dash = tag.find('-');
    std::uint16_t expected = id;
    if (dash == std::string::npos) {
        // The low ten bits hold the primary language, and 0x0400 sets sublanguage 1. So 17409
        // (0x4401, "ar") gives 0x0401 = 1025, and 20 ("no") gives 0x0414 = 1044.
        expected = (id & 0x03FF) | 0x0400; // a language alone gives its main identifier
    } else if (id == 1034 || id == 2066) {
        expected = id == 1034 ? 3082 : 1042; // a tag shared by two identifiers gives the first
    }
    std::string locale = tag;
    if (dash != std::string::npos) {
        // Turns the tag into the form of a locale name: "de-AT" becomes "de_AT", to which the
        // codeset is added below.
        locale[dash] = '_';
    }
    EXPECT_EQ(SystemLanguage::identifierOf(locale + ".UTF-8"), expected) << locale;
}

INSTANTIATE_TEST_SUITE_P(NamedLanguages, ResMgrGetLang, testing::ValuesIn(namedLanguages));

TEST(ResMgrGetLangFallback, UnknownLanguagesAreNamedAsEnglish) {
    // 0x0017 and 0x0417 share a primary language that the table lacks. 0x7FFF has all ten low bits
    // set, like the neutral 0x03FF tested below, but its sublanguage isn't 0, so it counts as
    // unknown.
    for (const std::uint16_t unknown : {0x0017, 0x0417, 0x03FE, 0x7FFF, 0xFFFE}) {
        std::uint16_t id = unknown;
        EXPECT_EQ(ResMgr::GetLang(id, 0).str(), "en-US") << unknown;
        EXPECT_EQ(ResMgr::GetLang(id, 1).str(), "en") << unknown;
        EXPECT_EQ(id, unknown) << "an unknown identifier is not replaced";
    }
}

TEST(ResMgrGetLangFallback, PriorityTwoAndAboveIsTheFinalFallback) {
    for (const std::uint16_t priority : {2, 3, 0xFFFF}) {
        // 1031 has a name of its own, "de-DE", so "en-US" can only come from the priority.
        std::uint16_t id = 1031;
        EXPECT_EQ(ResMgr::GetLang(id, priority).str(), "en-US");
        EXPECT_EQ(id, 1031);
    }
}

TEST(ResMgrGetLangSystem, NeutralAndUnsetIdentifiersBecomeTheSystemLanguage) {
    // LC_ALL goes before the other locale variables, so the settings of the machine don't matter.
    const ScopedEnvironmentVariable all("LC_ALL", "fr_CA.UTF-8");
    // The first three have primary language 0 with sublanguages 0, 1 and 2; the last has all ten
    // primary bits set and sublanguage 0.
    for (const std::uint16_t neutral : {0x0000, 0x0400, 0x0800, 0x03FF}) {
        std::uint16_t id = neutral;
        EXPECT_EQ(ResMgr::GetLang(id, 0).str(), "fr-CA") << neutral;
        EXPECT_EQ(id, 3084) << "the identifier is replaced by the one named";
    }
}

TEST(ResMgrGetLangSystem, WithoutLocaleTheSystemLanguageIsUsEnglish) {
    // All three must be unset, since any one left over from the machine could name a language.
    const ScopedEnvironmentVariable all("LC_ALL", std::nullopt);
    const ScopedEnvironmentVariable messages("LC_MESSAGES", std::nullopt);
    const ScopedEnvironmentVariable lang("LANG", std::nullopt);
    std::uint16_t id = 0;
    EXPECT_EQ(ResMgr::GetLang(id, 0).str(), "en-US");
    EXPECT_EQ(id, 1033);
}

} // namespace
