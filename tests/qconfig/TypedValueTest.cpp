// qconfig's --type=int and --type=bool read a text exactly as Settings::get<long long> and
// get<bool> read it, and write the form Settings writes: one table of texts, both readers, and
// the words of the message that names the accepted form.
#include "tools/qconfig/TypedValue.hpp"

#include "quellon/settings/ValueText.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using qconfig::CommandOptions;
using qconfig::TypedValue;
using quellon::LookupFailure;
using quellon::ValueText;

namespace {

struct Case {
    const char* text;
    std::optional<std::string> asInt;
    std::optional<std::string> asBool;
};

const Case cases[] = {
    {"7", "7", std::nullopt},
    {" 7 ", "7", std::nullopt}, // blanks around, as a profile value may keep them in quotes
    {"\t+010", "10", std::nullopt},
    {"-9223372036854775808", "-9223372036854775808", std::nullopt},
    {"9223372036854775808", std::nullopt, std::nullopt}, // one past the largest
    {"1.25", std::nullopt, std::nullopt},
    {"1", "1", "true"},
    {"0", "0", "false"},
    {" yes ", std::nullopt, "true"},
    {"OFF", std::nullopt, "false"},
    {"", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
};

/// What the settings library reads from text as T, in its written form.
template <class T>
std::optional<std::string> settingsReads(const std::string& text) {
    T value{};
    if (ValueText::parse(text, value) != LookupFailure::none) {
        return std::nullopt;
    }
    return ValueText::format(value);
}

} // namespace

TEST(TypedValue, ReadsIntegersAndBooleansAsTheSettingsLibraryDoes) {
    for (const Case& c : cases) {
        EXPECT_EQ(TypedValue::canonical(CommandOptions::Type::Int, c.text), c.asInt)
            << '\'' << c.text << '\'';
        EXPECT_EQ(TypedValue::canonical(CommandOptions::Type::Bool, c.text), c.asBool)
            << '\'' << c.text << '\'';
        EXPECT_EQ(settingsReads<long long>(c.text), c.asInt) << '\'' << c.text << '\'';
        EXPECT_EQ(settingsReads<bool>(c.text), c.asBool) << '\'' << c.text << '\'';
    }
}

TEST(TypedValue, NamesTheAcceptedFormsAsTheSettingsLibraryDoes) {
    EXPECT_STREQ(TypedValue::describe(CommandOptions::Type::Int),
                 "a signed 64-bit decimal integer");
    EXPECT_STREQ(TypedValue::describe(CommandOptions::Type::Bool), ValueText::describeBool());
}
