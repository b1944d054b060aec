// Faults that the fuzz targets found in the profile component, each kept as the smallest profile
// that shows it (the fuzz corpora hold the inputs as well).
#include "quellon/profile/OProfile.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/ScratchDirectory.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

namespace {

struct SaveCase {
    const char* reason;
    std::string before;
    const char* section;
    const char* entry;
    const char* value;
    std::string after;
};

void PrintTo(const SaveCase& given, std::ostream* out) {
    *out << given.reason;
}

class ProfileRegression : public ::testing::TestWithParam<SaveCase> {
protected:
    ScratchDirectory scratch{"quellon-regression-"};
    std::string path = (scratch.path() / "profile.ini").string();
};

TEST_P(ProfileRegression, SavesExactlyTheExpectedBytes) {
    const SaveCase& given = GetParam();
    std::ofstream(path, std::ios::binary) << given.before;
    {
        vos::OProfile profile;
        ASSERT_TRUE(profile.open(path.c_str(), vos::OProfile::TOption_ReadWrite));
        ASSERT_TRUE(profile.writeString(given.section, given.entry, given.value));
        ASSERT_TRUE(profile.flush());
    }
    EXPECT_EQ(readFile(path), given.after);
    vos::OProfile reread;
    String value;
    ASSERT_TRUE(reread.open(path.c_str(), vos::OProfile::TOption_ReadOnly));
    EXPECT_TRUE(reread.readValue(given.section, given.entry, value));
    EXPECT_EQ(value.view(), given.value);
}

// A lone CR as the very last byte of the file was taken for the first half of a CRLF: the line
// ending then reached one byte past the file's text, which a save copied into the file.
INSTANTIATE_TEST_SUITE_P(
    FinalLoneCarriageReturn, ProfileRegression,
    ::testing::Values(
        SaveCase{"new entry after a header", "[A]\r", "A", "k", "v", "[A]\rk=v\r"},
        SaveCase{"changed last entry", "[A]\rk=old\r", "A", "k", "new", "[A]\rk=new\r"},
        SaveCase{"new entry after the last", "[A]\rk=v\r", "A", "j", "w", "[A]\rk=v\rj=w\r"},
        SaveCase{"new section after a passive line", "x\r", "S", "e", "1", "x\r[S]\re=1\r"}),
    [](const auto& info) {
        std::string name = info.param.reason;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace
