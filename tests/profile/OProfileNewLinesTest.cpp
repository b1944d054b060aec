// What the lines that a change adds look like (W3): a new entry in the layout that every entry of
// its section shares, and a file without a final line ending that keeps lacking one, whatever is
// added at its end and removed again, in one open or across opens.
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

/// Applies change to profile, expecting it to be taken.
void apply(vos::OProfile& profile, const Change& change) {
    if (change.value != nullptr) {
        EXPECT_TRUE(profile.writeString(change.section, change.entry, change.value));
    } else if (*change.entry != '\0') {
        EXPECT_TRUE(profile.removeEntry(change.section, change.entry));
    } else {
        EXPECT_TRUE(profile.removeSection(change.section));
    }
}

class OProfileNewLines : public ProfileTest, public testing::WithParamInterface<NewLinesCase> {};

TEST_P(OProfileNewLines, SavedFileIsExactlyAsExpected) {
    const NewLinesCase& c = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, c.file);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    for (const Change& change : c.changes) {
        apply(profile, change);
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
        // A line added after a last line without an ending is joined to it by the file's line
        // ending and becomes the last line, without one; removing it takes that ending away.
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
        NewLinesCase{"AddedLineLastWithoutEnding",
                     "[S]\nk=v",
                     {{"S", "New", "x"}, {"S", "k", nullptr}},
                     "[S]\nNew=x"},
        NewLinesCase{"OneOfTwoAddedLinesLeft",
                     "[S]\nk=v",
                     {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "b", nullptr}},
                     "[S]\nk=v\na=1"}),
    [](const auto& info) { return std::string(info.param.name); });

/// A change and the file as it must be after it.
struct Step {
    Change change;
    std::string after;
};

/// A file and the changes made to it one after the other.
struct StepsCase {
    const char* name;
    std::string file;
    std::vector<Step> steps;
};

void PrintTo(const StepsCase& c, std::ostream* out) {
    *out << c.name;
}

// Each step's file must be the same whether the changes are made in opens of their own (as
// separate runs of a program make them), in one open saved after each, or saved once at the end.
class OProfileNewLinesStepByStep : public ProfileTest,
                                   public testing::WithParamInterface<StepsCase> {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        path_ = pathOf("p.ini");
        writeFile(path_, GetParam().file);
    }

    std::string path_;
};

TEST_P(OProfileNewLinesStepByStep, EachChangeInAnOpenOfItsOwn) {
    for (const Step& step : GetParam().steps) {
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
        apply(profile, step.change);
        EXPECT_TRUE(profile.flush());
        profile.close();
        EXPECT_EQ(readFile(path_), step.after);
    }
}

TEST_P(OProfileNewLinesStepByStep, EveryChangeInOneOpenSavedAfterEach) {
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
    for (const Step& step : GetParam().steps) {
        apply(profile, step.change);
        EXPECT_TRUE(profile.flush());
        EXPECT_EQ(readFile(path_), step.after);
    }
}

TEST_P(OProfileNewLinesStepByStep, EveryChangeInOneOpenSavedOnce) {
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
    for (const Step& step : GetParam().steps) {
        apply(profile, step.change);
    }
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(readFile(path_), GetParam().steps.back().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OProfileNewLinesStepByStep,
    testing::Values(
        StepsCase{"EntryAfterLastEntry",
                  "[S]\nk=v",
                  {{{"S", "New", "x"}, "[S]\nk=v\nNew=x"}, {{"S", "New", nullptr}, "[S]\nk=v"}}},
        StepsCase{"NewSectionAtTheEnd",
                  "[S]\nk=v",
                  {{{"T", "a", "1"}, "[S]\nk=v\n[T]\na=1"},
                   {{"T", "a", nullptr}, "[S]\nk=v\n[T]"},
                   {{"T", "", nullptr}, "[S]\nk=v"}}},
        StepsCase{
            "LastLineAHeader",
            "[S]\nk=v\n[T]",
            {{{"T", "a", "1"}, "[S]\nk=v\n[T]\na=1"}, {{"T", "a", nullptr}, "[S]\nk=v\n[T]"}}},
        // The new entry goes after the last entry, above the comment; the new section at the end.
        StepsCase{"LastLineAComment",
                  "[S]\nk=v\n; end",
                  {{{"S", "n", "1"}, "[S]\nk=v\nn=1\n; end"},
                   {{"U", "b", "2"}, "[S]\nk=v\nn=1\n; end\n[U]\nb=2"},
                   {{"U", "b", nullptr}, "[S]\nk=v\nn=1\n; end\n[U]"},
                   {{"U", "", nullptr}, "[S]\nk=v\nn=1\n; end"},
                   {{"S", "n", nullptr}, "[S]\nk=v\n; end"}}},
        StepsCase{"CrLfFile",
                  "[S]\r\nk=v",
                  {{{"S", "New", "x"}, "[S]\r\nk=v\r\nNew=x"},
                   {{"T", "a", "1"}, "[S]\r\nk=v\r\nNew=x\r\n[T]\r\na=1"},
                   {{"T", "a", nullptr}, "[S]\r\nk=v\r\nNew=x\r\n[T]"},
                   {{"S", "New", nullptr}, "[S]\r\nk=v\r\n[T]"}}},
        StepsCase{"SetAndDeleteOfTwoEntries",
                  "[S]\nk=v",
                  {{{"S", "a", "1"}, "[S]\nk=v\na=1"},
                   {{"S", "b", "2"}, "[S]\nk=v\na=1\nb=2"},
                   {{"S", "b", nullptr}, "[S]\nk=v\na=1"},
                   {{"S", "a", nullptr}, "[S]\nk=v"}}},
        StepsCase{"FirstOfTwoAddedEntriesDeleted",
                  "[S]\nk=v",
                  {{{"S", "a", "1"}, "[S]\nk=v\na=1"},
                   {{"S", "b", "2"}, "[S]\nk=v\na=1\nb=2"},
                   {{"S", "a", nullptr}, "[S]\nk=v\nb=2"},
                   {{"S", "b", nullptr}, "[S]\nk=v"}}},
        StepsCase{"LastEntryChanged",
                  "[S]\nk=v",
                  {{{"S", "k", "w"}, "[S]\nk=w"}, {{"S", "n", "1"}, "[S]\nk=w\nn=1"}}},
        StepsCase{"OriginalLastLineDeleted",
                  "[S]\na=1\nk=v",
                  {{{"S", "k", nullptr}, "[S]\na=1"},
                   {{"S", "n", "2"}, "[S]\na=1\nn=2"},
                   {{"S", "a", nullptr}, "[S]\nn=2"}}},
        // The copy that ends the file goes with the entry; a file emptied of every line is a new
        // file, whose lines end with LF.
        StepsCase{"LastLineACopyThenEmptied",
                  "[S]\nk=1\nk=2",
                  {{{"S", "k", nullptr}, "[S]"},
                   {{"S", "", nullptr}, ""},
                   {{"T", "a", "1"}, "[T]\na=1\n"}}},
        StepsCase{"FinalNewlineKept",
                  "[S]\nk=v\n",
                  {{{"S", "New", "x"}, "[S]\nk=v\nNew=x\n"},
                   {{"T", "a", "1"}, "[S]\nk=v\nNew=x\n[T]\na=1\n"},
                   {{"T", "a", nullptr}, "[S]\nk=v\nNew=x\n[T]\n"},
                   {{"S", "New", nullptr}, "[S]\nk=v\n[T]\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
