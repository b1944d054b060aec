// What the lines that a change adds look like (W3): a new entry in the layout that every entry of
// its section shares, and a line ending given to a last line without one taken away again when
// every line added after it is removed before the save.
#include "tests/profile/ProfileTest.hpp"

namespace {

/// One change of a profile: a write when value is given, otherwise a removal of the entry (or,
/// with entry empty, of the section).
struct Change {
    const char* section;
    const char* entry;
    const char* value;
};

struct NewLinesCase {
    const char* name;
    std::string file;
    std::vector<Change> changes;
    std::string after;
};

void PrintTo(const NewLinesCase& c, std::ostream* out) {
    *out << c.name;
}

class OProfileNewLines : public ProfileTest, public testing::WithParamInterface<NewLinesCase> {};

TEST_P(OProfileNewLines, SavedFileIsExactlyAsExpected) {
    const NewLinesCase& c = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, c.file);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    for (const Change& change : c.changes) {
        if (change.value != nullptr) {
            EXPECT_TRUE(profile.writeString(change.section, change.entry, change.value));
        } else if (*change.entry != '\0') {
            EXPECT_TRUE(profile.removeEntry(change.section, change.entry));
        } else {
            EXPECT_TRUE(profile.removeSection(change.section));
        }
    }
    EXPECT_TRUE(profile.flush());
    profile.close();
    EXPECT_EQ(readFile(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OProfileNewLines,
    testing::Values(
        NewLinesCase{"IndentedSection",
                     "[s]\n  a=1\n  b=2\n",
                     {{"s", "c", "3"}},
                     "[s]\n  a=1\n  b=2\n  c=3\n"},
        NewLinesCase{"BlanksAroundEquals",
                     "[s]\na = 1\n[t]\nx=1\n",
                     {{"s", "b", "2"}, {"t", "y", "2"}},
                     "[s]\na = 1\nb = 2\n[t]\nx=1\ny=2\n"},
        NewLinesCase{"IndentedAndTabbed",
                     "[s]\n\tparam1\t= a\n",
                     {{"s", "param2", " b "}},
                     "[s]\n\tparam1\t= a\n\tparam2\t= \" b \"\n"},
        // Layouts that differ: the plain form.
        NewLinesCase{
            "MixedLayouts", "[s]\na = 1\n  b=2\n", {{"s", "c", "3"}}, "[s]\na = 1\n  b=2\nc=3\n"},
        NewLinesCase{"AlignedColumnsDiffer",
                     "[s]\nshort   = 1\nlonger  = 2\nlongest = 3\n",
                     {{"s", "n", "4"}},
                     "[s]\nshort   = 1\nlonger  = 2\nlongest = 3\nn=4\n"},
        NewLinesCase{"SectionWithoutEntries",
                     "[s]\n; none yet\n",
                     {{"s", "a", "1"}},
                     "[s]\na=1\n; none yet\n"},
        NewLinesCase{"CommentsAndCopiesDoNotCount",
                     "[s]\n  a = 1\n;b=2\n  a=shadowed\n",
                     {{"s", "c", "3"}},
                     "[s]\n  a = 1\n;b=2\n  a=shadowed\n  c = 3\n"},
        // After the odd entry went, the rest share one layout; each new entry adds to it.
        NewLinesCase{"LayoutFollowsRemovalsAndAdditions",
                     "[s]\nodd=1\n  a = 1\n",
                     {{"s", "b", "2"}, {"s", "odd", nullptr}, {"s", "c", "3"}, {"s", "d", "4"}},
                     "[s]\n  a = 1\nb=2\n"
                     "c=3\nd=4\n"},
        NewLinesCase{"OnlyLayoutLeftAfterRemoval",
                     "[s]\nodd=1\n  a = 1\n",
                     {{"s", "odd", nullptr}, {"s", "b", "2"}},
                     "[s]\n  a = 1\n  b = 2\n"},
        NewLinesCase{
            "NewSectionIsPlain", "[s]\n  a = 1\n", {{"t", "b", "2"}}, "[s]\n  a = 1\n[t]\nb=2\n"},
        // A last line without an ending gets one for the line added after it, and loses it again
        // with that line.
        NewLinesCase{"SetAndDeleteWithoutFinalNewline",
                     "[S]\nk=v",
                     {{"S", "New", "x"}, {"S", "New", nullptr}},
                     "[S]\nk=v"},
        NewLinesCase{"NewSectionAndItsRemovalWithoutFinalNewline",
                     "[S]\r\nk=v",
                     {{"T", "a", "1"},
                      {"T", "b", "2"},
                      {"T", "a", nullptr},
                      {"T", "b", nullptr},
                      {"T", "", nullptr}},
                     "[S]\r\nk=v"},
        NewLinesCase{"LastOfARunWithoutFinalNewline",
                     "[S]\nk=v\n; end",
                     {{"S", "n", "1"}, {"S", "n", nullptr}},
                     "[S]\nk=v\n; end"},
        NewLinesCase{"AddedLineKeepsItsEnding",
                     "[S]\nk=v",
                     {{"S", "New", "x"}, {"S", "k", nullptr}},
                     "[S]\nNew=x\n"},
        NewLinesCase{"OneOfTwoAddedLinesLeft",
                     "[S]\nk=v",
                     {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "b", nullptr}},
                     "[S]\nk=v\na=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
