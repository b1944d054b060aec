/*
 * Checks how the system language is found: which environment variable supplies the locale name,
 * and which identifier that name then gives. The parsing tests hand text straight to
 * identifierOf() and need no environment. The others set or unset LC_ALL, LC_MESSAGES and LANG
 * together before they ask, so that nothing from the machine's own settings gets in. Names that
 * give no language end at 1033, US English, unless the caller passes another fallback.
 */
#include "quellon/platform/SystemLanguage.hpp"

#include "tests/support/ScopedEnvironmentVariable.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct LocaleCase {
    std::string locale;
    std::uint16_t id;
    const char* why;
};

class SystemLanguageOfLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(SystemLanguageOfLocale, GivesIdentifier) {
    EXPECT_EQ(SystemLanguage::identifierOf(GetParam().locale), GetParam().id) << GetParam().why;
}

// Codeset and modifier are dropped before the lookup: "de_CH.UTF-8@euro" counts as "de_CH" and
// gives 2055, which is sublanguage 2 (2 * 1024) plus primary language 7. With an unknown territory
// the language still counts, so "de_XX" gives 1031 and not the fallback. An empty reason only
// means that a failure prints no extra text.
INSTANTIATE_TEST_SUITE_P(
    Locales, SystemLanguageOfLocale,
    testing::Values(
        LocaleCase{"de_DE.UTF-8", 1031, "the usual form"}, LocaleCase{"de_DE", 1031, "no codeset"},
        LocaleCase{"de_AT.ISO-8859-1", 3079, "territory picks the sublanguage"},
        LocaleCase{"de_CH.UTF-8@euro", 2055, "modifier ignored"},
        LocaleCase{"de", 1031, "language alone gives its main identifier"},
        LocaleCase{"de.UTF-8", 1031, "language alone with codeset"},
        LocaleCase{"de_XX", 1031, "unknown territory falls back to the language"},
        LocaleCase{"DE_de", 1031, "letter case does not matter"},
        LocaleCase{"de-AT", 3079, "BCP 47 separator"}, LocaleCase{"en_US.UTF-8", 1033, ""},
        LocaleCase{"en_GB.UTF-8", 2057, ""}, LocaleCase{"en", 1033, ""},
        LocaleCase{"fr_CA.UTF-8", 3084, ""}, LocaleCase{"fr", 1036, ""},
        LocaleCase{"pt_BR.UTF-8", 1046, ""}, LocaleCase{"pt_PT.UTF-8", 2070, ""},
        LocaleCase{"zh_CN.UTF-8", 2052, ""}, LocaleCase{"zh_TW.UTF-8", 1028, ""},
        LocaleCase{"zh", 2052, "Chinese alone is simplified Chinese"},
        LocaleCase{"es_ES.UTF-8", 3082, "modern Spanish sort"}, LocaleCase{"es", 3082, ""},
        LocaleCase{"nb_NO.UTF-8", 1044, ""}, LocaleCase{"nn_NO.UTF-8", 2068, ""},
        LocaleCase{"no_NO", 1044, "old name of Norwegian Bokmal"},
        LocaleCase{"no", 1044, "Norwegian alone"}, LocaleCase{"ja_JP.eucJP", 1041, ""},
        LocaleCase{"sv_FI", 2077, ""}, LocaleCase{"ar_EG.UTF-8", 3073, ""},
        LocaleCase{"C", 1033, "C locale"}, LocaleCase{"C.UTF-8", 1033, "C locale with codeset"},
        LocaleCase{"POSIX", 1033, "POSIX locale"}, LocaleCase{"", 1033, "nothing named"},
        LocaleCase{"xx_YY.UTF-8", 1033, "unknown language"},
        LocaleCase{"_DE", 1033, "territory without language"},
        LocaleCase{".UTF-8", 1033, "codeset alone"},
        LocaleCase{"c", 1033, "lower-case c is no language either"}));

// The second argument is used only when the text names no known language: "xx" gives the 1036
// passed in, while "it_IT" keeps its own 1040. UseDefault stands for no replacement, which leaves
// 1033.
TEST(SystemLanguageFallback, ReplacesUsEnglishWhenGiven) {
    EXPECT_EQ(SystemLanguage::identifierOf("C", 1031), 1031);
    EXPECT_EQ(SystemLanguage::identifierOf("xx", 1036), 1036);
    EXPECT_EQ(SystemLanguage::identifierOf("it_IT", 1036), 1040) << "a known locale wins";
    EXPECT_EQ(SystemLanguage::identifierOf("C", SystemLanguage::UseDefault), 1033);
}

// std::nullopt unsets a variable, while "" sets it to the empty text. The two are separate cases
// that must lead to the same result.
struct EnvironmentCase {
    std::optional<std::string> all;
    std::optional<std::string> messages;
    std::optional<std::string> lang;
    std::uint16_t id;
    const char* why;
};

class SystemLanguageEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(SystemLanguageEnvironment, TakesTheFirstVariableThatIsSetAndNotEmpty) {
    const auto& c = GetParam();
    // The three objects are named so that they live until the lookup below; a temporary would be
    // gone at the end of its own line.
    const ScopedEnvironmentVariable all("LC_ALL", c.all);
    const ScopedEnvironmentVariable messages("LC_MESSAGES", c.messages);
    const ScopedEnvironmentVariable lang("LANG", c.lang);
    // 0xFFFF is not handed back as a fallback: with nothing set the answer is 1033.
    EXPECT_EQ(GetSystemLanguage(0xFFFF), c.id) << c.why;
}

// Each variable names a different language, so the identifier shows which one was read. With
// LC_ALL as "C" the result is 1033; passing over it would give 1036 from LC_MESSAGES.
INSTANTIATE_TEST_SUITE_P(
    Variables, SystemLanguageEnvironment,
    testing::Values(EnvironmentCase{"de_DE.UTF-8", "fr_FR", "it_IT", 1031, "LC_ALL first"},
                    EnvironmentCase{std::nullopt, "fr_FR", "it_IT", 1036, "then LC_MESSAGES"},
                    EnvironmentCase{std::nullopt, std::nullopt, "it_IT", 1040, "then LANG"},
                    EnvironmentCase{"", "", "it_IT", 1040, "empty counts as unset"},
                    EnvironmentCase{"C", "fr_FR", "it_IT", 1033,
                                    "a set C locale is taken, not skipped"},
                    EnvironmentCase{std::nullopt, std::nullopt, std::nullopt, 1033, "nothing set"},
                    EnvironmentCase{std::nullopt, std::nullopt, "POSIX", 1033, "POSIX"}));

// The empty LC_ALL is passed over and LANG is not reached. The name comes back unparsed, with its
// codeset.
TEST(SystemLanguageName, IsTheTextOfTheChosenVariable) {
    const ScopedEnvironmentVariable all("LC_ALL", "");
    const ScopedEnvironmentVariable messages("LC_MESSAGES", "pt_BR.UTF-8");
    const ScopedEnvironmentVariable lang("LANG", "de_DE");
    EXPECT_EQ(SystemLanguage::localeName().str(), "pt_BR.UTF-8");
}

} // namespace
