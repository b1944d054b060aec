// Lines that take no part in lookups (blank lines, comments, copies of entries, other lines) are
// held as runs: every file shape must come back byte for byte, lookups after long runs must
// work, and changes must land where they always did, next to and inside such runs.
#include "quellon/profile/detail/ProfileDocument.hpp"
#include "tests/profile/ProfileTest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

/// A document made from a copy of text.
std::unique_ptr<vos::ProfileDocument> documentOf(const std::string& text) {
    // The buffer has one byte more than the text. make_unique zeroes it, so a NUL follows the
    // text, but the size handed over below leaves that byte out: for "a=1" the buffer holds four
    // bytes and the document is told three.
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    return std::make_unique<vos::ProfileDocument>(std::move(bytes), text.size());
}

/// The bytes the document would save.
std::string bytesOf(const vos::ProfileDocument& document) {
    std::size_t size = 0;
    const std::unique_ptr<char[]> bytes = document.serialize(size);
    // The string is built from the pointer and the size that serialize reported, not up to a first
    // NUL. The cases that hold a NUL inside a line depend on this, since otherwise the comparison
    // would stop there.
    return {bytes.get(), size};
}

/// text repeated count times.
std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

/// Names the entries of the section, joined by "|".
std::string entriesOf(const vos::ProfileDocument& document, std::string_view section) {
    std::string joined;
    document.forEachEntry(section, [&](std::string_view name) {
        // The separator goes in front of each name but the first, so a section without entries
        // gives an empty string and one entry gives its bare name.
        joined += (joined.empty() ? "" : "|") + std::string(name);
    });
    return joined;
}

struct ShapeCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within the suite.
    const char* name;
    std::string text;
};

class ProfileRunShapes : public ::testing::TestWithParam<ShapeCase> {};

// Runs once per shape: first an untouched save must equal the input, then a set followed by a
// remove on the same document must leave no trace except, where the section did not exist, its new
// header.
TEST_P(ProfileRunShapes, RoundTripByteForByte) {
    const std::string& text = GetParam().text;
    const auto document = documentOf(text);
    EXPECT_EQ(bytesOf(*document), text);
    // A change and its removal touch nothing else.
    EXPECT_TRUE(document->set("Section", "added", "v"));
    EXPECT_TRUE(document->remove("Section", "added"));
    const std::string saved = bytesOf(*document);
    // A file without a final line ending keeps lacking one; a new section's header stays.
    if (text.find("[Section]") != std::string::npos) {
        // Here the section was already in the file, so the comparison is exact. In
        // one_byte_entries_no_final_break the file ends in "a=" without a break; the added line
        // needs one in front of it, and the removal has to take that break away again.
        EXPECT_EQ(saved, text);
    } else {
        // Without a "[Section]" the set call had to create it, and remove leaves the header
        // behind. Only the leading text.size() bytes are compared, so whatever was appended is
        // tolerated while a change to the original bytes still fails.
        EXPECT_EQ(saved.substr(0, text.size()), text);
    }
}

// Builds the headers "[0]" to "[4999]", each different and none with an entry. None is named
// "Section", so this shape takes the prefix comparison in the round trip test.
std::string manySections() {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "[" + std::to_string(i) + "]\n";
    }
    return text;
}

