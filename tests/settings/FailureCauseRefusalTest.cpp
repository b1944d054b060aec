// The words of a refused change, from the rule the profile applied and the names and value it
// refused: what in them breaks the rule, a NUL byte told apart from a line break.
#include "quellon/settings/FailureCause.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using namespace std::string_literals;
using quellon::FailureCause;

struct RefusalCase {
    EntryRule rule;
    std::string section;
    std::string entry;
    std::string value;
    const char* words;
};

class FailureCauseRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(FailureCauseRefusal, NamesWhatBreaksTheRule) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(
        FailureCause::refusal(EntryOutcome::refused(EINVAL, c.rule), c.section, c.entry, c.value),
        c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureCauseRefusal,
    testing::Values(
        RefusalCase{EntryRule::value, "S", "e", "a\nb", "a value cannot hold a line break"},
        RefusalCase{EntryRule::value, "S", "e", "a\0b"s, "a value cannot hold a NUL byte"},
        RefusalCase{EntryRule::value, "S", "e", "\0\r"s, "a value cannot hold a line break"},
        RefusalCase{EntryRule::sectionName, "S\0x"s, "e", "", "a name cannot hold a NUL byte"},
        RefusalCase{EntryRule::entryName, "S", "a\rb", "", "a name cannot hold a line break"},
        RefusalCase{EntryRule::sectionName, "", "e", "", "the section name is empty"},
        RefusalCase{EntryRule::sectionName, " \t", "e", "",
                    "the section name is nothing but blanks, which are no part of a name"},
        RefusalCase{EntryRule::sectionName, "a]b", "e", "", "the section name 'a]b' holds ']'"},
        RefusalCase{EntryRule::entryName, "S", "#x", "",
                    "the entry name '#x' begins with '[', ';' or '#'"}));

} // namespace
