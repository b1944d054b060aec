// The lines that a profile keeps but does not read (F4, F6, F7), as findUnreadLines() reports
// them: each with its number and what it is; blank lines, comments and repeated headers are read
// as what they are.
#include "tests/profile/ProfileTest.hpp"

namespace {

/// An unread line as the tests spell it: "LINE kind" or, for a copy, "LINE S/E<-READLINE".
std::string spelled(const UnreadLine& line) {
    static const char* const kinds[] = {"malformed", "outside", "before", "noEquals",
                                        "unnamed",   "nul",     "copy"};
    std::string text = std::to_string(line.line) + " " + kinds[static_cast<int>(line.kind)];
    if (line.kind == UnreadLine::Kind::repeatedEntry) {
        text += " " + line.section + "/" + line.entry + "<-" + std::to_string(line.readLine);
    }
    return text;
}

struct CheckCase {
    const char* name;
    std::string file;
    std::string unread; ///< the spelled lines, joined by "|"
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class OProfileCheck : public ProfileTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(OProfileCheck, ReportsEachUnreadLine) {
    const CheckCase& c = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, c.file);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    std::string unread;
    for (const UnreadLine& line : profile.findUnreadLines()) {
        unread += (unread.empty() ? "" : "|") + spelled(line);
    }
    EXPECT_EQ(unread, c.unread);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, OProfileCheck,
    testing::Values(CheckCase{"EverythingRead", "; c\n\n[a]\nx=1\n# c\n[a]\ny=\n", ""},
                    CheckCase{"BeforeTheFirstHeader", "x=1\nplain\n[a]\n", "1 before|2 noEquals"},
                    CheckCase{"MalformedHeaderAndWhatFollowsIt", "[a]\nx=1\n[b\ny=2\nz\n[a]\nw=3\n",
                              "3 malformed|4 outside|5 noEquals"},
                    CheckCase{"RepeatedEntriesAcrossRepeatedHeaders",
                              "[S]\nKey=1\n[t]\n[s]\n key = 2\nkey=3\n",
                              "5 copy S/Key<-2|6 copy S/Key<-2"},
                    CheckCase{"NulAndNamelessEntries", "[a]\nx=1\0\n = 2\n"s, "2 nul|3 unnamed"},
                    CheckCase{"CrLfAndByteOrderMark", "\xEF\xBB\xBF[a]\r\nx=1\r\nx=2\r\nbad\r",
                              "3 copy a/x<-2|4 noEquals"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, UnreadLinesAreNumberedAsTheFileWouldBeSaved) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[a]\nx=1\n[b]\nx=1\nx=2\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString("a", "y", "2"));
    const std::vector<UnreadLine> lines = profile.findUnreadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, 6u);
    EXPECT_EQ(lines[0].readLine, 5u);
    ASSERT_TRUE(profile.removeEntry("b", "x"));
    EXPECT_TRUE(profile.findUnreadLines().empty()) << "the copies went with the entry";
}

} // namespace
