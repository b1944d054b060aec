// Hand-written profiles come back from a save exactly as written, except for the lines that the
// program changed or added.
#include "tests/profile/ProfileTest.hpp"

#include <sys/stat.h>

namespace {

// Runs hand-written files through an open profile and compares the saved bytes. For each fixture,
// SetUp writes and opens the file, and the parameterised tests then rewrite an entry with its own
// value, change it, or add an entry and a section. The tests after them use small files of their
// own to fix where new entries go, how a missing final newline is handled and which parts of a
// changed line survive. Some tests flush before reading the file back, others rely on close to
// save.
struct HandWritten {
    const char* name;
    std::string bytes;
    std::string section; // an existing entry that the tests change
    std::string entry;
    std::string newline; // the file's line ending, which added lines must use
};

// The fixtures hold what a rewrite could easily lose: odd spacing, quotes, a byte-order mark,
// lines that are neither entry nor header, and repeated names. In the first, "FG" repeats "fg" in
// another case, so a change to fg must alter the "black" line and leave the duplicate.
std::vector<HandWritten> handWritten() {
    return {
        {"CommentsAndOddSpacing",
         "; settings of the tool\n"
         "# written by hand\n"
         "\n"
         "[General]\n"
         "  Name   =  Quellon   \n"
         "Path=\"  padded  \"\n"
         "\tTabbed\t=\tyes\n"
         "strange line without equals\n"
         "\n"
         "[Colors] ; the palette\n"
         "fg = black\n"
         "FG = shadowed duplicate\n"
         "\n"
         "[general]\n"
         "late = continues General\n"
         "; trailing comment\n",
         "Colors", "fg", "\n"},
        {"CrLfWithByteOrderMark",
         "\xEF\xBB\xBF; windows file\r\n"
         "[Window]\r\n"
         "Width=800\r\n"
         "Height = 600\r\n"
         "\r\n"
         "[Recent]\r\n"
         "File1=C:\\docs\\a.txt\r\n",
         "Window", "Height", "\r\n"},
        {"NoFinalNewlineAndUnknownLines",
         "[a]\n"
         "x=1\n"
         "[broken\n"
         "y=2\n"
         "[b]\n"
         "z=3",
         "a", "x", "\n"},
    };
}

void PrintTo(const HandWritten& item, std::ostream* out) {
    *out << item.name;
}

/// The lines of text, each with its line ending.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Cutting after the "\n" keeps a "\r\n" whole, and a last line without an ending still
        // counts: "a\nb" gives "a\n" and "b".
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

class OProfileRoundTrip : public ProfileTest, public ::testing::WithParamInterface<HandWritten> {
protected:
    void SetUp() override {
        // The base set-up comes first, before pathOf and writeFile are used.
        ProfileTest::SetUp();
        path_ = pathOf("hand.ini");
        writeFile(path_, GetParam().bytes);
        ASSERT_TRUE(profile_.open(path_.c_str(), vos::OProfile::TOption_ReadWrite));
    }

