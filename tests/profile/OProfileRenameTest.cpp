// Renaming a section (W6): the name in every header of it changes and every other byte stays;
// refusals leave the file as it was; a merge into an existing section reads as a file with both
// headers does (F4, F6).
#include "tests/profile/ProfileTest.hpp"

#include "quellon/profile/detail/SectionRename.hpp"

#include <cerrno>
#include <memory>

namespace {

// Tests renaming at two levels. The parameterised cases hand raw text to SectionRename::renamed
// and compare the whole result, which pins down what counts as a header of the section and what is
// copied through. The OProfileRename tests go through an open profile: openWith writes and opens a
// file, renameSection reports an EntryOutcome, lookups show the state in memory, and a flush comes
// before the file is read back. The last argument of renameSection decides whether a name that
// another section has is refused or merged into.
struct RenameCase {
    const char* name;
    std::string file;
    const char* from;
    const char* to;
    std::string after;
};

void PrintTo(const RenameCase& c, std::ostream* out) {
    *out << c.name;
}

class SectionRenameText : public testing::TestWithParam<RenameCase> {};

TEST_P(SectionRenameText, RewritesOnlyTheNamesOfTheSectionsHeaders) {
    const RenameCase& c = GetParam();
    // Goes in as the length of the input and comes back as the length of the result, which differs
    // whenever the two names differ in length.
    std::size_t size = c.file.size();
    const std::unique_ptr<char[]> text =
        vos::SectionRename::renamed(c.file.data(), size, c.from, c.to, SIZE_MAX);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), size), c.after);
}

// In OtherLinesStay only the last "[a]" is a header of the section: the others stand in a comment,
// an unclosed header, a value and a header with text after it, and "[ab]" is another name. In the
// repeated headers, the blanks inside the brackets and the comment behind them stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionRenameText,
    testing::Values(
        RenameCase{"Plain", "[a]\nx=1\n[b]\n", "a", "c", "[c]\nx=1\n[b]\n"},
        RenameCase{"EveryRepeatedHeaderInAnySpelling", "[a]\nx=1\n[b]\n[ A ] ; again\ny=2\n\t[a]",
                   "a", "New Name",
                   "[New Name]\nx=1\n[b]\n[ New Name ] ; again\ny=2\n\t[New Name]"},
        RenameCase{"OtherLinesStay", "\xEF\xBB\xBF; [a]\r\n[a\r\na=[a]\r\n[a]x\r\n[ab]\r\n[a]\r",
                   "a", "b", "\xEF\xBB\xBF; [a]\r\n[a\r\na=[a]\r\n[a]x\r\n[ab]\r\n[b]\r"},
        RenameCase{"ShorterAndLonger", "[long name]\n[x]\n", "LONG NAME", "n", "[n]\n[x]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class OProfileRename : public ProfileTest {
protected:
    /// Opens a profile of text for writing.
    void openWith(const std::string& text) {
        path_ = pathOf("p.ini");
        writeFile(path_, text);
        // ASSERT_TRUE needs a function that returns void, so openWith cannot hand back the profile
        // and leaves it in profile_.
        ASSERT_TRUE(profile_.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
    }

    std::string path_;
    vos::OProfile profile_;
};

TEST_F(OProfileRename, TheRenamedSectionReadsAndChangesUnderItsNewName) {
    openWith("[Old]\n  k = 1\n; note\n[other]\n[old]\nj=2\n");
    EXPECT_EQ(profile_.renameSection(" old ", "New", false).kind, EntryOutcome::Kind::done);
    // Both headers make one section, listed where the first of them stands.
    EXPECT_EQ(sectionsOf(profile_), "New|other");
    EXPECT_EQ(entriesOf(profile_, "new"), "k|j");
    EXPECT_FALSE(profile_.hasSection("Old"));
    EXPECT_TRUE(profile_.writeString("NEW", "l", "3"));
    EXPECT_TRUE(profile_.removeEntry("New", "k"));
    EXPECT_TRUE(profile_.flush());
    // Both headers carry "New" as the rename spelled it, not the "NEW" of the later write. The
    // line of k goes with its indent, the note below it stays, and l follows j, the last entry of
    // the second part.
    EXPECT_EQ(readFile(path_), "[New]\n; note\n[other]\n[New]\nj=2\nl=3\n");
}

TEST_F(OProfileRename, MergingFollowsTheRulesOfRepeatedHeadersAndEntries) {
    openWith("[a]\nx=1\ny=2\n[b]\nx=3\n");
    // The refusal must leave the profile as it was, or the same rename with merging allowed could
    // not succeed next.
    EXPECT_EQ(profile_.renameSection("a", "b", false).error, EEXIST);
    EXPECT_EQ(profile_.renameSection("a", "b", true).kind, EntryOutcome::Kind::done);
    // The merged text is "[b] x=1 y=2 [b] x=3", line by line, so x=1 from the renamed section now
    // comes before the x=3 that b had.
    EXPECT_EQ(valueOf(profile_, "b", "x"), "1") << "the copy first in the file is read";
    EXPECT_EQ(entriesOf(profile_, "b"), "x|y");
    EXPECT_TRUE(profile_.removeEntry("b", "x"));
    EXPECT_TRUE(profile_.flush());
    // Both x=1 and x=3 are gone; the second header stays although no entry is left under it.
    EXPECT_EQ(readFile(path_), "[b]\ny=2\n[b]\n") << "removal takes every copy";
}

TEST_F(OProfileRename, RefusalsChangeNothing) {
    const std::string text = "[a]\nx=1\n[b]\n";
    openWith(text);
    struct Refusal {
        const char* to;
        int error;
    };
    // A "]" would close the header early, blanks alone leave no name, and "B" is the existing
    // section b in another case.
    for (const Refusal& refusal :
         {Refusal{"a]b", EINVAL}, Refusal{"  ", EINVAL}, Refusal{"B", EEXIST}}) {
        const EntryOutcome outcome = profile_.renameSection("a", refusal.to, false);
        EXPECT_EQ(outcome.kind, EntryOutcome::Kind::refused) << refusal.to;
        EXPECT_EQ(outcome.error, refusal.error) << refusal.to;
        EXPECT_EQ(outcome.rule, EntryRule::sectionName) << refusal.to;
    }
    // A section that does not exist is no refusal: there is simply nothing to rename.
    EXPECT_EQ(profile_.renameSection("missing", "c", false).kind, EntryOutcome::Kind::unchanged);
    // "A" matches an existing section as "B" did above, but that section is the one being renamed,
    // so it does not count as taken.
    EXPECT_EQ(profile_.renameSection("a", "A", false).kind, EntryOutcome::Kind::done)
        << "a new spelling of its own name";
    EXPECT_TRUE(profile_.flush());
    EXPECT_EQ(readFile(path_), "[A]\nx=1\n[b]\n");

    vos::OProfile readOnly;
    ASSERT_TRUE(readOnly.open(path_.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(readOnly.renameSection("a", "c", false).error, EBADF);
}

} // namespace
