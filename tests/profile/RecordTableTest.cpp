// The record table answers a parsed record's extent and line ending from the text alone, keeps
// them when a change moves one record into its full form, and tells a header that continues a
// section from the first header of that section.
#include "quellon/profile/detail/RecordTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using vos::LineScanner;
using vos::RecordTable;

/// The text of record, read from text.
std::string_view textOf(std::string_view text, const RecordTable::Record& record) {
    // Works only for a record whose offset counts from the start of this same text. The result is
    // a view, so text must outlive it.
    return text.substr(record.offset, record.length);
}

// The range is half open and includes the line ending, so one line's end is the next line's start:
// "[a]\nk=v\n" gives 0 to 4 and 4 to 8.
struct ParsedLine {
    std::size_t start;
    std::size_t end;
    RecordTable::Kind kind;
};

/// A table over text with one parsed record per line.
void fill(RecordTable& table, const std::vector<ParsedLine>& lines) {
    table.reserve(lines.size());
    for (const ParsedLine& line : lines) {
        // The last argument is the index of the section's header record. It can be 0 throughout
        // because the tests that use this helper have a single header, as record 0.
        table.addParsed(line.start, line.end, line.kind, 0);
    }
}

TEST(RecordTable, AParsedRecordsEndingAndLengthComeFromTheText) {
    struct Case {
        const char* reason;
        std::string text;
        std::string first;
        LineScanner::Ending ending;
    };
    const Case cases[] = {
        {"LF", "[a]\nk=v\n", "[a]", LineScanner::Lf},
        {"CRLF", "[a]\r\nk=v\r\n", "[a]", LineScanner::CrLf},
        {"lone CR", "[a]\rk=v\r", "[a]", LineScanner::Cr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reason);
        RecordTable table(test.text.data());
        // The second line starts at 4 after LF or a lone CR but at 5 after CR LF. The header must
        // still come out as three bytes, so the table has to tell the ending's length from the
        // text.
        const std::size_t second = test.text.find('k');
        fill(table,
             {{0, second, RecordTable::Header}, {second, test.text.size(), RecordTable::Entry}});
        const RecordTable::Record header = table.get(0);
        EXPECT_EQ(textOf(test.text, header), test.first);
        EXPECT_EQ(header.ending, test.ending);
        EXPECT_EQ(textOf(test.text, table.get(1)), "k=v");
    }
}

TEST(RecordTable, TheLastRecordWithoutAnEndingKeepsAllItsBytes) {
    const std::string text = "[a]\nk=v";
    RecordTable table(text.data());
    // The last line ends at 7, the end of the text, with no break to cut off, so its length stays
    // 3.
    fill(table, {{0, 4, RecordTable::Header}, {4, text.size(), RecordTable::Entry}});
    EXPECT_EQ(textOf(text, table.get(1)), "k=v");
    EXPECT_EQ(table.get(1).ending, LineScanner::NoEnding);
}

TEST(RecordTable, AMovedRecordKeepsItsNeighboursExtents) {
    const std::string text = "[a]\nk=v\n;c\n";
    RecordTable table(text.data());
    fill(table,
         {{0, 4, RecordTable::Header}, {4, 8, RecordTable::Entry}, {8, 11, RecordTable::Passive}});
    // This is a copy; the table changes only through set. Offset 0 and length 5 match no line of
    // the text, so getting them back proves that they were stored.
    RecordTable::Record entry = table.get(1);
    entry.offset = 0;
    entry.length = 5;
    entry.added = true;
    table.set(1, entry);
    EXPECT_TRUE(table.get(1).added);
    EXPECT_EQ(table.get(1).length, 5U);
    // Record 1 now has offset 0, yet record 0 must still end before its line break at 3, and
    // record 2 must still start at 8.
    EXPECT_EQ(textOf(text, table.get(0)), "[a]");
    EXPECT_EQ(textOf(text, table.get(2)), ";c");
    table.remove(2);
    EXPECT_EQ(table.kind(2), RecordTable::Removed);
    EXPECT_EQ(textOf(text, table.get(2)), ";c");
    table.remove(1);
    EXPECT_EQ(table.kind(1), RecordTable::Removed);
    // Removal changes only the kind: the length stays 5 and does not fall back to the 3 of the
    // parsed line.
    EXPECT_EQ(table.get(1).length, 5U);
}

TEST(RecordTable, AContinuedHeaderBelongsToTheSectionItContinues) {
    const std::string text = "[a]\n[b]\n[a]\n";
    RecordTable table(text.data());
    // A header that passes its own index opens a section, as the first two do. The third passes 0
    // instead of 2, so it continues the first one and is the only header listed as continued.
    table.addParsed(0, 4, RecordTable::Header, 0);
    table.addParsed(4, 8, RecordTable::Header, 1);
    table.addParsed(8, 12, RecordTable::Header, 0);
    EXPECT_EQ(table.section(0), 0U);
    EXPECT_EQ(table.section(1), 1U);
    EXPECT_EQ(table.section(2), 0U);
    ASSERT_EQ(table.continuedHeaders().size(), 1U);
    EXPECT_EQ(table.continuedHeaders()[0].header, 2U);
    // A record added after parsing takes the next index, 3. Its section is that same index, so it
    // opens a section of its own.
    const std::uint32_t later =
        table.add(RecordTable::Record{0, 3, 3, RecordTable::Header, LineScanner::Lf, true});
    EXPECT_EQ(later, 3U);
    EXPECT_EQ(table.section(later), 3U);
    EXPECT_EQ(table.kind(later), RecordTable::Header);
}

} // namespace
