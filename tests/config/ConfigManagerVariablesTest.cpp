/*
 * Checks what substitution puts in place of each $(name), mostly by tables whose rows each get a
 * new manager on a profile written for them. Expected texts use {name} placeholders, which are
 * filled in from the directories of the running test, so the tables hold no machine's paths. The
 * profile's directory has a blank and accented letters, which separates plain paths from encoded
 * URLs. Later tests cover chained entries, long texts, languages and the bounds that end cycles.
 */
#include "tests/config/ConfigFixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace config_test {
namespace {

/// "file://" and path, which must hold only bytes that a file URL keeps as they are (letters,
/// digits, "-", ".", "_", "~" and "/"). The test's own directories are of that kind; the parts it
/// names itself with other bytes are written out encoded where the expected values use them.
std::string plainFileUrl(const std::string& path) {
    // This records a failure but does not stop the test, so the URL is still returned and the
    // comparison that uses it runs as well.
    EXPECT_EQ(path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789-._~/"),
              std::string::npos)
        << path << " would need encoding; run the tests from a plainer directory";
    return "file://" + path;
}

/// text with every {name} replaced by its value.
std::string expand(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const std::string placeholder = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that holds its own placeholder
        // cannot loop. A placeholder of a later pair inside that value would still be replaced.
        // The closing brace keeps {user} from matching in {userurl}.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// A manager with a profile in a directory whose name has a blank and non-ASCII letters. The
// placeholders {user}, {prog}, {inst} and their URL forms {userurl}, ... stand for the values the
// test expects.
class ConfigManagerVariablesTest : public ConfigFixture {
protected:
    static constexpr const char* DefaultProfile = "[User]\nLanguage=1031\n"
                                                  "[Directories]\n"
                                                  "Work-Path=$(user)/work\n"
                                                  "Bookmark-Dir=/bm dir\n"
                                                  "Explorer=$(inst)/x\n";

    /// Opens a manager on a profile with the given content in the test's odd directory.
    ManagerRef openWith(const std::string& content) {
        return openManager(writeProfile(ProfileDirectory + std::string("/p.ini"), content));
    }

    /// text with the placeholders replaced: {base}, {cwd}, {prog} and {inst} by the test's
    /// directories and their URL forms {cwdurl}, {progurl} and {insturl}; {user} and {userurl} by
    /// the profile's directory, whose own part (ProfileDirectory) the URL holds percent-encoded.
    [[nodiscard]] std::string expected(const std::string& text) const {
        const std::string base = directory().string();
        const std::string prog = programDirectory().string();
        const std::string inst = programDirectory().parent_path().string();
        const std::string cwd = std::filesystem::current_path().string();
        // The encoded part of {userurl} is written by hand, so the expectation does not depend on
        // the encoder under test: the blank is %20 and each accented letter gives two bytes, C3
        // and A9.
        return expand(text, {{"userurl", plainFileUrl(base) + "/cfg%20dir/%C3%A9t%C3%A9"},
                             {"progurl", plainFileUrl(prog)},
                             {"insturl", plainFileUrl(inst)},
                             {"cwdurl", plainFileUrl(cwd)},
                             {"user", (directory() / ProfileDirectory).string()},
                             {"prog", prog},
                             {"inst", inst},
                             {"cwd", cwd},
                             {"base", base}});
    }

    // The escapes are the UTF-8 bytes of the accented letters. The "t" between them is no
    // hexadecimal digit, so it ends the escape before it.
    static constexpr const char* ProfileDirectory = "cfg dir/\xc3\xa9t\xc3\xa9";
};

struct TextCase {
    std::string text;
    std::string expected;
    const char* reason;
};

class ConfigManagerVariableTableTest : public ConfigManagerVariablesTest,
                                       public ::testing::WithParamInterface<TextCase> {};

TEST_P(ConfigManagerVariableTableTest, Resolves) {
    const TextCase& c = GetParam();
    const ManagerRef manager = openWith(DefaultProfile);
    EXPECT_EQ(substitute(*manager, c.text), expected(c.expected)) << c.reason;
}

// An unset path gives empty text, while an unknown name stays as written. In $($(prog)) the outer
// part names nothing, yet the inner variable resolves, so scanning must go on inside a name that
// was not found and not behind its closing parenthesis.
const TextCase TextCases[] = {
    {"$(inst)", "{inst}", ""},
    {"$(user)", "{user}", "the directory that holds the profile"},
    {"$(prog)", "{prog}", "the directory that holds the test program"},
    {"$(insturl)", "{insturl}", ""},
    {"$(userurl)", "{userurl}", "blank and non-ASCII letters percent-encoded"},
    {"$(progurl)", "{progurl}", ""},
    {"a$(path)b", "ab", "the variable path is unset"},
    {"$(lang)", "de-DE", "the language's BCP 47 tag"},
    {"$(langid)", "1031", ""},
    {"$(syslangid)", "1031", "LANG is de_DE.UTF-8"},
    {"$(bmkdirurl)", "file:///bm%20dir", ""},
    {"$(workdirurl)", "{userurl}/work", "the entry's own variable is resolved"},
    {"$(expldirurl)", "{insturl}/x", ""},
    {"$(vlang)", "german", ""},
    {"$(INST)", "{inst}", "letter case of the name does not matter"},
    {"$(Inst)", "{inst}", ""},
    {"$(WorkDirUrl)", "{userurl}/work", ""},
    {"$(inst", "$(inst", "unterminated at the end"},
    {"$(nosuch)/x$(prog)", "$(nosuch)/x{prog}", "an unknown name stays, scanning goes on"},
    {"$($(prog))", "$({prog})", ""},
    {"$(user)|$(user)", "{user}|{user}", "two occurrences"},
    {"plain text", "plain text", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigManagerVariableTableTest, ::testing::ValuesIn(TextCases));

// The value of path is scanned again after it is put in, which resolves the $(prog) it brings.
// Although variable names ignore letter case, the environment is asked for the lower-case path, so
// PATH must have no effect.
TEST_F(ConfigManagerVariablesTest, PathVariableIsResolvedInItsTurn) {
    const ScopedEnvironmentVariable path("path", std::string("$(prog):/bin"));
    const ScopedEnvironmentVariable upper("PATH", std::string("/upper"));
    const ManagerRef manager = openWith(DefaultProfile);
    EXPECT_EQ(substitute(*manager, "$(path)"), expected("{prog}:/bin"));
}

TEST_F(ConfigManagerVariablesTest, MissingDirectoryEntriesStay) {
    const ManagerRef manager = openWith("[Directories]\nOther=/o\nWork-Path=\n");
    EXPECT_EQ(substitute(*manager, "$(bmkdirurl)|$(expldirurl)|$(workdirurl)"),
              "$(bmkdirurl)|$(expldirurl)|$(workdirurl)")
        << "an empty entry names no directory";
}

TEST_F(ConfigManagerVariablesTest, RelativeDirectoryEntryCountsFromTheCurrentDirectory) {
    const ManagerRef manager = openWith("[Directories]\nWork-Path=rel/../work\n");
    EXPECT_EQ(substitute(*manager, "$(workdirurl)"), expected("{cwdurl}/work"));
}

// A URL taken as a path is relative: DirEntry puts the current directory before it and drops
// the empty parts of "file:///", so the next URL encodes the ":" and every "%" once more.
TEST_F(ConfigManagerVariablesTest, ChainOfDirectoryEntriesResolvesAtEveryOccurrence) {
    const ManagerRef manager = openWith("[Directories]\n"
                                        "Work-Path=$(bmkdirurl)/w\n"
                                        "Bookmark-Dir=$(expldirurl)/b\n"
                                        "Explorer=$(user)/e\n");
    // Each URL step encodes the one before it. The blank in the profile's directory is %20 in the
    // Explorer URL, %2520 in the Bookmark-Dir URL and %252520 in the Work-Path URL.
    const std::string explorer = expected("{userurl}/e");
    const std::string bookmarks =
        expected("{cwdurl}/file%3A{base}/cfg%2520dir/%25C3%25A9t%25C3%25A9/e/b");
    // The current directory comes in once per URL taken as a path, so it stands here twice. The
    // inner ":" has been encoded twice, from %3A to %253A, the outer one once.
    const std::string work = expected(
        "{cwdurl}/file%3A{cwd}/file%253A{base}/cfg%252520dir/%2525C3%2525A9t%2525C3%2525A9/e/b/w");
    EXPECT_EQ(substitute(*manager, "$(workdirurl)|$(bmkdirurl)|$(expldirurl)|$(workdirurl)"),
              work + "|" + bookmarks + "|" + explorer + "|" + work);

    // Occurrences enough for a result of 256 KiB, four times what the old length bound let pass.
    std::string text;
    std::string all;
    while (all.size() < 256 * 1024) {
        text += "$(workdirurl)";
        all += work;
    }
    const std::string result = substitute(*manager, text);
    // The sizes are compared first and the texts only as a condition, so that a failure does not
    // print two texts of 256 KiB.
    EXPECT_EQ(result.size(), all.size());
    EXPECT_TRUE(result == all) << "every occurrence resolves to the same URL";
}

TEST_F(ConfigManagerVariablesTest, LongTextResolvesWhole) {
    const ManagerRef manager = openWith(DefaultProfile);
    // The whole text is 70000 characters, more than a 16-bit length can count. A variable at each
    // end shows that neither the start nor the tail is lost.
    const std::string middle(70000 - 2 * std::strlen("$(user)"), 'x');
    EXPECT_EQ(substitute(*manager, "$(user)" + middle + "$(user)"),
              expected("{user}") + middle + expected("{user}"));
}

TEST_F(ConfigManagerVariablesTest, ChangedDirectoryEntryIsReadAgain) {
    const ManagerRef manager = openWith(DefaultProfile);
    // The write is neither flushed nor followed by a reopen, and still shows. Directory entries
    // differ in this from the language, which is held from one open to the next.
    writeEntry(*manager, "Directories/Bookmark-Dir", "/other");
    EXPECT_EQ(substitute(*manager, "$(bmkdirurl)"), "file:///other");
}

TEST_F(ConfigManagerVariablesTest, TextIsConvertedOnlyWhileOpen) {
    // The literal is split because "b" is a hexadecimal digit and would otherwise become part of
    // the escape.
    const rtl::OUString loneSurrogate(u"a\xD800"
                                      u"b");
    const ManagerRef manager = makeManager();
    EXPECT_EQ(manager->substituteVariables(loneSurrogate), loneSurrogate);
    manager->open(ou(writeProfile("p.ini", "")), false, false);
    // Only an open manager takes the text through the system character set and back, which turns
    // the lone surrogate U+D800 into "?". U+DC80 below is a lone surrogate too, but comes back
    // unchanged.
    EXPECT_EQ(manager->substituteVariables(loneSurrogate), rtl::OUString(u"a?b"));
    const rtl::OUString roundTrip(u"\x00E9\xDC80");
    EXPECT_EQ(manager->substituteVariables(roundTrip), roundTrip)
        << "what the system character set holds survives";
}

struct LanguageCase {
    // Without a value the profile has no User section at all, which is not the same as an entry
    // that holds no number: "abc" reads as language 0, a missing entry leaves the names
    // unresolved.
    std::optional<std::string> entry;
    std::string text;
    std::string expected;
    const char* reason;
};

class ConfigManagerLanguageTest : public ConfigManagerVariablesTest,
                                  public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ConfigManagerLanguageTest, Resolves) {
    const LanguageCase& c = GetParam();
    const ManagerRef manager =
        openWith(c.entry ? "[User]\nLanguage=" + *c.entry + "\n" : "[Other]\nx=1\n");
    EXPECT_EQ(substitute(*manager, c.text), c.expected) << c.reason;
}

// 9217, 10241 and 16385 all have 1 in their low ten bits, yet the middle one is named english, so
// the name cannot be taken from those bits alone. In the row for "0" the order counts: the first
// $(langid) is still 0, then $(lang) sets the language and the second gives 1031.
const LanguageCase LanguageCases[] = {
    {"1031", "$(langid)|$(vlang)|$(lang)", "1031|german|de-DE", ""},
    {"1033", "$(langid)|$(vlang)|$(lang)", "1033|english|en-US", ""},
    {"3079", "$(langid)|$(vlang)|$(lang)", "3079|german|de-AT", ""},
    {"2052", "$(vlang)|$(lang)", "chinese_simplified|zh-CN", ""},
    {"9217", "$(vlang)", "arabic", "last of the first Arabic run"},
    {"10241", "$(langid)|$(vlang)", "10241|english", "between the Arabic runs"},
    {"16385", "$(vlang)", "arabic", "first of the second Arabic run"},
    {"1047", "$(vlang)", "english", "not in the name table"},
    {"99999", "$(langid)", "65535", "a number too large saturates"},
    {"abc", "$(langid)|$(vlang)", "0|english", "no number reads as 0, still known"},
    {"0", "$(langid)|$(lang)|$(langid)", "0|de-DE|1031",
     "a neutral language is named as the system's, which the manager then keeps"},
    {std::nullopt, "$(lang)|$(langid)|$(vlang)|$(syslangid)", "$(lang)|$(langid)|$(vlang)|1031",
     "no language entry; the system language is still known"},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigManagerLanguageTest, ::testing::ValuesIn(LanguageCases));

TEST_F(ConfigManagerVariablesTest, LanguageIsReadOncePerOpen) {
    const std::string profile = writeProfile("p.ini", "[User]\nLanguage=1031\n");
    const ManagerRef manager = openManager(profile);
    writeEntry(*manager, "User/Language", "1036");
    EXPECT_EQ(substitute(*manager, "$(langid)"), "1031");
    // Nothing was flushed, so the close inside open has to save 1036 before the same file is read
    // again; otherwise the old language would come back.
    manager->open(ou(profile), false, false);
    EXPECT_EQ(substitute(*manager, "$(vlang)"), "french");
}

TEST_F(ConfigManagerVariablesTest, SystemLanguageFollowsTheLocale) {
    // One manager serves both checks, which shows that the system language is worked out anew for
    // a call and not kept from open. LC_ALL wins over the LANG that the fixture sets.
    const ManagerRef manager = openWith("");
    {
        const ScopedEnvironmentVariable lang("LANG", std::string("C"));
        EXPECT_EQ(substitute(*manager, "$(syslangid)"), "1033");
    }
    const ScopedEnvironmentVariable all("LC_ALL", std::string("fr_FR.UTF-8"));
    EXPECT_EQ(substitute(*manager, "$(syslangid)"), "1036");
}

// Cycles and values that grow: resolution ends, and what would pass a bound stays unresolved.

struct CycleCase {
    const char* name;
    std::optional<std::string> path;
    std::string directories;
    std::string text;
    std::string expected;
};

class ConfigManagerCycleTest : public ConfigManagerVariablesTest,
                               public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ConfigManagerCycleTest, Ends) {
    const CycleCase& c = GetParam();
    const ScopedEnvironmentVariable path("path", c.path);
    const ManagerRef manager = openWith("[Directories]\n" + c.directories);
    EXPECT_EQ(substitute(*manager, c.text), expected(c.expected));
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// A path that names itself is put in eight times, and the eighth text is not scanned: x$(path)
// gives eight x and a $(path), doubling gives 2 to the 8th, 256, and with $(prog) in front seven
// are resolved and the eighth stays. A directory entry in a cycle acts differently: its variable
// goes back to the name as written, with no partly resolved URL, even when the cycle runs through
// path. Variables outside the cycle still resolve.
const CycleCase CycleCases[] = {
    {"PathNamesItself", "$(path)", "", "<$(path)>", "<$(path)>"},
    {"PathGrows", "x$(path)", "", "$(path)", repeated("x", 8) + "$(path)"},
    {"PathDoubles", "$(path)$(path)", "", "$(path)", repeated("$(path)", 256)},
    {"PathNamesItselfLater", "$(prog)|$(path)", "", "$(path)",
     repeated("{prog}|", 7) + "$(prog)|$(path)"},
    {"EntryNamesItself", std::nullopt, "Work-Path=$(workdirurl)\n", "a$(workdirurl)b",
     "a$(workdirurl)b"},
    {"EntriesNameEachOther", std::nullopt, "Work-Path=$(expldirurl)\nExplorer=$(workdirurl)\n",
     "$(workdirurl)|$(expldirurl)", "$(workdirurl)|$(expldirurl)"},
    {"EntryDoublesThroughPath", "$(workdirurl)$(workdirurl)", "Work-Path=$(path)\n",
     "$(workdirurl)", "$(workdirurl)"},
    {"CycleLeavesOthersResolved", std::nullopt, "Work-Path=$(workdirurl)\nBookmark-Dir=$(user)/b\n",
     "$(bmkdirurl)|$(workdirurl)", "{userurl}/b|$(workdirurl)"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConfigManagerCycleTest, ::testing::ValuesIn(CycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace config_test