    std::string path_;
    vos::OProfile profile_;
};

TEST_P(OProfileRoundTrip, RewritingTheCurrentValueWritesNothing) {
    const HandWritten& item = GetParam();
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    // Read through the profile rather than written out here, so the value is exactly what a lookup
    // gives, without the blanks that the file has around it.
    const std::string current = valueOf(profile_, item.section, item.entry);
    EXPECT_TRUE(profile_.writeString(item.section.c_str(), item.entry.c_str(), current.c_str()));
    EXPECT_TRUE(profile_.flush());
    profile_.close();
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(readFile(path_), item.bytes);
    // Equal bytes cannot show whether a save took place; a save that puts a new file in place of
    // the old one shows as another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was saved although nothing changed";
}

TEST_P(OProfileRoundTrip, ChangingOneEntryChangesExactlyOneLine) {
    const HandWritten& item = GetParam();
    // No fixture contains this word, so finding it in a line proves that the line was rewritten.
    EXPECT_TRUE(profile_.writeString(item.section.c_str(), item.entry.c_str(), "changed"));
    EXPECT_TRUE(profile_.flush());
    const std::vector<std::string> before = linesOf(item.bytes);
    const std::vector<std::string> after = linesOf(readFile(path_));
    // The loop below compares by index, so an added or lost line has to stop the test here.
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The lines include their endings, so an ending altered on an untouched line counts as a
        // difference too. In the second fixture only "Height = 600" may differ.
        if (before[i] != after[i]) {
            ++differing;
            EXPECT_NE(after[i].find("changed"), std::string::npos) << after[i];
        }
    }
    EXPECT_EQ(differing, 1);
    // A second profile reads the value from the saved file; profile_ would answer from what it
    // holds in memory.
    vos::OProfile reader;
    ASSERT_TRUE(reader.open(path_.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(valueOf(reader, item.section, item.entry), "changed");
}

TEST_P(OProfileRoundTrip, AddedLinesUseTheFileLineEnding) {
    const HandWritten& item = GetParam();
    EXPECT_TRUE(profile_.writeString(item.section.c_str(), "Added", "1"));
    EXPECT_TRUE(profile_.writeString("Fresh Section", "k", "v"));
    EXPECT_TRUE(profile_.flush());
    const std::string saved = readFile(path_);
    // The added entry follows the layout of its section's entries; its line ends as the file's.
    const std::size_t added = saved.find("Added");
    ASSERT_NE(added, std::string::npos) << saved;
    // The search takes whichever of "\r" and "\n" comes first, so a "\r\n" added to a file with
    // plain "\n" fails as surely as the reverse.
    EXPECT_EQ(saved.substr(saved.find_first_of("\r\n", added), item.newline.size()), item.newline)
        << saved;
    // The new section closes the file, its lines joined by the file's own line ending; its last
    // line ends as the file's last line did.
    const bool finalNewline = item.bytes.ends_with(item.newline);
    const std::string tail =
        "[Fresh Section]" + item.newline + "k=v" + (finalNewline ? item.newline : "");
    // Without this check the unsigned subtraction below would wrap around for a file shorter than
    // the tail.
    ASSERT_GE(saved.size(), tail.size());
    EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OProfileRoundTrip, ::testing::ValuesIn(handWritten()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, NewEntryGoesAfterTheLastEntryOfItsSection) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[a]\nx=1\n\n; about b\n[b]\ny=2\n[empty]\n; nothing yet\n[c]\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.writeString("A", "second", "2"));
    // "second" is the last entry of the section by now, so "third" goes below it, still above the
    // blank line and the comment that belong to what follows.
    EXPECT_TRUE(profile.writeString("a", "third", "3"));
    // With no entry to follow, the new one goes directly below the header, above the comment.
    EXPECT_TRUE(profile.writeString("empty", "first", "1"));
    EXPECT_TRUE(profile.writeString("new", "k", "v"));
    // Nothing was flushed, so the bytes read next also show that close saves pending changes.
    profile.close();
    EXPECT_EQ(readFile(path), "[a]\nx=1\nsecond=2\nthird=3\n\n; about b\n[b]\ny=2\n[empty]\n"
                              "first=1\n; nothing yet\n[c]\n[new]\nk=v\n");
}

TEST_F(ProfileTest, AddingAfterALastLineWithoutNewlineEndsItFirst) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[a]\nx=1");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.writeString("a", "y", "2"));
    profile.close();
    // The "\n" that x=1 lacked is added to part the two lines, and y=2 ends the file without one,
    // as x=1 did.
    EXPECT_EQ(readFile(path), "[a]\nx=1\ny=2");
}

TEST_F(ProfileTest, ChangedEntryKeepsTheSpellingAndSpacingOfItsName) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[Sec]\n  MixedCase  =  old value  \nnext=1\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.writeString("SEC", "mixedcase", "new"));
    // The listings give the names as the file spells them, not as the write did.
    EXPECT_EQ(entriesOf(profile, "sec"), "MixedCase|next");
    EXPECT_EQ(sectionsOf(profile), "Sec");
    profile.close();
    // The indent and the blanks around "=" stay; the two blanks after the old value go with it.
    EXPECT_EQ(readFile(path), "[Sec]\n  MixedCase  =  new\nnext=1\n");
}

} // namespace