// The counts and the two lines of 1 << 20 (1,048,576) bytes make runs and lines far longer than
// usual files have. The shapes without "[Section]" are comments_only, many_sections and
// long_passive_line_no_break; the others must come back exactly after the change and its removal.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ProfileRunShapes,
    ::testing::Values(
        ShapeCase{"line_breaks", "[Section]\nentry=value\n" + repeated("\n", 10000)},
        ShapeCase{"crlf_breaks", "[Section]\r\nentry=value\r\n" + repeated("\r\n", 1000)},
        ShapeCase{"lone_cr_breaks", "[Section]\rentry=value\r" + repeated("\r", 1000)},
        ShapeCase{"comments_only", repeated(";\n", 10000)},
        ShapeCase{"repeated_headers", repeated("[Section]\n", 10000) + "k=1\n"},
        ShapeCase{"one_byte_entries", "[Section]\n" + repeated("a=\n", 10000)},
        ShapeCase{"one_byte_entries_no_final_break", "[Section]\n" + repeated("a=\n", 100) + "a="},
        ShapeCase{"many_sections", manySections()},
        ShapeCase{"one_long_line", "[Section]\nentry=" + std::string(1 << 20, 'x') + "\n"},
        ShapeCase{"long_passive_line_no_break", std::string(1 << 20, 'x')},
        ShapeCase{"mixed_endings", "\xEF\xBB\xBF;c\r\n\n[Section]\ra=1\r\n\r\rjunk\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// In section S, 10,000 blank and comment lines stand before the only entry and 3,000 comments
// after it, so both the lookup and the start of section T have to get past a long run. T also
// switches to CR LF blank lines in a file that otherwise uses LF.
TEST(ProfileRuns, EntriesAfterLongRunsAreFound) {
    const auto document =
        documentOf("[S]\n" + repeated("\n", 5000) + repeated("; note\n", 5000) + "a=1\n" +
                   repeated("#\n", 3000) + "[T]\n" + repeated("\r\n", 10) + "b = 2\n");
    EXPECT_EQ(document->value("S", "a").value_or("<missing>"), "1");
    // The file has "b = 2" with blanks around the equals sign; they belong neither to the name nor
    // to the value.
    EXPECT_EQ(document->value("T", "b").value_or("<missing>"), "2");
    EXPECT_EQ(entriesOf(*document, "S"), "a");
    EXPECT_EQ(entriesOf(*document, "T"), "b");
}

// One edit with the exact file before and after it. The change works directly on the document, and
// what its calls return is dropped here, so only the saved bytes decide.
struct ChangeCase {
    const char* name;
    std::string before;
    std::function<void(vos::ProfileDocument&)> change;
    std::string after;
};

class ProfileRunChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ProfileRunChanges, SavesExactlyTheExpectedBytes) {
    const auto document = documentOf(GetParam().before);
    GetParam().change(*document);
    EXPECT_EQ(bytesOf(*document), GetParam().after);
    // What was saved reads back to the same model.
    const auto reread = documentOf(GetParam().after);
    // The expected text must itself survive parsing and saving unchanged. This uses a document
    // made anew from after, so it also holds if the edited document kept state that the saved
    // bytes do not show.
    EXPECT_EQ(bytesOf(*reread), GetParam().after);
}

// A new entry goes behind the section's last entry line, even if that line is a mere copy: with
// a=1, x=0, a=2, ;c the new b=3 lands after a=2, not after x=0, and before the comment. Removal
// takes each copy of the name in the section but leaves blank lines and comments. The two strings
// with a NUL need their lengths, 12 and 8, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Changes, ProfileRunChanges,
    ::testing::Values(
        ChangeCase{"new_entry_before_the_comments_after_a_section", "[s]\na=1\n;c1\n\n;c2\n[t]\n",
                   [](auto& d) { d.set("s", "b", "2"); }, "[s]\na=1\nb=2\n;c1\n\n;c2\n[t]\n"},
        ChangeCase{"new_entry_after_a_last_duplicate_inside_a_run",
                   "[s]\na=1\nx=0\na=2\n;c\n\n[t]\n", [](auto& d) { d.set("s", "b", "3"); },
                   "[s]\na=1\nx=0\na=2\nb=3\n;c\n\n[t]\n"},
        ChangeCase{"new_entries_after_a_duplicate_in_crlf", "[s]\r\na=1\r\na=2\r\n;c\r\n",
                   [](auto& d) {
                       // The order of these calls is the order in the file: b goes behind the copy
                       // a=2, and c then goes behind b. Both take CR LF like the lines around
                       // them.
                       d.set("s", "b", "3");
                       d.set("s", "c", "4");
                   },
                   "[s]\r\na=1\r\na=2\r\nb=3\r\nc=4\r\n;c\r\n"},
        ChangeCase{"new_entry_after_a_duplicate_ending_the_file", "[s]\na=1\n;c\na=2",
                   [](auto& d) { d.set("s", "b", "3"); }, "[s]\na=1\n;c\na=2\nb=3"},
        ChangeCase{"new_section_after_a_run_without_final_break", "[s]\na=1\n\n\n;c",
                   [](auto& d) { d.set("t", "b", "3"); }, "[s]\na=1\n\n\n;c\n[t]\nb=3"},
        ChangeCase{"removal_takes_every_copy_out_of_the_runs",
                   "[s]\na=1\n;c\nA = 2\nb=1\n\na=3\n[t]\na=4\n",
                   [](auto& d) { d.remove("s", "a"); }, "[s]\n;c\nb=1\n\n[t]\na=4\n"},
        ChangeCase{"removal_then_write_goes_after_the_removed_copy",
                   "[s]\na=1\n;c\na=2\nb=1\na=3\n;d\n",
                   [](auto& d) {
                       // The removal must come first: it drops a=1, a=2 and a=3, so the write
                       // finds no line to change and adds a new one. That line appears after b=1,
                       // where a=3 stood, and not at the top where a=1 was.
                       d.remove("s", "a");
                       d.set("s", "a", "9");
                   },
                   "[s]\n;c\nb=1\na=9\n;d\n"},
        ChangeCase{"removal_next_to_runs_keeps_them", "\n\n[s]\n\n;x\na=1\n\n;y\nb=2\n\n",
                   [](auto& d) { d.remove("s", "a"); }, "\n\n[s]\n\n;x\n\n;y\nb=2\n\n"},
        ChangeCase{"copies_after_a_malformed_header_are_no_copies",
                   "[s]\na=1\n[bad\na=2\n[s]\na=3\n", [](auto& d) { d.remove("s", "a"); },
                   "[s]\n[bad\na=2\n[s]\n"},
        ChangeCase{"copies_in_a_repeated_section_go_too", "[s]\na=1\n[t]\na=1\n[s]\na=2\n",
                   [](auto& d) { d.remove("s", "a"); }, "[s]\n[t]\na=1\n[s]\n"},
        ChangeCase{"copies_holding_a_nul_are_kept", std::string("[s]\na=1\na=\0\n", 12),
                   [](auto& d) { d.remove("s", "a"); }, std::string("[s]\na=\0\n", 8)},
        ChangeCase{"removal_takes_crlf_copies_out_of_the_runs",
                   "[s]\r\na=1\r\n;c\r\nA = 2\r\nb=1\r\n\r\na=3\r\n[t]\r\na=4\r\n",
                   [](auto& d) { d.remove("s", "a"); }, "[s]\r\n;c\r\nb=1\r\n\r\n[t]\r\na=4\r\n"},
        ChangeCase{"removal_takes_lone_cr_copies_out_of_the_runs",
                   "[s]\ra=1\r;c\rA = 2\rb=1\r\ra=3\r[t]\ra=4\r",
                   [](auto& d) { d.remove("s", "a"); }, "[s]\r;c\rb=1\r\r[t]\ra=4\r"},
        // The copy's line has no ending of its own; the line before, now the last, loses its
        // CR LF.
        ChangeCase{"removal_of_a_copy_ending_the_file_without_break", "[s]\r\na=1\r\n;c\r\na=2",
                   [](auto& d) { d.remove("s", "a"); }, "[s]\r\n;c"}),
    [](const auto& info) { return std::string(info.param.name); });

