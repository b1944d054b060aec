// A section emptied of its entries taken away with its header (removeSection), and every copy of
// an entry that a hand-written file repeats read in file order (readAllValues).
#include "tests/profile/ProfileTest.hpp"

namespace {

// Rows of file bytes drive most of these tests: a test writes them to p.ini, changes or reads them
// through an OProfile, and compares the answers and the resulting bytes with the row. Removals
// take effect in memory at once and reach the disk at flush or close, so the tests check the
// listing first and the file afterwards. A section can go only after its entries have gone, which
// is why removeEntry comes before each removeSection that should succeed. The racing tests use two
// profiles on one path and depend on which of them flushes first.
struct RemovalCase {
    const char* name;
    std::string bytes;
    bool removed;
    std::string saved;    ///< the file after the entries of s, then s itself, were removed
    std::string sections; ///< listed afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Failures then show the row's name instead of a dump of its members.
void PrintTo(const RemovalCase& item, std::ostream* out) {
    *out << item.name;
}

// In the rows with removed == false the entries still go and only the header stays, so saved
// differs from bytes there too. In HeaderAndBlankLinesGo one blank line stays between x=1 and [b],
// while the two that followed y=2 leave with the section. OnlySection leaves the byte order mark
// alone in the file.
std::vector<RemovalCase> removalCases() {
    return {
        {"HeaderAndBlankLinesGo", "[a]\nx=1\n\n[s]\ny=2\n\n\n[b]\nz=3\n", true,
         "[a]\nx=1\n\n[b]\nz=3\n", "a|b"},
        {"LastSectionWithoutFinalNewline", "[a]\nx=1\n[s]\ny=2", true, "[a]\nx=1", "a"},
        {"OnlySection", "\xEF\xBB\xBF[s]\r\ny=2\r\n", true, "\xEF\xBB\xBF", ""},
        {"HeaderWithoutEntries", "[s]\n\t \n[a]\nx=1\n", true, "[a]\nx=1\n", "a"},
        {"EveryRepeatedHeader", "[s]\ny=1\n[a]\nx=1\n[S]\nw=2\n", true, "[a]\nx=1\n", "a"},
        {"CopiesOfRemovedEntries", "[s]\ny=1\ny=2\n\n[a]\n", true, "[a]\n", "a"},
        // A comment, another line or a comment after the "]" keeps the section and its header.
        {"CommentKeepsIt", "[s]\n; why\ny=2\n[a]\n", false, "[s]\n; why\n[a]\n", "s|a"},
        {"CommentInRepeatKeepsIt", "[s]\ny=1\n[a]\n[s]\n# x\n", false, "[s]\n[a]\n[s]\n# x\n",
         "s|a"},
        {"OtherLineKeepsIt", "[s]\njunk\ny=2\n", false, "[s]\njunk\n", "s"},
        {"HeaderCommentKeepsIt", "[s] ; note\ny=2\n", false, "[s] ; note\n", "s"},
        {"MalformedHeaderKeepsIt", "[s]\ny=2\n[bad\nq=1\n", false, "[s]\n[bad\nq=1\n", "s"},
    };
}

class OProfileRemoveSection : public ProfileTest,
                              public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(OProfileRemoveSection, TakesTheHeaderOnlyWhenBlankLinesAreLeft) {
    const RemovalCase& item = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, item.bytes);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    // These are the entry names that the rows use inside s. A name that a row lacks ends its loop
    // at the first call.
    for (const char* entry : {"y", "w"}) {
        // Repeating until the answer is false empties the section however many copies one call
        // takes, as in CopiesOfRemovedEntries with y=1 and y=2.
        while (profile.removeEntry("s", entry)) {
        }
    }
    // The blanks and the capital show that the name is trimmed and compared without regard to
    // case, as entry names are.
    EXPECT_EQ(profile.removeSection(" S "), item.removed);
    EXPECT_EQ(profile.hasSection("s"), !item.removed);
    EXPECT_EQ(sectionsOf(profile), item.sections);
    // False for either kind of row: the section is already gone, or what kept it the first time is
    // still there.
    EXPECT_FALSE(profile.removeSection("s")) << "a second removal found something";
    ASSERT_TRUE(profile.flush());
    // Read before close, so the flush alone must have written the change.
    EXPECT_EQ(readFile(path), item.saved);
    profile.close();
    // Parsing the saved bytes again must give the same sections as the edited profile in memory
    // did.
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(sectionsOf(profile), item.sections);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, OProfileRemoveSection, ::testing::ValuesIn(removalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, RemoveSectionKeepsASectionWithEntriesAndRefusesReadOnly) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\n\ny=1\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    // The entry y keeps the section; the blank line above it makes no difference.
    EXPECT_FALSE(profile.removeSection("s"));
    EXPECT_FALSE(profile.removeSection("missing"));
    EXPECT_FALSE(profile.removeSection(nullptr));
    profile.close();
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_TRUE(profile.removeEntry("s", "y") == false);
    EXPECT_FALSE(profile.removeSection("s"));
    profile.close();
    // One comparison covers both openings: the refused calls left nothing to save in either mode.
    EXPECT_EQ(readFile(path), "[s]\n\ny=1\n");
}

TEST_F(ProfileTest, ASectionWrittenAfterItsRemovalComesBackAtTheEnd) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\ny=1\n[a]\nx=1\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.removeEntry("s", "y"));
    ASSERT_TRUE(profile.removeSection("s"));
    // Nothing of the removed section is remembered: the new header takes the spelling S from this
    // call, and its place is after [a] instead of before it.
    ASSERT_TRUE(profile.writeString("S", "n", "2"));
    EXPECT_EQ(sectionsOf(profile), "a|S");
    profile.close();
    EXPECT_EQ(readFile(path), "[a]\nx=1\n[S]\nn=2\n");
}

