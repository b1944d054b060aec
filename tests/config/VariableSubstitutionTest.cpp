/*
 * Runs texts with $(name) variables through VariableSubstitution and compares the resolved text
 * and the reachedBound flag. The substitution asks a value source for each variable, handing it
 * the level at which the value will lie, and scans the inserted value again. The sources here
 * resolve directory entries by a nested substitution that starts at that same level, so recursion
 * through entries uses up the same depth limit. The first tables cover syntax and values, the next
 * the limits on depth and growth, and the last compare resolving with and without a DirectoryMemo.
 */
#include "quellon/config/VariableSubstitution.hpp"

#include "quellon/config/DirectoryMemo.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace {

using Variable = VariableSubstitution::Variable;

// A source with fixed values. The three directory variables resolve their raw text by a nested
// substitution at the level they are given and wrap the result as "url<...>", the way the
// configuration manager resolves its directory entries.
class TableSource {
public:
    explicit TableSource(std::initializer_list<std::pair<const Variable, std::string>> values)
        : values_(values) {}

    // There are three answers: an empty Lookup for a variable without a value, a text, or no text
    // with the flag set when resolving it hit a bound. In the first and last case the variable
    // stays in the outer text.
    [[nodiscard]] VariableSubstitution::Lookup operator()(Variable variable, unsigned level) const {
        const auto found = values_.find(variable);
        if (found == values_.end()) {
            return {};
        }
        // Other values go back raw; the calling substitution resolves the variables in them after
        // inserting them.
        if (!isDirectory(variable)) {
            return {String(found->second), false};
        }
        // Starting at the given level and not at 0 is what ends a cycle: an entry that names
        // itself gets one level deeper on each turn until the depth limit stops it. From 0 it
        // would recurse without end.
        VariableSubstitution nested(String(found->second), level);
        nested.run(*this);
        if (nested.reachedBound()) {
            // The partly resolved text is dropped, so "a$(workdirurl)b" comes out unchanged when
            // the entry cannot be finished.
            return {std::nullopt, true};
        }
        // The wrapping makes each nested resolution visible: "$(user)/work" gives
        // "url</home/u/work>".
        return {String("url<") + nested.result() + String(">"), false};
    }

private:
    static bool isDirectory(Variable v) {
        return v == Variable::BookmarkDirUrl || v == Variable::WorkDirUrl ||
               v == Variable::ExplorerDirUrl;
    }

    std::map<Variable, std::string> values_;
};

struct Resolved {
    std::string text;
    bool reachedBound;
};

Resolved resolve(const std::string& text, const TableSource& source) {
    // Level 0 is the given text itself; the values of its variables lie at level 1.
    VariableSubstitution substitution{String(text), 0};
    substitution.run(source);
    return {substitution.result().str(), substitution.reachedBound()};
}

const TableSource& everyVariable() {
    // Built on first use and shared by the whole table. Among these values only WorkDirUrl holds a
    // variable, to show the nested resolution.
    static const TableSource source{
        {Variable::Inst, "/opt"},
        {Variable::User, "/home/u"},
        {Variable::Prog, "/opt/program"},
        {Variable::InstUrl, "file:///opt"},
        {Variable::UserUrl, "file:///home/u"},
        {Variable::ProgUrl, "file:///opt/program"},
        {Variable::Path, "/bin:/usr/bin"},
        {Variable::Lang, "de-DE"},
        {Variable::LangId, "1031"},
        {Variable::SysLangId, "1033"},
        {Variable::BookmarkDirUrl, "/b"},
        {Variable::WorkDirUrl, "$(user)/work"},
        {Variable::ExplorerDirUrl, "/e"},
        {Variable::VLang, "german"},
    };
    return source;
}

struct TextCase {
    std::string text;
    std::string expected;
    const char* reason;
};

class SubstitutionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SubstitutionTest, ResolvesWhatItCan) {
    const TextCase& c = GetParam();
    const Resolved resolved = resolve(c.text, everyVariable());
    EXPECT_EQ(resolved.text, c.expected) << c.reason;
    // Leaving unknown or malformed variables in place is a normal result and must not be reported
    // as a bound.
    EXPECT_FALSE(resolved.reachedBound);
}

// The span in a reason is the byte length of the whole variable: "$(inst)" has 7 and "$(insturl)"
// 10. The tail behind it shows that exactly this many bytes are replaced. Names that begin alike,
// such as inst and insturl, must be told apart by the closing parenthesis. An opening that does
// not match is passed over and scanning goes on behind it, so "$(inst $(prog)" still resolves
// $(prog).
const TextCase TextCases[] = {
    {"", "", "empty text"},
    {"no variables", "no variables", ""},
    {"$(inst)", "/opt", ""},
    {"$(user)", "/home/u", ""},
    {"$(prog)", "/opt/program", ""},
    {"$(insturl)", "file:///opt", "not taken for $(inst)"},
    {"$(userurl)", "file:///home/u", ""},
    {"$(progurl)", "file:///opt/program", ""},
    {"$(path)", "/bin:/usr/bin", ""},
    {"$(lang)", "de-DE", ""},
    {"$(langid)", "1031", "not taken for $(lang)"},
    {"$(syslangid)", "1033", ""},
    {"$(bmkdirurl)", "url</b>", ""},
    {"$(workdirurl)", "url</home/u/work>", "the entry's own variables are resolved"},
    {"$(expldirurl)", "url</e>", ""},
    {"$(vlang)", "german", ""},
    {"$(INST)", "/opt", "letter case of the name does not matter"},
    {"$(Inst)", "/opt", ""},
    {"$(WorkDirURL)", "url</home/u/work>", ""},
    {"<$(prog)>", "</opt/program>", "text around the variable stays"},
    {"$(inst)tail", "/opttail", "span 7"},
    {"$(insturl)tail", "file:///opttail", "span 10"},
    {"$(langid)tail", "1031tail", "span 9"},
    {"$(syslangid)tail", "1033tail", "span 12"},
    {"$(workdirurl)tail", "url</home/u/work>tail", "span 13"},
    {"$(vlang)tail", "germantail", "span 8"},
    {"$(inst", "$(inst", "unterminated at the end of the text"},
    {"$(inst $(prog)", "$(inst /opt/program", "unterminated, scanning goes on"},
    {"$(inst )", "$(inst )", "no blank inside the parentheses"},
    {"$(instx)", "$(instx)", "the closing parenthesis must follow the name"},
    {"$(nosuch)/x$(prog)", "$(nosuch)/x/opt/program", "an unknown name stays"},
    {"$()", "$()", "empty name"},
    {"$(", "$(", "opening alone"},
    {"$", "$", ""},
    {"$$(inst)", "$/opt", "a dollar before the variable stays"},
    {"$($(prog))", "$(/opt/program)", "the outer opening is skipped, the inner resolved"},
    {"$(prog)$(prog)", "/opt/program/opt/program", "two occurrences"},
    {"a$(inst)b$(inst)c", "a/optb/optc", ""},
    {"(inst)$(", "(inst)$(", "no opening before the name"},
};

// The table runs as Table/SubstitutionTest, so the plain tests below can use the same suite name
// without clashing with it.
INSTANTIATE_TEST_SUITE_P(Table, SubstitutionTest, ::testing::ValuesIn(TextCases));

TEST(SubstitutionTest, UnavailableVariablesStay) {
    const TableSource source{{Variable::Prog, "/p"}};
    const Resolved resolved =
        resolve("$(lang)$(langid)$(vlang)$(inst)$(workdirurl)$(prog)", source);
    EXPECT_EQ(resolved.text, "$(lang)$(langid)$(vlang)$(inst)$(workdirurl)/p");
    EXPECT_FALSE(resolved.reachedBound);
}

