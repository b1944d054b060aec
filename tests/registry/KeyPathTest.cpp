// KeyPath converts a key name once and splits it as KeyName does the converted String: every
// name, short or long, ASCII or not, gives the parts that KeyName gives.
#include "quellon/registry/KeyPath.hpp"

#include "quellon/runtime/TextConversion.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Level = KeyName::Level;
using Start = KeyPath::Start;

// Splits one name through KeyPath and checks the level and three parts twice: against the strings
// written in the case, and against what KeyName makes of the same name after conversion. The first
// check catches a mistake that both classes share, the second any difference between them. The
// cases cover the number of parts, the two starting levels, text that is not ASCII and lengths
// around the inline buffer.
struct KeyPathCase {
    const char* label;
    // UTF-16 with its own length, so a case can hold a NUL or half of a surrogate pair.
    std::u16string name;
    Start start;
    Level level;
    std::string section;
    std::string entry;
    std::string value;
};

void PrintTo(const KeyPathCase& item, std::ostream* out) {
    *out << item.label;
}

/// An ASCII name longer than the buffer inside the object: "S/" and a long entry.
std::u16string longName() {
    return u"S/" + std::u16string(KeyPath::InlineSize, u'e');
}

class KeyPathSplit : public testing::TestWithParam<KeyPathCase> {};

TEST_P(KeyPathSplit, GivesThePartsOfKeyNameOnTheConvertedName) {
    const KeyPathCase& item = GetParam();
    const rtl::OUString name(item.name);
    // A named local, so that the object and the buffer inside it outlive the comparisons of the
    // parts below.
    const KeyPath path(name, item.start);
    const KeyName::Parts& parts = path.parts();
    EXPECT_EQ(parts.level, item.level);
    EXPECT_EQ(parts.section, item.section);
    EXPECT_EQ(parts.entry, item.entry);
    EXPECT_EQ(parts.value, item.value);

    const String converted = OUStringToString(name);
    // Must follow the same start as path: "Ent" is a section from the root but an entry inside a
    // section.
    const KeyName expected =
        item.start == Start::root ? KeyName::atRoot(converted) : KeyName::inSection(converted);
    EXPECT_EQ(parts.level, expected.level);
    EXPECT_EQ(parts.section, expected.section.view());
    EXPECT_EQ(parts.entry, expected.entry.view());
    EXPECT_EQ(parts.value, expected.value.view());
}

// Only the first separators split, two from the root and one inside a section; later slashes
// belong to the value. "S/E/v/w" thus gives S, E and "v/w". "//" reaches the value level with
// three empty parts, so the level depends on the slashes and not on the text. Names with a NUL are
// built with an explicit length, since the text would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyPathSplit,
    testing::Values(
        KeyPathCase{"Empty", u"", Start::root, Level::None, "", "", ""},
        KeyPathCase{"Section", u"Sec", Start::root, Level::Section, "Sec", "", ""},
        KeyPathCase{"Entry", u"Sec/Ent", Start::root, Level::Entry, "Sec", "Ent", ""},
        KeyPathCase{"ValueKeepsSlashes", u"S/E/v/w", Start::root, Level::Value, "S", "E", "v/w"},
        KeyPathCase{"EmptyParts", u"//", Start::root, Level::Value, "", "", ""},
        KeyPathCase{"InSection", u"Ent", Start::section, Level::Entry, "", "Ent", ""},
        KeyPathCase{"InSectionValue", u"Ent/v/w", Start::section, Level::Value, "", "Ent", "v/w"},
        // Not ASCII: converted by the runtime's conversion, not in the buffer of the object.
        KeyPathCase{"Accented", u"Caf\u00e9/N\u00e4me", Start::root, Level::Entry, "Caf\xc3\xa9",
                    "N\xc3\xa4me", ""},
        KeyPathCase{"SurrogatePair", u"S/\U0001F600", Start::root, Level::Entry, "S",
                    "\xf0\x9f\x98\x80", ""},
        KeyPathCase{"LoneSurrogate", u"S/a\xd800", Start::root, Level::Entry, "S", "a?", ""},
        KeyPathCase{"RawByteEscape", u"S/\xdcff", Start::root, Level::Entry, "S", "\xff", ""},
        KeyPathCase{"NulUnitKept", std::u16string(u"S/a\0b", 5), Start::root, Level::Entry, "S",
                    std::string("a\0b", 3), ""},
        KeyPathCase{"LongerThanTheBuffer", longName(), Start::root, Level::Entry, "S",
                    std::string(KeyPath::InlineSize, 'e'), ""},
        KeyPathCase{"AsLongAsTheBuffer", longName().substr(2), Start::section, Level::Entry, "",
                    std::string(KeyPath::InlineSize, 'e'), ""}));

} // namespace