/// A file whose section s repeats its header in a row: the repeats are kept inside runs.
struct RepeatCase {
    const char* name;
    std::string text;
    std::string copiesOfA; // every value of s/a in file order, joined by "|"
    std::string entries;   // the entries of s
    // Unlike in ChangeCase, the lambdas check the returned bool themselves. Those checks are not
    // fatal, so the saved bytes are still compared after one fails.
    std::function<void(vos::ProfileDocument&)> change;
    std::string after;
};

class ProfileRepeatedHeaderRuns : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(ProfileRepeatedHeaderRuns, ReadChangeAndSave) {
    const RepeatCase& param = GetParam();
    const auto document = documentOf(param.text);
    EXPECT_EQ(bytesOf(*document), param.text);
    std::string copies;
    // Asks for "S" and "A" although the files mostly write s and a, so the lookup has to ignore
    // case. It visits the copies as well as the first value: a=1, A=2 and a=4 give "1|2|4".
    document->forEachValue("S", "A", [&](std::string_view value) {
        copies += (copies.empty() ? "" : "|") + std::string(value);
    });
    EXPECT_EQ(copies, param.copiesOfA);
    // Names are listed once each, in the spelling of their first line, so a=1, A=2, b=3 gives
    // "a|b" although a has two values.
    EXPECT_EQ(entriesOf(*document, "s"), param.entries);
    param.change(*document);
    EXPECT_EQ(bytesOf(*document), param.after);
    EXPECT_EQ(bytesOf(*documentOf(param.after)), param.after);
}

