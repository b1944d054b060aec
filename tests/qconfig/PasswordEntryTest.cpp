// Which keys qconfig takes for the mail password, and how it shows the password's values.
#include "tools/qconfig/PasswordEntry.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PasswordEntry, NamesThePasswordAsTheFileMatchesIt) {
    struct Case {
        const char* path;
        bool password;
    };
    const Case cases[] = {
        {"INet/MailPassword", true},
        {"inet/mailpassword", true},
        {" INET\t/\tMAILPASSWORD ", true},
        {"INet/Mail Password", false}, // a blank inside a name is part of it
        {"INet/MailPasswords", false},
        {"INet2/MailPassword", false},
        {"INet/MailPassword/x", false}, // the entry is everything after the first "/"
        {"INet", false},
        {"MailPassword", false},
        {"\nINet/MailPassword", false}, // only spaces and tabs are trimmed
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qconfig::PasswordEntry::namesPath(c.path), c.password);
    }
}

TEST(PasswordEntry, MaskHidesTheValueAndItsLength) {
    EXPECT_EQ(qconfig::PasswordEntry::masked(""), "");
    EXPECT_EQ(qconfig::PasswordEntry::masked("x"), "********");
    EXPECT_EQ(qconfig::PasswordEntry::masked(std::string(40, 's')), "********");
}

} // namespace