TEST(SubstitutionTest, EmptyValueRemovesTheVariable) {
    // An empty value is still a value: the variable is replaced by nothing, whereas a missing one
    // would stay.
    const TableSource source{{Variable::Path, ""}};
    EXPECT_EQ(resolve("a$(path)b", source).text, "ab");
}

TEST(SubstitutionTest, InsertedValueIsScannedInItsTurn) {
    const TableSource holdsVariable{{Variable::Path, "$(prog):/bin"}, {Variable::Prog, "/p"}};
    // $(path) turns into "$(prog):/bin", and the scan of that value then gives "/p:/bin".
    EXPECT_EQ(resolve("$(path)", holdsVariable).text, "/p:/bin");
    // Scanning resumes at the value's first byte, so a value may begin a variable that the
    // following text completes.
    const TableSource endsInDollar{{Variable::Path, "$"}, {Variable::Inst, "/opt"}};
    // "$" joins the following "(inst)" to form a variable that neither part holds alone.
    EXPECT_EQ(resolve("$(path)(inst)", endsInDollar).text, "/opt");
    const TableSource opensName{{Variable::Path, "$(in"}, {Variable::Inst, "/opt"}};
    EXPECT_EQ(resolve("$(path)st)", opensName).text, "/opt");
}

struct BoundCase {
    const char* name;
    TableSource source;
    std::string text;
    // When a bound is reached, the text resolved so far is still expected, not an empty one.
    std::string expected;
    bool reachedBound;
};

