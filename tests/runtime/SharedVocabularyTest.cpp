// The shared rules of names: ASCII case folding (the word-at-a-time forms against the byte-wise
// one), the profile's rule for names and the keys with a meaning of their own.
#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/KnownKeys.hpp"
#include "quellon/runtime/ProfileName.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The plain byte-wise folding the fast forms must agree with.
char referenceLower(unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

TEST(CaseFold, LowerChangesOnlyTheAsciiCapitals) {
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_EQ(CaseFold::lower(static_cast<char>(byte)), referenceLower(byte)) << c;
    }
    EXPECT_EQ(CaseFold::lowered("Work-PATH \xC4[Z]@"), "work-path \xC4[z]@");
}

// Every byte pair at every position of texts from 0 to 19 bytes: equal() and hash() see exactly
// the pairs that byte-wise folding makes equal. Bytes 0x20 apart that are no letters ('@' and
// '`', '[' and '{', 0xC4 and 0xE4) must stay different, in a whole word and in the tail alike.
TEST(CaseFold, EqualAndHashAgreeWithByteWiseFoldingAtEveryPosition) {
    const std::string bytes = std::string("aAzZ@`[{\xC4\xE4\x7F_0") + '\0';
    for (std::size_t length = 1; length < 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char x : bytes) {
                for (const char y : bytes) {
                    std::string a(length, 'k');
                    std::string b(length, 'K');
                    a[at] = x;
                    b[at] = y;
                    const bool same = referenceLower(static_cast<unsigned char>(x)) ==
                                      referenceLower(static_cast<unsigned char>(y));
                    ASSERT_EQ(CaseFold::equal(a, b), same) << length << ' ' << at << ' ' << x << y;
                    if (same) {
                        ASSERT_EQ(CaseFold::hash(a, 7), CaseFold::hash(b, 7))
                            << length << ' ' << at;
                    }
                }
            }
        }
    }
    EXPECT_FALSE(CaseFold::equal("abc", "abcd"));
    EXPECT_TRUE(CaseFold::equal("", ""));
}

TEST(CaseFold, HashSeparatesSeedsLengthsAndTexts) {
    EXPECT_NE(CaseFold::hash("Work-Path", 1), CaseFold::hash("Work-Path", 2));
    EXPECT_NE(CaseFold::hash(std::string(8, '\0')), CaseFold::hash(std::string(9, '\0')));
    EXPECT_NE(CaseFold::hash("Bookmark-Dir"), CaseFold::hash("Bookmark-Dis"));
}

struct NameCase {
    const char* a;
    const char* b;
    bool same;
    const char* why;
};

TEST(ProfileName, SameTrimsBlanksAndIgnoresAsciiCase) {
    const NameCase cases[] = {
        {"Directories", " directories\t", true, "blanks and case"},
        {"a b", "A B", true, "inner blank kept"},
        {"a b", "ab", false, "inner blank counts"},
        {"", " \t ", true, "only blanks is the empty name"},
        {"x", "x\r", false, "CR is no blank"},
        {"\xC4", "\xE4", false, "no folding above ASCII"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(ProfileName::same(c.a, c.b), c.same) << c.why;
    }
    EXPECT_EQ(ProfileName::trim(" \t a \t "), "a");
    EXPECT_EQ(ProfileName::listenerName(" A / X "), "a/x");
}

struct KeyCase {
    const char* section;
    const char* entry;
    bool password;
    bool watched;
};

TEST(KnownKeys, PasswordAndWatchedKeysInEverySpellingTheFileMatches) {
    const KeyCase cases[] = {
        {"INet", "MailPassword", true, false},        {" inet ", "\tMAILPASSWORD", true, false},
        {"INet", "MailPassword2", false, false},      {"INet/MailPassword", "", false, false},
        {"Directories", "Bookmark-Dir", false, true}, {" DIRECTORIES", "work-path ", false, true},
        {"Directories", "Explorer", false, true},     {"Directories", "Explorer2", false, false},
        {"Directories/Work-Path", "", false, false},  {"Directory", "Work-Path", false, false},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(KnownKeys::isPassword(c.section, c.entry), c.password) << c.section << c.entry;
        EXPECT_EQ(KnownKeys::isWatched(c.section, c.entry), c.watched) << c.section << c.entry;
    }
}

} // namespace
