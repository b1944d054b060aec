// Values and names written, saved and read back in a fresh profile; what a line cannot hold is
// refused and leaves the file alone.
#include "tests/profile/ProfileTest.hpp"

namespace {

// Values and names pass through an OProfile into p.ini and come back through a later opening of
// the file, so what is compared has been through the text format and not only through memory.
// Tables of rows supply the values that must survive and the writes that must be refused; a
// refused write may change neither the listings in memory nor the bytes on disk. The remaining
// tests cover name matching, null arguments, and the booleans and identifiers that are stored as
// ordinary text values.
struct AwkwardValue {
    const char* name;
    std::string value;
};

// Only the name is printed, since a value may be 5000 characters long or hold bytes that are not
// valid UTF-8.
void PrintTo(const AwkwardValue& item, std::ostream* out) {
    *out << item.name;
}

// Most of these would change if written bare and parsed again, because blanks around a value are
// trimmed and a surrounding pair of quotes is dropped. The literal in NonAscii is split before the
// e, which is a hexadecimal digit and would otherwise be taken into the escape \x9F.
std::vector<AwkwardValue> awkwardValues() {
    return {
        {"Empty", ""},
        {"LeadingBlanks", "  lead"},
        {"TrailingBlanks", "trail \t"},
        {"OnlyBlanks", "   "},
        {"Quoted", "\"quoted\""},
        {"TwoQuotes", "\"\""},
        {"OneQuote", "\""},
        {"QuoteInside", "say \"hi\" now"},
        {"QuotedWithBlanks", " \"x\" "},
        {"Equals", "a=b=c"},
        {"LeadingEquals", "=x"},
        {"Semicolon", "; not a comment"},
        {"Hash", "# not a comment"},
        {"Brackets", "[not a section]"},
        {"NonAscii", "Gr\xC3\xBC\xC3\x9F"
                     "e \xE2\x82\xAC"},
        {"InvalidUtf8", "\xFF\xFE\xC3\x28\x80"},
        {"Tabs", "\tx\ty\t"},
        {"Long", std::string(5000, 'L')},
    };
}

class OProfileWriteThenRead : public ProfileTest,
                              public ::testing::WithParamInterface<AwkwardValue> {};

// The value is checked three times: in memory before the save, in a fresh profile after it, and
// after replacing the value of an existing entry.
TEST_P(OProfileWriteThenRead, ValueReadsBackIdenticalAfterReopen) {
    const std::string path = pathOf("p.ini");
    const std::string& value = GetParam().value;
    {
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        // The entries before and after enclose k, so a value that spilled out of its line would
        // disturb a neighbour.
        ASSERT_TRUE(profile.writeString("s", "before", "1"));
        ASSERT_TRUE(profile.writeString("s", "k", value.c_str()));
        ASSERT_TRUE(profile.writeString("s", "after", "2"));
        EXPECT_EQ(valueOf(profile, "s", "k"), value);
        ASSERT_TRUE(profile.flush());
    }
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(valueOf(profile, "s", "k"), value);
    EXPECT_EQ(valueOf(profile, "s", "after"), "2");
    // Overwriting an existing entry with the value must read back identical too.
    ASSERT_TRUE(profile.writeString("s", "before", value.c_str()));
    // Closing saves the overwritten entry, so the next opening reads it from the file.
    profile.close();
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(valueOf(profile, "s", "before"), value);
}

INSTANTIATE_TEST_SUITE_P(Values, OProfileWriteThenRead, ::testing::ValuesIn(awkwardValues()),
                         [](const auto& info) { return std::string(info.param.name); });

// The first write fixes the spelling, without the outer blanks and the tab. The second finds the
// same entry and changes only its value from 1 to 2, and the third adds Other to the same section,
// so the file has one header.
TEST_F(ProfileTest, NamesAreCaseInsensitiveAndTrimmedAndKeepTheirFirstSpelling) {
    const std::string path = pathOf("p.ini");
    // No file is written beforehand: opening for writing succeeds without one.
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    ASSERT_TRUE(profile.writeString(" My Section ", "\tKey Name ", "1"));
    ASSERT_TRUE(profile.writeString("MY SECTION", "key name", "2"));
    ASSERT_TRUE(profile.writeString("my section", "Other", "3"));
    EXPECT_EQ(valueOf(profile, "mY sEcTiOn", "KEY NAME"), "2");
    EXPECT_TRUE(profile.hasSection("MY SECTION"));
    // One letter short of the name: a prefix is not a match.
    EXPECT_FALSE(profile.hasSection("MY SECTIO"));
    profile.close();
    EXPECT_EQ(readFile(path), "[My Section]\nKey Name=2\nOther=3\n");
}

// One write that must be refused as a whole, because its section, entry or value cannot be held by
// a line.
struct Refused {
    const char* name;
    std::string section;
    std::string entry;
    std::string value;
};

void PrintTo(const Refused& item, std::ostream* out) {
    *out << item.name;
}

class OProfileRefused : public ProfileTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(OProfileRefused, WriteAnswersFalseAndLeavesTheFileUnchanged) {
    const Refused& item = GetParam();
    const std::string path = pathOf("p.ini");
    const std::string original = "; keep me\n[s]\nk=old\n";
    writeFile(path, original);
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_FALSE(profile.writeString(item.section.c_str(), item.entry.c_str(), item.value.c_str()));
    // The old value, the single section and the single entry show that a refusal leaves nothing
    // half made in memory, such as a new section without its entry.
    EXPECT_EQ(valueOf(profile, "s", "k"), "old");
    EXPECT_EQ(sectionsOf(profile), "s");
    EXPECT_EQ(entriesOf(profile, "s"), "k");
    // With no change pending flush succeeds; an earlier refused write does not make it fail.
    EXPECT_TRUE(profile.flush());
    profile.close();
    EXPECT_EQ(readFile(path), original);
}

// Written as they stand, these would read back as something else. Entry a=b with value v would
// give the line a=b=v, which is entry a with value b=v, since the first equals sign divides a
// line. The line break in ValueWithCrLf would start a section of its own. In EntryStartingWithHash
// the mark comes after a blank, so names are judged after trimming.
INSTANTIATE_TEST_SUITE_P(Writes, OProfileRefused,
                         ::testing::Values(Refused{"ValueWithLf", "s", "k", "line1\nline2"},
                                           Refused{"ValueWithCr", "s", "k", "line1\rline2"},
                                           Refused{"ValueWithCrLf", "s", "new", "a\r\n[evil]"},
                                           Refused{"EmptyEntry", "s", "", "v"},
                                           Refused{"BlankEntry", "s", "  \t ", "v"},
                                           Refused{"EmptySection", "", "k", "v"},
                                           Refused{"EntryWithEquals", "s", "a=b", "v"},
                                           Refused{"EntryWithOpenBracket", "s", "[x", "v"},
                                           Refused{"EntryWithLf", "s", "a\nb", "v"},
                                           Refused{"EntryWithCr", "s", "a\rb", "v"},
                                           Refused{"EntryStartingWithSemicolon", "s", ";k", "v"},
                                           Refused{"EntryStartingWithHash", "s", " #k", "v"},
                                           Refused{"SectionWithBracket", "a]b", "k", "v"},
                                           Refused{"SectionWithLf", "new\n[s", "k", "v"},
                                           Refused{"SectionWithCr", "a\rb", "k", "v"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, NamesWithBracketsAndMarksAreWrittenAndReadBack) {
    struct Name {
        const char* section;
        const char* entry;
    };
    // Entries may hold "[" and "]" after their first character; sections anything but "]".
    const Name names[] = {{"Desktop Entry", "Name[de]"},
                          {"Desktop Entry", "Key[$e]"},
                          {"Desktop Entry", "x]"},
                          {"a=b", "k"},
                          {"#s", "k"},
                          {";s", "k"},
                          {"[x", "k"},
                          {"remote \"origin\"", "url"}};
    const std::string path = pathOf("p.ini");
    {
        // Neither flush nor close is called here; the changes are saved when the profile goes out
        // of scope, before the file is opened again below.
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        for (const Name& name : names) {
            // The entry's name serves as its value too, so the three entries of Desktop Entry
            // cannot be confused when read back.
            EXPECT_TRUE(profile.writeString(name.section, name.entry, name.entry))
                << name.section << "/" << name.entry;
        }
    }
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    for (const Name& name : names) {
        EXPECT_EQ(valueOf(profile, name.section, name.entry), name.entry)
            << name.section << "/" << name.entry;
    }
    // Sections are listed in the order of their first write, and Desktop Entry appears once
    // although three writes name it.
    EXPECT_EQ(sectionsOf(profile), "Desktop Entry|a=b|#s|;s|[x|remote \"origin\"");
}

TEST_F(ProfileTest, NullArgumentsAreRefused) {
    const std::string path = pathOf("p.ini");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_FALSE(profile.writeString(nullptr, "k", "v"));
    EXPECT_FALSE(profile.writeString("s", nullptr, "v"));
    EXPECT_FALSE(profile.writeString("s", "k", nullptr));
    EXPECT_FALSE(profile.removeEntry(nullptr, "k"));
    EXPECT_FALSE(profile.hasSection(nullptr));
    // Filled beforehand to show that a refused read still stores an empty string, so the caller
    // never sees old content.
    char buffer[8] = "junk";
    EXPECT_FALSE(profile.readString(nullptr, "k", buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(sectionsOf(profile), "");
    profile.close();
    EXPECT_EQ(readFile(path), "");
}

TEST_F(ProfileTest, BooleansAreStoredAsWordsAndReadInCommonForms) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[b]\nt1=TRUE\nt2=1\nt3=Yes\nt4=on\nf1=False\nf2=0\nf3=NO\nf4=Off\n"
                    "odd=maybe\nempty=\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    for (const char* entry : {"t1", "t2", "t3", "t4"}) {
        // The default is the opposite of the expected answer, here and in the next loop, so a pass
        // proves that the word itself was recognised.
        EXPECT_TRUE(profile.readBool("b", entry, false)) << entry;
    }
    for (const char* entry : {"f1", "f2", "f3", "f4"}) {
        EXPECT_FALSE(profile.readBool("b", entry, true)) << entry;
    }
    // An unknown word, an empty value and a missing entry all give the default; asking with both
    // defaults rules out a fixed answer.
    for (const char* entry : {"odd", "empty", "missing"}) {
        EXPECT_TRUE(profile.readBool("b", entry, true)) << entry;
        EXPECT_FALSE(profile.readBool("b", entry, false)) << entry;
    }
    EXPECT_TRUE(profile.writeBool("w", "yes", true));
    EXPECT_TRUE(profile.writeBool("w", "no", false));
    // An empty entry name is refused as it is in writeString, and the text expected below has no
    // line for it.
    EXPECT_FALSE(profile.writeBool("w", "", true));
    profile.close();
    EXPECT_NE(readFile(path).find("[w]\nyes=true\nno=false\n"), std::string::npos);
}

// Identifiers count up from the given first one along a list that ends with a null pointer: with
// 10 as the first, red is 10, green 11 and blue 12. The file holds the text and not the number.
TEST_F(ProfileTest, IdentifiersAreStoredAsTheirText) {
    const std::string path = pathOf("p.ini");
    const char* const colors[] = {"red", "green", "blue", nullptr};
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.writeIdent("i", "c", 10, colors, 11));
    EXPECT_EQ(valueOf(profile, "i", "c"), "green");
    EXPECT_EQ(profile.readIdent("i", "c", 10, colors, 99), 11u);
    EXPECT_FALSE(profile.writeIdent("i", "c", 10, colors, 9)) << "below the first identifier";
    // 13 - 10 is index 3, which is the terminating null pointer and not a text.
    EXPECT_FALSE(profile.writeIdent("i", "c", 10, colors, 13)) << "past the last text";
    EXPECT_FALSE(profile.writeIdent("i", "c", 10, nullptr, 10));
    // The three refused writes left the earlier text in place.
    EXPECT_EQ(valueOf(profile, "i", "c"), "green");
    EXPECT_TRUE(profile.writeString("i", "upper", "BLUE"));
    // Texts are matched without regard to case, so BLUE is found at index 2 and gives 10 + 2 = 12.
    EXPECT_EQ(profile.readIdent("i", "upper", 10, colors, 99), 12u);
    EXPECT_TRUE(profile.writeString("i", "other", "purple"));
    // A text outside the list, a missing entry and a null list each give the caller's default; all
    // three lie outside 10 to 12, so none can be mistaken for a match.
    EXPECT_EQ(profile.readIdent("i", "other", 10, colors, 99), 99u);
    EXPECT_EQ(profile.readIdent("i", "missing", 10, colors, 98), 98u);
    EXPECT_EQ(profile.readIdent("i", "c", 10, nullptr, 97), 97u);
}

} // namespace
