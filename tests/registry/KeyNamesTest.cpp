// KeyNames keeps two names inside the object or on the heap; whatever their length, and also when
// the new names are views of the ones they replace, it gives back exactly what it was given.
#include "quellon/registry/KeyNames.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Short = "Sec";
const std::string Long(KeyNames::InlineSize, 'L');

struct NamesCase {
    const char* label;
    std::string section;
    std::string entry;
};

void PrintTo(const NamesCase& item, std::ostream* out) {
    *out << item.label;
}

class KeyNamesAssign : public testing::TestWithParam<NamesCase> {};

TEST_P(KeyNamesAssign, GivesBackBothNamesAfterAnyEarlierNames) {
    for (const NamesCase& before :
         {NamesCase{"none", "", ""}, NamesCase{"short", "a", "b"}, NamesCase{"long", Long, Long}}) {
        KeyNames names;
        names.assign(before.section, before.entry);
        names.assign(GetParam().section, GetParam().entry);
        EXPECT_EQ(names.section(), GetParam().section) << "after " << before.label;
        EXPECT_EQ(names.entry(), GetParam().entry) << "after " << before.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, KeyNamesAssign,
    testing::Values(NamesCase{"Empty", "", ""}, NamesCase{"Short", Short, "Ent"},
                    NamesCase{"SectionOnly", Short, ""},
                    // Together one byte more than fits inside the object.
                    NamesCase{"JustTooLong", std::string(KeyNames::InlineSize - 3, 's'), "Ent1"},
                    NamesCase{"ExactlyInside", std::string(KeyNames::InlineSize - 3, 's'), "Ent"},
                    NamesCase{"Long", Long, Long},
                    NamesCase{"NulBytes", std::string("a\0b", 3), std::string("\0", 1)}));

struct AliasCase {
    const char* label;
    std::string section;
    std::string entry;
};

void PrintTo(const AliasCase& item, std::ostream* out) {
    *out << item.label;
}

class KeyNamesAlias : public testing::TestWithParam<AliasCase> {};

TEST_P(KeyNamesAlias, TakesNewNamesFromItsOwnBuffer) {
    KeyNames names;
    names.assign(GetParam().section, GetParam().entry);
    // Swapped, then one name dropped and the other doubled: each time from the buffer replaced.
    names.assign(names.entry(), names.section());
    EXPECT_EQ(names.section(), GetParam().entry);
    EXPECT_EQ(names.entry(), GetParam().section);
    names.assign(names.section(), names.section());
    EXPECT_EQ(names.section(), GetParam().entry);
    EXPECT_EQ(names.entry(), GetParam().entry);
    names.clear();
    EXPECT_TRUE(names.section().empty());
    EXPECT_TRUE(names.entry().empty());
}

INSTANTIATE_TEST_SUITE_P(Buffers, KeyNamesAlias,
                         testing::Values(AliasCase{"Inside", "Section", "Entry"},
                                         AliasCase{"OnTheHeap", Long, Long + "x"},
                                         // Doubling the long entry moves the names to the heap.
                                         AliasCase{"InsideThenHeap", Short,
                                                   std::string(KeyNames::InlineSize - 4, 'e')}));

} // namespace