// "[S]" and "[ s ]" count as repeats of "[s]". A section without entries gets its new entry right
// after the first header, while one with entries gets it after the last entry. A malformed "[bad"
// ends the section, so a=2 below it is neither read nor removed, until the next "[s]" resumes it.
// Text after a repeat's bracket makes removeSection return false and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Repeats, ProfileRepeatedHeaderRuns,
    ::testing::Values(
        RepeatCase{"new_entry_after_the_last_entry", "[s]\n[S]\na=1\n[ s ]\n;c\nb=2\n[s]\n[t]\n",
                   "1", "a|b", [](auto& d) { EXPECT_TRUE(d.set("s", "c", "3")); },
                   "[s]\n[S]\na=1\n[ s ]\n;c\nb=2\nc=3\n[s]\n[t]\n"},
        RepeatCase{"new_entry_after_the_first_header", "[s]\n[s]\n[s]\n[t]\n", "", "",
                   [](auto& d) { EXPECT_TRUE(d.set("s", "a", "1")); }, "[s]\na=1\n[s]\n[s]\n[t]\n"},
        RepeatCase{"copies_after_a_repeat_are_read_and_removed", "[s]\na=1\n[s]\nA=2\nb=3\n[s]\n",
                   "1|2", "a|b", [](auto& d) { EXPECT_TRUE(d.remove("s", "a")); },
                   "[s]\n[s]\nb=3\n[s]\n"},
        RepeatCase{"section_removal_takes_every_repeat", "[s]\n\n[S]\n[s]\r\n[t]\nx=1\n", "", "",
                   [](auto& d) { EXPECT_TRUE(d.removeSection("s")); }, "[t]\nx=1\n"},
        RepeatCase{"a_repeat_with_a_comment_keeps_the_section", "[s]\n[s] ; keep]\n[t]\n", "", "",
                   [](auto& d) { EXPECT_FALSE(d.removeSection("s")); }, "[s]\n[s] ; keep]\n[t]\n"},
        RepeatCase{"a_malformed_header_ends_the_copies", "[s]\na=1\n[s]\n[bad\na=2\n[s]\na=3\n",
                   "1|3", "a", [](auto& d) { EXPECT_TRUE(d.remove("s", "a")); },
                   "[s]\n[s]\n[bad\na=2\n[s]\n"},
        RepeatCase{"a_repeat_ends_the_file", "[s]\na=1\n[s]", "1", "a",
                   [](auto& d) { EXPECT_TRUE(d.set("t", "b", "2")); }, "[s]\na=1\n[s]\n[t]\nb=2"},
        RepeatCase{"crlf_copies_are_read_and_removed",
                   "[s]\r\na=1\r\n[s]\r\nA=2\r\nb=3\r\n[s]\r\na=4", "1|2|4", "a|b",
                   [](auto& d) { EXPECT_TRUE(d.remove("s", "a")); }, "[s]\r\n[s]\r\nb=3\r\n[s]"},
        RepeatCase{"lone_cr_copies_are_read_and_removed", "[s]\ra=1\r[s]\rA=2\rb=3\r[s]\r", "1|2",
                   "a|b", [](auto& d) { EXPECT_TRUE(d.remove("s", "a")); }, "[s]\r[s]\rb=3\r[s]\r"},
        RepeatCase{"crlf_section_removal_takes_every_repeat",
                   "[s]\r\n\r\n[S]\r\n[s]\r\n[t]\r\nx=1\r\n", "", "",
                   [](auto& d) { EXPECT_TRUE(d.removeSection("s")); }, "[t]\r\nx=1\r\n"},
        RepeatCase{"lone_cr_section_removal_takes_every_repeat", "[s]\r\r[S]\r[s]\r[t]\rx=1\r", "",
                   "", [](auto& d) { EXPECT_TRUE(d.removeSection("s")); }, "[t]\rx=1\r"},
        RepeatCase{"a_crlf_repeat_with_a_comment_keeps_the_section", "[s]\r\n\r\n[s] ;k\r\n[t]\r\n",
                   "", "", [](auto& d) { EXPECT_FALSE(d.removeSection("s")); },
                   "[s]\r\n\r\n[s] ;k\r\n[t]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Section s comes in three parts, with t between the first two. The new d=4 goes after c=3 in the
// last part, and removing b leaves its "[S]" header and the blank line in place.
TEST(ProfileRuns, RepeatedHeadersListTheirEntriesInFileOrder) {
    const auto document = documentOf("[s]\na=1\n;c\n[t]\nx=1\n[S]\n\nb=2\n[s]\nc=3\n");
    EXPECT_EQ(entriesOf(*document, "s"), "a|b|c");
    EXPECT_TRUE(document->set("s", "d", "4"));
    EXPECT_TRUE(document->remove("s", "b"));
    EXPECT_EQ(entriesOf(*document, "s"), "a|c|d");
    EXPECT_EQ(bytesOf(*document), "[s]\na=1\n;c\n[t]\nx=1\n[S]\n\n[s]\nc=3\nd=4\n");
}

TEST_F(ProfileTest, SavedProfileOfRunsReadsBackAfterRemovals) {
    const std::string path = pathOf("runs.ini");
    // Gives 200 copies of k, each followed by a blank line, then m and 100 comment lines. Removing
    // k must take out 200 separate lines from between the blanks.
    writeFile(path, "[s]\n" + repeated("k=1\n\n", 200) + "m=2\n" + repeated(";\n", 100));
    {
        // The inner block ends the profile's life before the file is read below. Nothing in the
        // block saves explicitly, so the comparison depends on the changes being on disk by the
        // time the profile is destroyed.
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        EXPECT_TRUE(profile.removeEntry("s", "k"));
        EXPECT_TRUE(profile.writeString("s", "n", "3"));
    }
    // The 200 blank lines stay, now in a row, and n=3 follows m=2, the last entry left, ahead of
    // the comments.
    EXPECT_EQ(readFile(path), "[s]\n" + repeated("\n", 200) + "m=2\nn=3\n" + repeated(";\n", 100));
}

} // namespace
