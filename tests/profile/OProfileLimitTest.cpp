// What a profile refuses to become: changes that would pass the size limit, and files in UTF-16
// or UTF-32.
#include "quellon/profile/detail/ProfileFile.hpp"
#include "tests/profile/ProfileTest.hpp"

#include <cerrno>

namespace {

// Checks that a refused change leaves both the open profile and its file as they were. The size
// tests measure how large the file gets after an unhindered write, then repeat that write with the
// limit one byte below that size and exactly at it. The encoding tests put a byte order mark
// before plain lines and expect reads to work, while changes are refused for the UTF-16 and UTF-32
// marks. The size limit is static, shared by all profiles of the process, so a test that lowers it
// must put the default back.
struct SizeCase {
    const char* name;
    const char* file;
    const char* section;
    const char* entry;
    const char* value;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class OProfileSizeLimit : public ProfileTest, public ::testing::WithParamInterface<SizeCase> {
protected:
    // Runs after a failed ASSERT too, so a limit of a few bytes cannot leak into the next test,
    // where sizeAfterWrite() relies on the default.
    void TearDown() override {
        vos::ProfileFile::setSizeLimit(vos::ProfileFile::defaultSizeLimit);
        ProfileTest::TearDown();
    }

    /// The size of the file after the case's write with no limit in the way.
    std::size_t sizeAfterWrite() {
        const std::string path = pathOf("measure.ini");
        writeFile(path, GetParam().file);
        vos::OProfile profile;
        EXPECT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        EXPECT_TRUE(profile.writeString(GetParam().section, GetParam().entry, GetParam().value));
        // There is no flush here: closing is what saves the write, so the size must be read after
        // it.
        profile.close();
        return readFile(path).size();
    }
};

// O2.
TEST_P(OProfileSizeLimit, ChangeThatPassesTheLimitIsRefusedAndOneThatReachesItIsTaken) {
    const SizeCase& c = GetParam();
    const std::size_t after = sizeAfterWrite();
    const std::string path = pathOf("p.ini");
    // For "new entry" the file grows from 8 bytes to 13 by the line n=22, so the write is refused
    // at limit 12 and taken at 13. A case must make the file grow: otherwise the limit after - 1
    // would already keep the original from opening.
    for (const std::size_t limit : {after - 1, after}) {
        // Starts each round from the original text.
        writeFile(path, c.file);
        vos::ProfileFile::setSizeLimit(limit);
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        const std::string before = valueOf(profile, c.section, c.entry);
        const bool taken = profile.writeString(c.section, c.entry, c.value);
        EXPECT_EQ(taken, limit == after) << "limit " << limit;
        EXPECT_EQ(valueOf(profile, c.section, c.entry), taken ? c.value : before);
        if (!taken) {
            EXPECT_EQ(profile.lastFailure().error, EFBIG);
        }
        // A refused change is not left pending, so there is nothing to save and the flush succeeds
        // even under the lower limit.
        EXPECT_TRUE(profile.flush());
        profile.close();
        EXPECT_EQ(readFile(path).size(), taken ? after : std::string(c.file).size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OProfileSizeLimit,
    ::testing::Values(
        SizeCase{"new entry", "[s]\nk=1\n", "s", "n", "22"},
        SizeCase{"new section", "[s]\nk=1\n", "t", "n", "22"},
        SizeCase{"new section in an empty file", "", "t", "n", "22"},
        SizeCase{"longer value", "[s]\nk=1\n[t]\n", "s", "k", "12345"},
        SizeCase{"quoted value", "[s]\nk=1\n", "s", "k", " padded "},
        SizeCase{"CRLF file", "[s]\r\nk=1\r\n", "s", "n", "22"},
        SizeCase{"no final line ending", "[s]\nk=1", "s", "n", "22"},
        SizeCase{"new section with no final line ending", "[s]\nk=1", "t", "n", "22"},
        SizeCase{"comment last with no final line ending", "[s]\nk=1\n;", "s", "n", "22"},
        SizeCase{"entry in the layout of its section", "[s]\n  k = 1\n", "s", "n", "22"},
        SizeCase{"spaced old line", "[s]\nk =  old  \n", "s", "k", "newer value"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterized
        // test, so the spaces have to go.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// O2.
TEST_F(ProfileTest, FileOverTheSizeLimitDoesNotOpen) {
    const std::string path = pathOf("p.ini");
    writeFile(path, "[s]\nk=1\n");
    // The file is 8 bytes long: 7 is one too few, and 8 shows that a file of exactly the limit
    // still opens.
    vos::ProfileFile::setSizeLimit(7);
    vos::OProfile profile;
    EXPECT_FALSE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_EQ(profile.lastFailure().error, EFBIG);
    vos::ProfileFile::setSizeLimit(8);
    EXPECT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    // This test uses the plain fixture, whose TearDown is not the one above that resets the limit.
    // The checks before this line are EXPECTs, so a failure does not skip it.
    vos::ProfileFile::setSizeLimit(vos::ProfileFile::defaultSizeLimit);
}

struct EncodingCase {
    const char* name;
    // A std::string built with an explicit length, because the UTF-32 marks contain zero bytes at
    // which a C string would end.
    std::string bytes;
    bool writable;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class OProfileEncoding : public ProfileTest, public ::testing::WithParamInterface<EncodingCase> {};

// O3: the state Refusing changes, entered at open().
TEST_P(OProfileEncoding, WideFilesAreReadButNeverChanged) {
    const std::string path = pathOf("p.ini");
    // The lines in ASCII after the mark: reads work as far as the bytes allow.
    const std::string original = GetParam().bytes + "\n[s]\nk=1\n";
    writeFile(path, original);
    vos::OProfile profile;
    // Opening for writing succeeds even for a wide file; the refusal comes with each change.
    ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
    EXPECT_EQ(valueOf(profile, "s", "k"), "1");
    EXPECT_EQ(profile.writeString("s", "k", "2"), GetParam().writable);
    EXPECT_EQ(profile.writeString("new", "k", "2"), GetParam().writable);
    EXPECT_EQ(profile.removeEntry("s", "k"), GetParam().writable);
    if (!GetParam().writable) {
        EXPECT_EQ(profile.lastFailure().error, EILSEQ);
    }
    EXPECT_TRUE(profile.flush());
    profile.close();
    // One comparison serves both kinds: a refused file must be identical byte for byte, and a
    // writable one must differ, having lost s/k and gained the section new.
    EXPECT_EQ(readFile(path) == original, !GetParam().writable);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, OProfileEncoding,
    ::testing::Values(EncodingCase{"UTF16LE", std::string("\xFF\xFE", 2), false},
                      EncodingCase{"UTF16BE", std::string("\xFE\xFF", 2), false},
                      EncodingCase{"UTF32LE", std::string("\xFF\xFE\0\0", 4), false},
                      EncodingCase{"UTF32BE", std::string("\0\0\xFE\xFF", 4), false},
                      EncodingCase{"UTF8", std::string("\xEF\xBB\xBF", 3), true},
                      EncodingCase{"none", std::string(), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
