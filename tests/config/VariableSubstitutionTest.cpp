#include "config/VariableSubstitution.hpp"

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

    [[nodiscard]] VariableSubstitution::Lookup operator()(Variable variable, unsigned level) const {
        const auto found = values_.find(variable);
        if (found == values_.end()) {
            return {};
        }
        if (!isDirectory(variable)) {
            return {String(found->second), false};
        }
        VariableSubstitution nested(String(found->second), level);
        nested.run(*this);
        if (nested.reachedBound()) {
            return {std::nullopt, true};
        }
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
    VariableSubstitution substitution{String(text), 0};
    substitution.run(source);
    return {substitution.result().str(), substitution.reachedBound()};
}

const TableSource& everyVariable() {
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
    EXPECT_FALSE(resolved.reachedBound);
}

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

INSTANTIATE_TEST_SUITE_P(Table, SubstitutionTest, ::testing::ValuesIn(TextCases));

TEST(SubstitutionTest, UnavailableVariablesStay) {
    const TableSource source{{Variable::Prog, "/p"}};
    const Resolved resolved =
        resolve("$(lang)$(langid)$(vlang)$(inst)$(workdirurl)$(prog)", source);
    EXPECT_EQ(resolved.text, "$(lang)$(langid)$(vlang)$(inst)$(workdirurl)/p");
    EXPECT_FALSE(resolved.reachedBound);
}

TEST(SubstitutionTest, EmptyValueRemovesTheVariable) {
    const TableSource source{{Variable::Path, ""}};
    EXPECT_EQ(resolve("a$(path)b", source).text, "ab");
}

TEST(SubstitutionTest, InsertedValueIsScannedInItsTurn) {
    const TableSource holdsVariable{{Variable::Path, "$(prog):/bin"}, {Variable::Prog, "/p"}};
    EXPECT_EQ(resolve("$(path)", holdsVariable).text, "/p:/bin");
    // Scanning resumes at the value's first byte, so a value may begin a variable that the
    // following text completes.
    const TableSource endsInDollar{{Variable::Path, "$"}, {Variable::Inst, "/opt"}};
    EXPECT_EQ(resolve("$(path)(inst)", endsInDollar).text, "/opt");
    const TableSource opensName{{Variable::Path, "$(in"}, {Variable::Inst, "/opt"}};
    EXPECT_EQ(resolve("$(path)st)", opensName).text, "/opt");
}

struct BoundCase {
    const char* name;
    TableSource source;
    std::string text;
    std::string expected;
    bool reachedBound;
};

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
    return TableSource{
        {Variable::Inst, "$(user)"},       {Variable::User, "$(prog)"},
        {Variable::Prog, "$(insturl)"},    {Variable::InstUrl, "$(userurl)"},
        {Variable::UserUrl, "$(progurl)"}, {Variable::ProgUrl, "$(path)"},
        {Variable::Path, "$(lang)"},       {Variable::Lang, last},
        {Variable::LangId, "end"},
    };
}

const BoundCase BoundCases[] = {
    {"ValueNamesItself", TableSource{{Variable::Path, "$(path)"}}, "$(path)", "$(path)", true},
    {"ValueGrowsAtEveryLevel", TableSource{{Variable::Path, "x$(path)"}}, "$(path)",
     repeated("x", VariableSubstitution::MaxDepth) + "$(path)", true},
    {"ValueDoublesAtEveryLevel", TableSource{{Variable::Path, "$(path)$(path)"}}, "$(path)",
     repeated("$(path)", std::size_t{1} << VariableSubstitution::MaxDepth), true},
    {"ValueTooLong", TableSource{{Variable::Path, repeated("a", 10000) + "$(path)"}}, "$(path)",
     repeated("a", 60000) + "$(path)", true},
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
};

INSTANTIATE_TEST_SUITE_P(Table, SubstitutionBoundTest, ::testing::ValuesIn(BoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
