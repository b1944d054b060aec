// The buffer contracts of the read and list operations, opening and closing, and what every
// operation does while no file is open.
#include "tests/profile/ProfileTest.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Checks that every operation of a profile with no file open fails without effect.
void expectNoFileOpen(vos::OProfile& profile) {
    // Filled with "junk" so that a call that leaves the buffer alone is told from one that empties
    // it. Eight bytes would just hold "default" and its NUL, so the empty result shows that the
    // default is not copied while no file is open.
    char buffer[8] = "junk";
    EXPECT_FALSE(profile.readString("s", "k", buffer, sizeof buffer, "default"));
    EXPECT_STREQ(buffer, "");
    String value("junk");
    EXPECT_FALSE(profile.readValue("s", "k", value));
    EXPECT_TRUE(value.IsEmpty());
    // Unlike readString() above, readBool() and readIdent() hand back the caller's default, here
    // true and 7.
    EXPECT_TRUE(profile.readBool("s", "k", true));
    const char* const texts[] = {"a", nullptr};
    EXPECT_EQ(profile.readIdent("s", "k", 1, texts, 7), 7u);
    EXPECT_FALSE(profile.writeString("s", "k", "v"));
    EXPECT_FALSE(profile.writeBool("s", "k", true));
    EXPECT_FALSE(profile.writeIdent("s", "k", 1, texts, 1));
    EXPECT_FALSE(profile.removeEntry("s", "k"));
    EXPECT_FALSE(profile.hasSection("s"));
    // 0 is distinct from the answer for an empty list in an open file, which is 1 for the closing
    // NUL.
    EXPECT_EQ(profile.getSections(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(profile.getSectionEntries("s", nullptr, 0), 0u);
    char list[8] = "junk";
    EXPECT_EQ(profile.getSections(nullptr, list, sizeof list), 0u);
    EXPECT_EQ(profile.getSectionEntries("s", list, sizeof list), 0u);
    EXPECT_FALSE(profile.flush());
}

// O5: the state Closed.
TEST_F(ProfileTest, EveryOperationFailsWithoutEffectWhileNoFileIsOpen) {
    // The closed state is reached in three ways: never opened, closed after use, and left by an
    // open() that failed.
    vos::OProfile never;
    expectNoFileOpen(never);

    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=v\n");
    vos::OProfile closed;
    ASSERT_TRUE(closed.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    closed.close();
    expectNoFileOpen(closed);
    // A second close() must do no harm. The file is read after it, so the comparison also shows
    // that none of the refused writes and removals reached the disk.
    closed.close();
    EXPECT_EQ(readFile(path), "[s]\nk=v\n");

    vos::OProfile failed;
    ASSERT_TRUE(failed.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    // The directory "missing" does not exist, so this open() fails. The profile must not fall back
    // to p.ini, which it held until then.
    EXPECT_FALSE(failed.open(pathOf("missing/p.ini").c_str(), vos::OProfile::TOption_ReadWrite));
    expectNoFileOpen(failed);
}

TEST_F(ProfileTest, ReadStringCutsToTheBufferAndTellsWhetherTheEntryExists) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=abcdef\nempty=\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    struct Case {
        const char* entry;
        std::uint32_t size;
        const char* defaultText;
        bool found;
        const char* text;
    };
    // The size counts the terminating NUL: 7 holds "abcdef" exactly, 4 leaves "abc" and 1 leaves
    // only the NUL. Cutting does not change the result, which tells only whether the entry exists.
    // An entry with an empty value exists, so its default is not used, while a default for a
    // missing entry is cut like a value.
    const Case cases[] = {
        {"k", 16, nullptr, true, "abcdef"},      {"k", 7, nullptr, true, "abcdef"},
        {"k", 4, nullptr, true, "abc"},          {"k", 1, nullptr, true, ""},
        {"k", 16, "default", true, "abcdef"},    {"empty", 16, "default", true, ""},
        {"missing", 16, nullptr, false, ""},     {"missing", 16, "default", false, "default"},
        {"missing", 4, "default", false, "def"},
    };
    for (const Case& item : cases) {
        // One byte more than the largest size in the table, so that buffer[item.size] is a guard
        // byte within the array in every case.
        char buffer[17];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(profile.readString("s", item.entry, buffer, item.size, item.defaultText),
                  item.found)
            << item.entry << " " << item.size;
        EXPECT_STREQ(buffer, item.text) << item.entry << " " << item.size;
        EXPECT_EQ(buffer[item.size], 'x') << "wrote past the buffer";
    }
    // With no buffer and size 0 the call only asks whether the entry exists.
    EXPECT_TRUE(profile.readString("s", "k", nullptr, 0, nullptr));
}

TEST_F(ProfileTest, ReadValueReturnsLongValuesWhole) {
    const std::string path = pathOf("p.ini");
    const std::string value(5000, 'w');
    writeFile(path, "[s]\nlong=" + value + "\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    String read;
    EXPECT_TRUE(profile.readValue("s", "long", read));
    EXPECT_EQ(read.str(), value);
    // Much shorter than the value of 5000 characters: readString() must keep the first 1023 and
    // end them with a NUL, where readValue() returns them all.
    char buffer[1024];
    EXPECT_TRUE(profile.readString("s", "long", buffer, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer), value.substr(0, 1023));
}

TEST_F(ProfileTest, ListsAnswerTheirSizeThenFillTheBuffer) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[alpha]\none=1\ntwo=2\n[Beta]\n[gamma]\nthree=3\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    // Each name ends with a NUL and one more NUL ends the list: 6 + 5 + 6 + 1 = 18 bytes. The
    // length is passed explicitly because the string would otherwise stop at the first NUL.
    const std::string sections("alpha\0Beta\0gamma\0\0", 18);
    ASSERT_EQ(profile.getSections(nullptr, nullptr, 0), sections.size());
    // Four bytes larger than needed, to show that the call returns the length of the list and not
    // the size of the buffer.
    std::vector<char> buffer(sections.size() + 4, 'x');
    EXPECT_EQ(
        profile.getSections(nullptr, buffer.data(), static_cast<std::uint32_t>(buffer.size())),
        sections.size());
    EXPECT_EQ(std::string(buffer.data(), sections.size()), sections);

    const std::string entries("one\0two\0\0", 9);
    // Section names are found whatever their case, as with "beta" below. The size is 4 + 4 + 1 =
    // 9, and the next call fills a buffer of exactly that size.
    EXPECT_EQ(profile.getSectionEntries("ALPHA", nullptr, 0), entries.size());
    EXPECT_EQ(profile.getSectionEntries("alpha", buffer.data(), 9), 9u);
    EXPECT_EQ(std::string(buffer.data(), 9), entries);
    EXPECT_EQ(profile.getSectionEntries("beta", nullptr, 0), 1u) << "empty section";
    EXPECT_EQ(profile.getSectionEntries("missing", nullptr, 0), 1u);
    // The buffer still begins with "one" from the earlier call, so the NUL found at its start must
    // have been written by this one.
    EXPECT_EQ(profile.getSectionEntries("missing", buffer.data(), 4), 1u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ProfileTest, ListIntoASmallBufferHoldsOnlyWholeNames) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\none=1\ntwo=2\nthree=3\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    struct Case {
        std::uint32_t size;
        std::string expected;
    };
    // A name goes in only if its own NUL and the closing NUL fit as well. Size 4 would hold "one"
    // and its NUL but not the end of the list, so the list stays empty; 5 is enough. At 12,
    // "three" is left out because all three names need 4 + 4 + 6 + 1 = 15. The result is the
    // number of bytes written, not the number needed.
    const Case cases[] = {
        {1, std::string("\0", 1)},
        {4, std::string("\0", 1)},
        {5, std::string("one\0\0", 5)},
        {12, std::string("one\0two\0\0", 9)},
        {15, std::string("one\0two\0three\0\0", 15)},
    };
    for (const Case& item : cases) {
        // The extra byte is a guard that must keep its 'x'.
        std::vector<char> buffer(item.size + 1, 'x');
        EXPECT_EQ(profile.getSectionEntries("s", buffer.data(), item.size), item.expected.size())
            << item.size;
        EXPECT_EQ(std::string(buffer.data(), item.expected.size()), item.expected) << item.size;
        EXPECT_EQ(buffer[item.size], 'x') << "wrote past the buffer";
    }
}

TEST_F(ProfileTest, RemovedEntriesLeaveTheListsButTheSectionStays) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\na=1\nb=2\n[t]\nc=3\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_TRUE(profile.removeEntry("S", "A"));
    EXPECT_EQ(entriesOf(profile, "s"), "b");
    EXPECT_TRUE(profile.removeEntry("t", "c"));
    // Removing the same entry again reports false, as does an entry of a section that does not
    // exist.
    EXPECT_FALSE(profile.removeEntry("t", "c"));
    EXPECT_FALSE(profile.removeEntry("missing", "c"));
    EXPECT_EQ(entriesOf(profile, "t"), "");
    EXPECT_EQ(sectionsOf(profile), "s|t");
    // The emptied section kept its header, so the new entry goes under the existing [t] and no
    // second header appears in the saved file.
    EXPECT_TRUE(profile.writeString("t", "c", "again"));
    EXPECT_EQ(entriesOf(profile, "t"), "c");
    profile.close();
    EXPECT_EQ(readFile(path), "[s]\nb=2\n[t]\nc=again\n");
}

// O1.
TEST_F(ProfileTest, OpenForWritingCreatesAMissingFileAtOnce) {
    const std::string path = pathOf("new.ini");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    struct stat status {};
    // Checked before any write, flush or close, so open() itself must have made the file.
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(sectionsOf(profile), "");
    EXPECT_EQ(profile.getSections(nullptr, nullptr, 0), 1u);
}

TEST_F(ProfileTest, OpenFailsWhereTheFileCannotBeReadOrMade) {
    vos::OProfile profile;
    EXPECT_FALSE(profile.open(pathOf("missing.ini").c_str(), vos::OProfile::TOption_ReadOnly));
    // TOption_Default does not create a missing file either; of the options tried here only
    // TOption_ReadWrite does.
    EXPECT_FALSE(profile.open(pathOf("missing.ini").c_str(), vos::OProfile::TOption_Default));
    EXPECT_FALSE(profile.open(pathOf("no/such/dir.ini").c_str(), vos::OProfile::TOption_ReadWrite));
    // The path names a directory, which exists but cannot be opened as a profile.
    EXPECT_FALSE(profile.open(directory_.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_FALSE(profile.open("", vos::OProfile::TOption_ReadWrite));
    EXPECT_FALSE(profile.open(nullptr, vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(listDirectory(), "") << "a failed open left a file behind";
}

TEST_F(ProfileTest, OpenRefusesAFileOfFourGibibytesOrMore) {
    // A sparse file: no disk space is used, and open() must refuse it before reading.
    const std::string path = pathOf("huge.ini");
    writeFile(path, "[s]\nk=v\n");
    // truncate() extends the file with a hole to 4294967296 bytes, one more than 32 bits can
    // count. The 1 is an off_t because shifting an int by 32 bits is undefined.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 32), 0);
    vos::OProfile profile;
    EXPECT_FALSE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_FALSE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
}

TEST_F(ProfileTest, OpeningAnotherFileSavesAndClosesTheFirst) {
    const std::string first = pathOf("first.ini");
    const std::string second = pathOf("second.ini");
    writeFile(second, "[other]\nx=1\n");
    vos::OProfile profile;
    ASSERT_TRUE(profile.open(first.c_str(), vos::OProfile::TOption_ReadWrite));
    // Neither flush() nor close() follows, so the change can reach first.ini only through the next
    // open().
    ASSERT_TRUE(profile.writeString("s", "k", "v"));
    ASSERT_TRUE(profile.open(second.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(readFile(first), "[s]\nk=v\n");
    EXPECT_EQ(sectionsOf(profile), "other");
    // The entry written to the first file must not show through once the second is open.
    EXPECT_EQ(valueOf(profile, "s", "k"), "<missing>");
}

TEST_F(ProfileTest, DestructionSavesPendingChanges) {
    const std::string path = pathOf("p.ini");
    {
        // The inner scope ends the profile's life before the file is read, with no flush() or
        // close() to save the change earlier.
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        ASSERT_TRUE(profile.writeString("s", "k", "v"));
    }
    EXPECT_EQ(readFile(path), "[s]\nk=v\n");
}

TEST_F(ProfileTest, RelativePathIsTakenFromTheCurrentDirectory) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    vos::OProfile profile;
    const bool opened = profile.open("relative.ini", vos::OProfile::TOption_ReadWrite);
    // The current directory belongs to the whole process, so it is restored before the assertion,
    // which would leave the test on failure. It also means that flush() runs from another
    // directory and must still write to the file found at open().
    std::filesystem::current_path(previous);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(profile.writeString("s", "k", "v"));
    EXPECT_TRUE(profile.flush());
    EXPECT_EQ(readFile(pathOf("relative.ini")), "[s]\nk=v\n");
}

} // namespace
