/*
 * Checks how a key name is split at '/' into section, entry and value, and which names are usable
 * at all. Two tables feed the same comparison: one splits names as seen from the root, the other
 * as seen from inside a section, where the section part stays empty. The level records how many
 * parts were found, so an empty part still counts and differs from a missing one. No registry or
 * profile is involved.
 */
#include "quellon/registry/KeyName.hpp"

#include <gtest/gtest.h>

namespace {

using Level = KeyName::Level;

// A name and the split expected for it. why is shown when a comparison fails, so it should name
// the rule that the row stands for.
struct SplitCase {
    const char* name;
    Level level;
    const char* section;
    const char* entry;
    const char* value;
    const char* why;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

// Shared by both tables. EXPECT rather than ASSERT lets a wrong row report every part that
// differs.
void expectParts(const KeyName& parts, const SplitCase& c) {
    EXPECT_EQ(parts.level, c.level) << c.why;
    EXPECT_EQ(parts.section.str(), c.section) << c.why;
    EXPECT_EQ(parts.entry.str(), c.entry) << c.why;
    EXPECT_EQ(parts.value.str(), c.value) << c.why;
}

class RootName : public testing::TestWithParam<SplitCase> {};

TEST_P(RootName, SplitsIntoSectionEntryAndValue) {
    expectParts(KeyName::atRoot(GetParam().name), GetParam());
}

// At most two '/' separate parts, and later ones belong to the value: "Sec/Ent/a/b" gives Sec, Ent
// and "a/b". Empty parts are kept, so "Sec/" is an Entry with an empty name, not a Section.
INSTANTIATE_TEST_SUITE_P(
    Levels, RootName,
    testing::Values(
        SplitCase{"", Level::None, "", "", "", "no parts"},
        SplitCase{"Sec", Level::Section, "Sec", "", "", "one part"},
        SplitCase{"Sec/Ent", Level::Entry, "Sec", "Ent", "", "two parts"},
        SplitCase{"Sec/Ent/v", Level::Value, "Sec", "Ent", "v", "three parts"},
        SplitCase{"Sec/Ent/a/b", Level::Value, "Sec", "Ent", "a/b", "value keeps further '/'"},
        SplitCase{"/Sec", Level::Entry, "", "Sec", "", "leading '/' leaves the section empty"},
        SplitCase{"Sec/", Level::Entry, "Sec", "", "", "trailing '/' adds an empty entry"},
        SplitCase{"Sec/Ent/", Level::Value, "Sec", "Ent", "", "trailing '/' gives an empty value"},
        SplitCase{"/", Level::Entry, "", "", "", "a lone '/' is two empty parts"},
        SplitCase{"Sec//v", Level::Value, "Sec", "", "v", "empty middle part"},
        SplitCase{"a b/c d", Level::Entry, "a b", "c d", "", "blanks are part of names"},
        SplitCase{"./..", Level::Entry, ".", "..", "", "dots have no meaning"}));

class SectionName : public testing::TestWithParam<SplitCase> {};

TEST_P(SectionName, SplitsIntoEntryAndValue) {
    expectParts(KeyName::inSection(GetParam().name), GetParam());
}

// One '/' separates here, so the same text can reach another level than at the root: "Ent/v" is a
// Value in a section, while a two-part name at the root is an Entry.
INSTANTIATE_TEST_SUITE_P(
    Levels, SectionName,
    testing::Values(
        SplitCase{"", Level::None, "", "", "", "no parts"},
        SplitCase{"Ent", Level::Entry, "", "Ent", "", "one part is the entry"},
        SplitCase{"Ent/v", Level::Value, "", "Ent", "v", "two parts"},
        SplitCase{"Ent/a/b", Level::Value, "", "Ent", "a/b", "only the first '/' separates"},
        SplitCase{"Ent/a/b/c", Level::Value, "", "Ent", "a/b/c", "four parts"},
        SplitCase{"/Ent", Level::Value, "", "", "Ent", "leading '/' leaves the entry empty"},
        SplitCase{"Ent/", Level::Value, "", "Ent", "", "trailing '/' gives an empty value"},
        SplitCase{"/", Level::Value, "", "", "", "a lone '/'"}));

TEST(KeyNameUsable, RefusesEmptyPartsAndNulBytes) {
    EXPECT_TRUE(KeyName::isUsable("Sec"));
    EXPECT_FALSE(KeyName::isUsable(""));
    // The explicit length of 4 keeps the NUL and the c after it. Built from the bare literal, the
    // string would end at "Se" and the check would never see a NUL.
    EXPECT_FALSE(KeyName::isUsable(String(std::string("Se\0c", 4))));
}

} // namespace