// Covers the two limits, which act differently. A variable beyond the depth limit is left alone
// while the scan continues, so "$(inst)-$(path)-$(inst)" still has its second $(inst) resolved. A
// replacement that would exceed the growth limit ends the scan, so the $(inst) behind it stays
// too.
class SubstitutionBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SubstitutionBoundTest, Ends) {
    const BoundCase& c = GetParam();
    const Resolved resolved = resolve(c.text, c.source);
    EXPECT_EQ(resolved.text, c.expected);
    EXPECT_EQ(resolved.reachedBound, c.reachedBound);
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// $(inst) -> $(user) -> ... -> $(path) -> $(lang) -> last: the value of $(lang) lies at level 8,
// the deepest allowed.
TableSource chainEndingIn(const std::string& last) {
    // The value of $(inst) is at level 1, that of $(user) at level 2, and so on to $(lang) at
    // level 8. LangId matters only when last is "$(langid)"; its value would lie at level 9, so
    // the variable stays and the bound is reported.
    return TableSource{
        {Variable::Inst, "$(user)"},       {Variable::User, "$(prog)"},
        {Variable::Prog, "$(insturl)"},    {Variable::InstUrl, "$(userurl)"},
        {Variable::UserUrl, "$(progurl)"}, {Variable::ProgUrl, "$(path)"},
        {Variable::Path, "$(lang)"},       {Variable::Lang, last},
        {Variable::LangId, "end"},
    };
}

// With a depth of 8, "x$(path)" leaves eight x, and "$(path)$(path)" leaves 2^8 = 256 copies.
// Growth is the value's length less that of the variable it replaces: "$(path)" has 7 bytes, so a
// value of MaxGrowth + 7 grows the text by exactly the limit and one of MaxGrowth + 8 is a byte
// too long. Only growth counts, not size, so a given text of 2,000,000 bytes still resolves. The
// 14 taken from 70000 are the two "$(inst)" of 7 bytes each.
const BoundCase BoundCases[] = {
    {"ValueNamesItself", TableSource{{Variable::Path, "$(path)"}}, "$(path)", "$(path)", true},
    {"ValueGrowsAtEveryLevel", TableSource{{Variable::Path, "x$(path)"}}, "$(path)",
     repeated("x", VariableSubstitution::MaxDepth) + "$(path)", true},
    {"ValueDoublesAtEveryLevel", TableSource{{Variable::Path, "$(path)$(path)"}}, "$(path)",
     repeated("$(path)", std::size_t{1} << VariableSubstitution::MaxDepth), true},
    // Three copies of the value grow the text by 900,000 bytes; a fourth would pass MaxGrowth.
    {"ValueGrowsPastTheBound", TableSource{{Variable::Path, repeated("a", 300000) + "$(path)"}},
     "$(path)", repeated("a", 900000) + "$(path)", true},
    {"EarlierVariablesStayResolved",
     TableSource{{Variable::Path, "$(path)"}, {Variable::Inst, "/opt"}}, "$(inst)-$(path)-$(inst)",
     "/opt-$(path)-/opt", true},
    {"EntryNamesItself", TableSource{{Variable::WorkDirUrl, "$(workdirurl)"}}, "$(workdirurl)",
     "$(workdirurl)", true},
    {"EntriesNameEachOther",
     TableSource{{Variable::WorkDirUrl, "$(expldirurl)"},
                 {Variable::ExplorerDirUrl, "$(workdirurl)"}},
     "a$(workdirurl)b", "a$(workdirurl)b", true},
    {"EntryDoublesThroughPath",
     TableSource{{Variable::BookmarkDirUrl, "$(path)"},
                 {Variable::Path, "$(bmkdirurl)$(bmkdirurl)"}},
     "$(bmkdirurl)", "$(bmkdirurl)", true},
    {"ChainOfMaxDepthResolves", chainEndingIn("end"), "$(inst)", "end", false},
    {"ChainOneDeeperStops", chainEndingIn("$(langid)"), "$(inst)", "$(langid)", true},
    {"LongTextResolvesWhole", TableSource{{Variable::Inst, "/opt"}},
     "$(inst)" + repeated("x", 70000 - 14) + "$(inst)", "/opt" + repeated("x", 70000 - 14) + "/opt",
     false},
    {"GrowthOfExactlyTheBound",
     TableSource{{Variable::Path, repeated("a", VariableSubstitution::MaxGrowth + 7)}}, "$(path)",
     repeated("a", VariableSubstitution::MaxGrowth + 7), false},
    {"GrowthPastTheBoundLeavesTheRest",
     TableSource{{Variable::Path, repeated("a", VariableSubstitution::MaxGrowth + 8)},
                 {Variable::Inst, "/opt"}},
     "$(path)$(inst)", "$(path)$(inst)", true},
    {"GrowthCountsFromTheGivenText",
     TableSource{{Variable::Path, repeated("a", VariableSubstitution::MaxGrowth)}},
     repeated("b", 2000000) + "$(path)", repeated("b", 2000000) + repeated("a", 1 << 20), false},
};

INSTANTIATE_TEST_SUITE_P(Table, SubstitutionBoundTest, ::testing::ValuesIn(BoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The directory variables with a memo: a source that resolves its directory entries the way the
// manager does (a nested substitution one level deeper, sharing the call's memo when there is
// one) and counts how often each variable is asked for at each level.
class CountingEntries {
public:
    // The flag decides only whether the substitutions get the memo. Lookup and counting are the
    // same either way, so two instances can be compared directly.
    CountingEntries(std::map<Variable, std::string> values, bool memoised)
        : values_(std::move(values))
        , memoised_(memoised) {}

    /// text resolved in one call, as a manager's substituteVariables resolves it.
    Resolved resolve(const std::string& text) {
        // Every call starts with a fresh memo. It has to exist before substitutionOf dereferences
        // it. The counts in asked_ are not reset and add up over calls.
        memo_.emplace();
        VariableSubstitution substitution = substitutionOf(text, 0);
        substitution.run(source_);
        return {substitution.result().str(), substitution.reachedBound()};
    }

    /// How often the source was asked for variable, at any level.
    [[nodiscard]] int asked(Variable variable) const {
        int count = 0;
        for (const auto& [key, times] : asked_) {
            count += key.first == variable ? times : 0;
        }
        return count;
    }

    /// The most times the source was asked for one directory variable at one level.
    [[nodiscard]] int mostAskedAtOneLevel() const {
        int most = 0;
        for (const auto& [key, times] : asked_) {
            // Other variables are skipped, as only the directory entries are expected to be
            // remembered.
            most = VariableSubstitution::isDirectory(key.first) ? std::max(most, times) : most;
        }
        return most;
    }

private:
    VariableSubstitution substitutionOf(const std::string& text, unsigned level) {
        // The nested substitutions get the same memo as the outer one, so an entry resolved inside
        // another is known to the whole call.
        return memoised_ ? VariableSubstitution(String(text), level, *memo_)
                         : VariableSubstitution(String(text), level);
    }

    VariableSubstitution::Lookup lookUp(Variable variable, unsigned level) {
        // Counted before the search, so a variable without a value counts as well. A lookup
        // answered from the memo does not come here, which makes the count one of real
        // resolutions.
        ++asked_[{variable, level}];
        const auto found = values_.find(variable);
        if (found == values_.end()) {
            return {};
        }
        if (!VariableSubstitution::isDirectory(variable)) {
            return {String(found->second), false};
        }
        VariableSubstitution nested = substitutionOf(found->second, level);
        // The result is thrown away once the bound is reached, so resolving the rest would be
        // wasted. It would also be far too slow without a memo: in EntryNamesItself each entry
        // names itself 24 times, which would mean 24^7, over four billion, lookups at the eighth
        // level alone.
        nested.runUntilBound(source_);
        if (nested.reachedBound()) {
            return {std::nullopt, true};
        }
        return {String("url<") + nested.result() + String(">"), false};
    }

    std::map<Variable, std::string> values_;
    bool memoised_;
    std::optional<DirectoryMemo> memo_;
    std::map<std::pair<Variable, unsigned>, int> asked_;
    // The function holds this, so an instance has to stay where it was constructed; a copy's
    // source_ would still use the original's values and counts.
    VariableSubstitution::ValueSource source_ = [this](Variable variable, unsigned level) {
        return lookUp(variable, level);
    };
};

struct MemoCase {
    const char* name;
    std::map<Variable, std::string> values;
    std::string text;
};

class DirectoryMemoTest : public ::testing::TestWithParam<MemoCase> {};

TEST_P(DirectoryMemoTest, GivesTheResultOfResolvingEveryOccurrence) {
    const MemoCase& c = GetParam();
    CountingEntries memoised(c.values, true);
    CountingEntries everyTime(c.values, false);
    const Resolved once = memoised.resolve(c.text);
    // Resolving without the memo serves as the reference, so the table needs no expected texts.
    const Resolved always = everyTime.resolve(c.text);
    EXPECT_EQ(once.text, always.text);
    EXPECT_EQ(once.reachedBound, always.reachedBound);
    // One request per level is allowed, not one in all, because the same entry can resolve at one
    // level and hit the bound at a deeper one.
    EXPECT_LE(memoised.mostAskedAtOneLevel(), 1) << "a directory variable asked for again";
}

// Work-Path names Bookmark-Dir, which names Explorer, which names the user directory.
const std::map<Variable, std::string> Chain = {
    {Variable::WorkDirUrl, "$(bmkdirurl)/w"},
    {Variable::BookmarkDirUrl, "$(expldirurl)/b"},
    {Variable::ExplorerDirUrl, "$(user)/e"},
    {Variable::User, "/home/u"},
};

// Chain is copied in here during start-up, so it must stay defined above this table. In
// LevelDecides, $(workdirurl) in the text puts the value of $(lang) at level 8 and resolves, while
// inside $(path) it would need level 9 and stays; a memo that ignored the level would give both
// the same answer. In EntryGrowsPastTheBound, four values of 300,000 bytes exceed the growth limit
// within Explorer's entry, yet the two separate $(bmkdirurl) still fit.
const MemoCase MemoCases[] = {
    {"Chain", Chain, "$(workdirurl)|$(bmkdirurl)|$(expldirurl)|$(workdirurl)"},
    {"ManyOccurrences", Chain, repeated("$(workdirurl)$(expldirurl)", 1000)},
    {"OccurrencesAtTwoLevels",
     {{Variable::WorkDirUrl, "$(user)/w"},
      {Variable::Path, "$(workdirurl)"},
      {Variable::User, "/u"}},
     "$(workdirurl)$(path)$(workdirurl)$(path)"},
    // Work-Path's chain reaches level 8 when Work-Path is used in the text, and one more from
    // inside $(path): the entry resolves at the one level and not at the other.
    {"LevelDecides",
     {{Variable::WorkDirUrl, "$(inst)"},
      {Variable::Inst, "$(user)"},
      {Variable::User, "$(prog)"},
      {Variable::Prog, "$(insturl)"},
      {Variable::InstUrl, "$(userurl)"},
      {Variable::UserUrl, "$(progurl)"},
      {Variable::ProgUrl, "$(lang)"},
      {Variable::Lang, "end"},
      {Variable::Path, "$(workdirurl)"}},
     "$(path)|$(workdirurl)|$(path)"},
    {"MissingEntry", {{Variable::WorkDirUrl, "$(bmkdirurl)"}}, "$(workdirurl)$(workdirurl)"},
    {"EntryNamesItself",
     {{Variable::WorkDirUrl, repeated("$(workdirurl)", 24)}},
     "$(workdirurl)-$(workdirurl)"},
    {"EntriesNameEachOther",
     {{Variable::WorkDirUrl, "$(expldirurl)"}, {Variable::ExplorerDirUrl, "$(workdirurl)"}},
     "$(expldirurl)$(workdirurl)"},
    {"EntryGrowsPastTheBound",
     {{Variable::BookmarkDirUrl, repeated("b", 300000)},
      {Variable::ExplorerDirUrl, repeated("$(bmkdirurl)", 4)}},
     "$(expldirurl)$(bmkdirurl)$(bmkdirurl)"},
};

INSTANTIATE_TEST_SUITE_P(Table, DirectoryMemoTest, ::testing::ValuesIn(MemoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectoryMemoTest, EachEntryOfAChainIsResolvedOncePerCall) {
    CountingEntries entries(Chain, true);
    // Each replacement turns 13 bytes into 28, so the text grows by 150,000 bytes in all, well
    // below MaxGrowth.
    const Resolved resolved = entries.resolve(repeated("$(workdirurl)", 10000));
    EXPECT_EQ(resolved.text, repeated("url<url<url</home/u/e>/b>/w>", 10000));
    EXPECT_FALSE(resolved.reachedBound);
    // Every entry is met at a single level here, so one request per level means one in all.
    // $(user) is asked for once because Explorer's entry is resolved only once.
    EXPECT_EQ(entries.asked(Variable::WorkDirUrl), 1);
    EXPECT_EQ(entries.asked(Variable::BookmarkDirUrl), 1);
    EXPECT_EQ(entries.asked(Variable::ExplorerDirUrl), 1);
    EXPECT_EQ(entries.asked(Variable::User), 1);
}

TEST(DirectoryMemoTest, KeepsNothingBeyondItsCall) {
    std::map<Variable, std::string> values = Chain;
    CountingEntries entries(values, true);
    EXPECT_EQ(entries.resolve("$(expldirurl)").text, "url</home/u/e>");
    EXPECT_EQ(entries.resolve("$(expldirurl)").text, "url</home/u/e>");
    // The second call has to ask again. A count of 1 would mean that a remembered value outlived
    // its call and could hide a changed entry.
    EXPECT_EQ(entries.asked(Variable::ExplorerDirUrl), 2);
}

} // namespace