/// A section removed while another writer saves an entry and flushes first.
struct RacingCase {
    const char* name;
    std::string bytes;
    const char* section; ///< where the other writer adds entry z
    std::string saved;   ///< the file after both flushed
};

void PrintTo(const RacingCase& item, std::ostream* out) {
    *out << item.name;
}

class OProfileRacingRemoval : public ProfileTest,
                              public ::testing::WithParamInterface<RacingCase> {};

// Both profiles start from the same bytes, so the first holds a stale copy by the time it flushes.
// Its removals must be applied to what the second saved, or entry z would be lost.
TEST_P(OProfileRacingRemoval, IsReplayedOnTheOtherWritersSave) {
    const RacingCase& row = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, row.bytes);
    vos::OProfile first;
    vos::OProfile second;
    ASSERT_TRUE(first.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(second.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(first.removeEntry("s", "y"));
    ASSERT_TRUE(first.removeSection("s"));
    ASSERT_TRUE(second.writeString(row.section, "z", "2"));
    ASSERT_TRUE(second.flush());
    // In UndoneByANewEntry the file now holds y=1 and z=2 under [s]. Removing y again leaves z, so
    // the section is not empty and its header stays. In StaysRemoved z went to [a], so [s] is
    // empty after y and goes.
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(readFile(path), row.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, OProfileRacingRemoval,
    ::testing::Values(
        // The other writer's entry elsewhere: the removed section stays removed.
        RacingCase{"StaysRemoved", "[s]\ny=1\n[a]\nx=1\n", "a", "[a]\nx=1\nz=2\n"},
        // An entry the other writer added to the section keeps it and its header.
        RacingCase{"UndoneByANewEntry", "[s]\ny=1\n", "s", "[s]\nz=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CopiesCase {
    const char* name;
    std::string bytes;
    std::string section;
    std::string entry;
    // In file order; an empty list means that readAllValues must answer false.
    std::vector<std::string> values;
};

void PrintTo(const CopiesCase& item, std::ostream* out) {
    *out << item.name;
}

// In RepeatsInFileOrder the second copy matches despite its capital K, and its quotes are dropped
// while the blanks inside them are kept. NulLineLeftOut passes the length 16, four lines of four
// bytes, because a string built from the bare literal would end at the NUL.
std::vector<CopiesCase> copiesCases() {
    return {
        {"Single", "[s]\nk=1\n", "s", "k", {"1"}},
        {"Missing", "[s]\nk=1\n", "s", "j", {}},
        {"MissingSection", "[s]\nk=1\n", "t", "k", {}},
        {"RepeatsInFileOrder",
         "[s]\nk=1\nK = \" 2 \"\n; k=no\nother=x\nk=3\n",
         "s",
         "k",
         {"1", " 2 ", "3"}},
        {"RepeatedHeader", "[s]\nk=1\n[t]\nk=no\n[S]\nk=2\n", "S", "K", {"1", "2"}},
        {"CrLfAndLoneCr", "[s]\r\nk=1\r\nk=2\rk=3", "s", "k", {"1", "2", "3"}},
        // Lines after a malformed header belong to no section; a NUL keeps a line out.
        {"StopsAtMalformedHeader", "[s]\nk=1\nk=2\n[bad\nk=no\n", "s", "k", {"1", "2"}},
        {"NulLineLeftOut", std::string("[s]\nk=1\nk=\0\nk=3\n", 16), "s", "k", {"1", "3"}},
        {"LocalisedNamesApart", "[s]\nName=a\nName[de]=b\nName=c\n", "s", "Name", {"a", "c"}},
    };
}

class OProfileAllValues : public ProfileTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(OProfileAllValues, ReadsEveryCopyInFileOrder) {
    const CopiesCase& item = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, item.bytes);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    // The old element must be gone afterwards, also when nothing is found: the result replaces the
    // vector's content and is not appended to it.
    std::vector<String> values{String("stale")};
    EXPECT_EQ(profile.readAllValues(item.section.c_str(), item.entry.c_str(), values),
              !item.values.empty());
    std::vector<std::string> read;
    for (const String& value : values) {
        read.push_back(value.str());
    }
    EXPECT_EQ(read, item.values);
}

INSTANTIATE_TEST_SUITE_P(Files, OProfileAllValues, ::testing::ValuesIn(copiesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A write changes the first copy only, so 1 and 2 become one and 2. A single removeEntry takes
// both copies, and the next write then creates the sole one.
TEST_F(ProfileTest, AllValuesFollowChangesAndRemovals) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\nk=2\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    std::vector<String> values;
    ASSERT_TRUE(profile.writeString("s", "k", "one"));
    ASSERT_TRUE(profile.readAllValues("s", "k", values));
    ASSERT_EQ(values.size(), 2U);
    EXPECT_EQ(values[0].str(), "one");
    EXPECT_EQ(values[1].str(), "2");
    ASSERT_TRUE(profile.removeEntry("s", "k"));
    EXPECT_FALSE(profile.readAllValues("s", "k", values));
    ASSERT_TRUE(profile.writeString("s", "k", "new"));
    ASSERT_TRUE(profile.readAllValues("s", "k", values));
    ASSERT_EQ(values.size(), 1U) << "a removed copy came back";
    EXPECT_EQ(values[0].str(), "new");
}

} // namespace
