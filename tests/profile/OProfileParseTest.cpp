// How hostile and hand-written input is read: each case is one small file with the sections it
// lists and the lookups it answers, and every case comes back byte for byte from a save. The
// rules tested are F2-F7 of profile/OProfile.hpp, and S3 for the save.
#include "tests/profile/ProfileTest.hpp"

#include <utility>

namespace {

struct Lookup {
    std::string section;
    std::string entry;
    std::string value; // "<missing>" when the entry must not be found
};

struct ParseCase {
    const char* name;
    std::string bytes;
    std::string sections; // as sectionsOf() joins them
    std::vector<Lookup> lookups;
};

void PrintTo(const ParseCase& item, std::ostream* out) {
    *out << item.name;
}

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

std::vector<ParseCase> parseCases() {
    const std::string longName = repeated('n', 2000);
    const std::string longValue = repeated('v', 3000);
    const std::string hugeValue = repeated('h', 1 << 20);
    return {
        {"LoneNul", std::string("\0", 1), "", {}},
        // A NUL cannot reach a caller inside a C string, so its entry line takes no part.
        {"NulInsideEntry",
         std::string("[s]\na=1\nb=x\0y\nc=3\n", 18),
         "s",
         {{"s", "a", "1"}, {"s", "b", "<missing>"}, {"s", "c", "3"}}},
        {"NulInsideHeader",
         std::string("[s]\na=1\n[t\0]\nb=2\n", 17),
         "s",
         {{"s", "b", "<missing>"}}},
        {"HugeLineWithoutNewline", "[s]\nk=" + hugeValue, "s", {{"s", "k", hugeValue}}},
        {"LongNameAndValue",
         "[" + longName + "]\n" + longName + "=" + longValue + "\n",
         longName,
         {{longName, longName, longValue}}},
        {"InvalidUtf8",
         "[s\xff]\nk\xfe=\xc3\x28\x80\n",
         "s\xff",
         {{"s\xff", "k\xfe", "\xc3\x28\x80"}}},
        {"ByteOrderMarkAtStart", "\xEF\xBB\xBF[s]\nk=v\n", "s", {{"s", "k", "v"}}},
        // Only the first bytes of the file can be a byte-order mark; elsewhere they are text.
        {"ByteOrderMarkInMiddle",
         "[s]\n\xEF\xBB\xBFk=v\n\xEF\xBB\xBF[t]\nx=1\n",
         "s",
         {{"s", "k", "<missing>"}, {"s", "\xEF\xBB\xBFk", "v"}, {"s", "x", "1"}}},
        {"MixedLineEnds",
         "[s]\r\na=1\rb=2\nc=3\r\n\r[t]\rd=4",
         "s|t",
         {{"s", "a", "1"}, {"s", "b", "2"}, {"s", "c", "3"}, {"t", "d", "4"}}},
        {"NoFinalNewline", "[s]\nk=v", "s", {{"s", "k", "v"}}},
        // Entries after a broken header belong to no section rather than to the one above.
        {"UnclosedHeader",
         "[s]\na=1\n[abc\nb=2\n",
         "s",
         {{"s", "a", "1"}, {"s", "b", "<missing>"}, {"abc", "b", "<missing>"}}},
        {"TextAfterHeader", "[s] x\nk=v\n", "", {{"s", "k", "<missing>"}}},
        {"CommentAfterHeader", "[s] ; note\nk=v\n", "s", {{"s", "k", "v"}}},
        {"EmptyHeader", "[s]\na=1\n[ ]\nb=2\n", "s", {{"s", "b", "<missing>"}}},
        {"LoneBracket", "[s]\n]\na=1\n", "s", {{"s", "a", "1"}, {"s", "]", "<missing>"}}},
        {"EmptyEntryName", "[s]\n=v\n", "s", {{"s", "", "<missing>"}}},
        {"BracketsInEntryNames",
         "[s]\na[1]=v\nName[de] = w\nKey[$e]=x\n",
         "s",
         {{"s", "a[1]", "v"},
          {"s", "name[DE]", "w"},
          {"s", "Key[$e]", "x"},
          {"s", "Name", "<missing>"}}},
        // A section name may hold "[" and "=" and begin with ";" or "#": only "]" closes it.
        {"SectionNamesWithMarks",
         "[a=b]\nk=1\n[#c]\nk=2\n[[d]\nk=3\n",
         "a=b|#c|[d",
         {{"a=b", "k", "1"}, {"#c", "k", "2"}, {"[d", "k", "3"}}},
        {"EntryBeforeAnySection", "k=v\n[s]\n", "s", {{"s", "k", "<missing>"}}},
        {"DuplicateSections",
         "[s]\na=1\n[t]\nx=0\n[S]\nb=2\na=3\n",
         "s|t",
         {{"s", "a", "1"}, {"S", "b", "2"}, {"t", "x", "0"}}},
        {"DuplicateEntriesDifferingInCase",
         "[s]\nKey=1\nkey=2\nKEY = 3\n",
         "s",
         {{"s", "key", "1"}, {"S", "KEY", "1"}}},
        {"BlanksAroundNamesAndValues",
         "[ \t s t \t]\n \t k \t = \t v w \t \n",
         "s t",
         {{"s t", "k", "v w"}, {" s t ", "\tk ", "v w"}}},
        {"Quotes",
         "[s]\na = \" x \"\nb=\"\"\nc=\"\nd=\"\"\"\"\ne=\"x\" y\n",
         "s",
         {{"s", "a", " x "},
          {"s", "b", ""},
          {"s", "c", "\""},
          {"s", "d", "\"\""},
          {"s", "e", "\"x\" y"}}},
        {"ValueWithEquals", "[s]\nk==a=b\n", "s", {{"s", "k", "=a=b"}}},
        {"CommentsAndBlankLines",
         "; top\n\n[s]\n  # k=1\n;k=2\n\t\nk=3\n",
         "s",
         {{"s", "k", "3"}, {"s", "#", "<missing>"}}},
    };
}

class OProfileParse : public ProfileTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(OProfileParse, ReadsAsDefinedAndSavesBackUnchanged) {
    const ParseCase& item = GetParam();
    const std::string path = pathOf("p.ini");
    writeFile(path, item.bytes);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(sectionsOf(profile), item.sections);
    for (const Lookup& lookup : item.lookups) {
        EXPECT_EQ(valueOf(profile, lookup.section, lookup.entry), lookup.value)
            << lookup.section << "/" << lookup.entry;
    }
    // Rewriting every readable value with itself and saving must not alter a byte.
    for (const Lookup& lookup : item.lookups) {
        if (lookup.value != "<missing>") {
            EXPECT_TRUE(profile.writeString(lookup.section.c_str(), lookup.entry.c_str(),
                                            lookup.value.c_str()));
        }
    }
    EXPECT_TRUE(profile.flush());
    profile.close();
    EXPECT_EQ(readFile(path), item.bytes);
}

INSTANTIATE_TEST_SUITE_P(HostileInput, OProfileParse, ::testing::ValuesIn(parseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// F4, F6 and W3.
TEST_F(ProfileTest, DuplicateSectionAndEntryAreWrittenWhereTheFirstStands) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\n[t]\n[S]\nK=2\nx=0\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(entriesOf(profile, "s"), "k|x");
    EXPECT_TRUE(profile.writeString("S", "K", "9"));
    EXPECT_TRUE(profile.writeString("s", "new", "n"));
    profile.close();
    // The new entry follows the last entry of the section, in its second part.
    EXPECT_EQ(readFile(path), "[s]\nk=9\n[t]\n[S]\nK=2\nx=0\nnew=n\n");
}

// W4.
TEST_F(ProfileTest, RemovingAnEntryRemovesItsDuplicatesToo) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\nother=2\nK=3\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.removeEntry("s", "k"));
    EXPECT_EQ(valueOf(profile, "s", "k"), "<missing>");
    EXPECT_FALSE(profile.removeEntry("s", "k"));
    profile.close();
    EXPECT_EQ(readFile(path), "[s]\nother=2\n");
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(valueOf(profile, "s", "k"), "<missing>");
}

} // namespace
