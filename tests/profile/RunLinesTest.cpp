// The text lines of a run: every line end of the file (CR LF, a lone LF, a lone CR) ends a line
// and stays attached to it, the last line holds no ending, and the lines put back together give
// the run byte for byte.
#include "quellon/profile/detail/RunLines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

/// A line's text and the bytes of its ending.
using Lines = std::vector<std::pair<std::string, std::string>>;

struct RunCase {
    const char* name;
    std::string run;
    Lines lines;
};

Lines linesOf(std::string_view run) {
    Lines lines;
    vos::RunLines walk(run);
    for (vos::RunLines::Line line{}; walk.next(line);) {
        lines.emplace_back(line.text, line.ending);
    }
    return lines;
}

class RunLinesCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunLinesCases, SplitsAtEveryLineEnd) {
    EXPECT_EQ(linesOf(GetParam().run), GetParam().lines);
}

TEST_P(RunLinesCases, EndingsFollowTheirTextAndRebuildTheRun) {
    const std::string& run = GetParam().run;
    std::string rebuilt;
    vos::RunLines walk(run);
    for (vos::RunLines::Line line{}; walk.next(line);) {
        EXPECT_EQ(line.text.data(), run.data() + rebuilt.size());
        rebuilt += line.text;
        if (!line.ending.empty()) {
            EXPECT_EQ(line.ending.data(), line.text.data() + line.text.size());
        }
        rebuilt += line.ending;
    }
    EXPECT_EQ(rebuilt, run);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, RunLinesCases,
    ::testing::Values(
        // An empty run is one blank line.
        RunCase{"empty", "", {{"", ""}}}, RunCase{"one_line", "a", {{"a", ""}}},
        RunCase{"lf", "a\nb", {{"a", "\n"}, {"b", ""}}},
        RunCase{"crlf", "a\r\nb", {{"a", "\r\n"}, {"b", ""}}},
        RunCase{"lone_cr", "a\rb", {{"a", "\r"}, {"b", ""}}},
        // A run that ends with a line end ends with a blank line (the file's "a\n\n").
        RunCase{"last_line_blank_after_lf", "a\n", {{"a", "\n"}, {"", ""}}},
        RunCase{"last_line_blank_after_crlf", "a\r\n", {{"a", "\r\n"}, {"", ""}}},
        RunCase{"last_line_blank_after_cr", "a\r", {{"a", "\r"}, {"", ""}}},
        RunCase{"blank_lines_lf", "\n\n", {{"", "\n"}, {"", "\n"}, {"", ""}}},
        RunCase{"blank_lines_crlf", "\r\n\r\n", {{"", "\r\n"}, {"", "\r\n"}, {"", ""}}},
        RunCase{"blank_lines_cr", "\r\r", {{"", "\r"}, {"", "\r"}, {"", ""}}},
        // LF then CR are two line ends, not one.
        RunCase{"lf_then_cr", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
        RunCase{"cr_then_crlf", "a\r\r\nb", {{"a", "\r"}, {"", "\r\n"}, {"b", ""}}},
        RunCase{"lf_then_crlf", "a\n\r\nb", {{"a", "\n"}, {"", "\r\n"}, {"b", ""}}},
        RunCase{"first_line_blank", "\r\nx", {{"", "\r\n"}, {"x", ""}}},
        RunCase{"blanks_are_text", " a \t\n\t", {{" a \t", "\n"}, {"\t", ""}}},
        RunCase{
            "nul_is_text", std::string("a\0b\nc", 5), {{std::string("a\0b", 3), "\n"}, {"c", ""}}},
        RunCase{"mixed_endings",
                "[s]\r\n;c\nk=v\rx",
                {{"[s]", "\r\n"}, {";c", "\n"}, {"k=v", "\r"}, {"x", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunLines, NothingAfterTheLastLine) {
    vos::RunLines walk("a\n");
    vos::RunLines::Line line{};
    ASSERT_TRUE(walk.next(line));
    ASSERT_TRUE(walk.next(line));
    EXPECT_FALSE(walk.next(line));
    EXPECT_FALSE(walk.next(line));
}

} // namespace
