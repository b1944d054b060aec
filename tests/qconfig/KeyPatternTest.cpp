// The GLOB of list --all --match against SECTION/ENTRY: wildcards, sets, escapes, letter case,
// and the "/" that "*" and "?" cross.
#include "tools/qconfig/KeyPattern.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row pairs a pattern with one key and the expected verdict, and a single parameterized body
// builds the pattern, matches it against the key and compares. The rows share no state, so their
// order is free and a further rule needs no more than a further row. Where a rule has a limit,
// rows stand on both sides of it: "?/x" takes "A/x" but refuses "AB/x".
struct PatternCase {
    const char* pattern;
    const char* key;
    bool matches;
};

class KeyPatternMatch : public testing::TestWithParam<PatternCase> {};

TEST_P(KeyPatternMatch, MatchesTheWholeKey) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(qconfig::KeyPattern(c.pattern).matches(c.key), c.matches)
        << c.pattern << " on " << c.key;
}

// C++ halves the backslashes: "*\\*" is the pattern *\*, which wants a literal star at the end, so
// "A/x*" matches and "A/xy" does not. The row of many stars has no "b" to find; a matcher that
// retried every split would take very long to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyPatternMatch,
    testing::Values(PatternCase{"User/Name", "user/NAME", true},
                    PatternCase{"User/Name", "User/Names", false}, // the whole key
                    PatternCase{"User/*", "User/Name", true}, PatternCase{"User/*", "User/", true},
                    PatternCase{"*", "", true},
                    PatternCase{"*/Exec", "Desktop Action new/Exec", true},
                    PatternCase{"*Exec", "A/Exec/x", false},
                    PatternCase{"*", "branch \"feature/x\"/merge", true}, // "*" crosses "/"
                    PatternCase{"branch*/merge", "branch \"a/b\"/merge", true},
                    PatternCase{"?/x", "A/x", true}, PatternCase{"?/x", "AB/x", false},
                    PatternCase{"a?b", "a/b", true}, // "?" is any byte, "/" too
                    PatternCase{"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
                    PatternCase{"[ab]/x", "B/x", true}, PatternCase{"[a-c]/x", "b/x", true},
                    PatternCase{"[a-c]/x", "d/x", false}, PatternCase{"[!a]/x", "a/x", false},
                    PatternCase{"[^a]/x", "b/x", true},
                    PatternCase{"[]]/x", "]/x", true}, // "]" first is in the set
                    PatternCase{"Name[[]de]", "Name[de]", true},
                    PatternCase{"*\\[de\\]", "D/Name[de]", true}, PatternCase{"*\\*", "A/x*", true},
                    PatternCase{"*\\*", "A/xy", false},
                    PatternCase{"A/[", "A/[", true}, // an unclosed "[" is itself
                    PatternCase{"A/[x", "A/x", false}, PatternCase{"A/x\\", "A/x\\", true}));

} // namespace
